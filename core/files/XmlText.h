#pragma once

#include "core/files/ReadTree.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// XML to and from text the way the program's files use it: read by our own strict reader
// (no document type declarations, no entities beyond the five predefined ones), written by
// JUCE with the standard header, a line width of 60 and "\r\n" line ends.
namespace XmlText
{
    // The memory the tree of a text of that many bytes may take: sixteen times the text, and
    // never less than 64 MB. The tree of a file of ours takes four to eight times its text; a
    // document of bare markup more (a text "x<a/>" repeated takes some forty times its
    // length), and is refused while it is read, before it takes the memory of many times its
    // size.
    size_t treeBudget (size_t textBytes) noexcept;

    // Null when the text is not well-formed, declares a document type or its tree would take
    // more than maxTreeBytes.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maxTreeBytes = ~(size_t) 0);

    // A document's bytes as the reader takes them, read as juce::String::createStringFromData
    // reads a file's text (a byte order mark; UTF-16; bytes that are not UTF-8 even by JUCE's
    // looser rule as Windows-1252) but with UTF-8 read where it is, by the reader, which mends
    // what is not well-formed. converted holds the text when it had to be converted.
    struct DocumentText
    {
        const char* data = nullptr;
        size_t size = 0;
        juce::String converted;
    };

    DocumentText documentText (const void* data, size_t size);

    // Null when the bytes do not parse as documentText reads them, within maxTreeBytes.
    std::unique_ptr<juce::XmlElement> parseBytes (const juce::MemoryBlock& bytes, size_t maxTreeBytes);

    // Null when the file is not a regular file of at most maxBytes, cannot be read, or its
    // text does not parse within its treeBudget.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes);

    juce::String toText (const juce::XmlElement& element);

    // Whether toText writes the two the same once every attribute of that name is left out of
    // both (at any depth).
    bool isSameTextApartFrom (const juce::XmlElement& a, const juce::XmlElement& b, const char* attributeName);

    // The length in bytes of toText's text, counted without making it.
    juce::int64 textBytes (const juce::XmlElement& element);

    // Writes through a temporary file moved over the target (Platform::replaceFileAtomically);
    // the old file stays when it fails.
    bool writeToFile (const juce::XmlElement& element, const juce::File& file);

    // The tag of the file's root element, without its namespace prefix, read from the file's
    // start only (the rest is not read, so a large file is answered as fast as a small one).
    // Empty when the file cannot be read, does not start as XML, declares a document type, or
    // its root's tag does not begin within maxBytes.
    juce::String readRootTagName (const juce::File& file, int maxBytes = 4096);

    // A tag without its namespace prefix ("ns:Tolvane" -> "Tolvane").
    juce::String localTagName (const ReadTree::Element& element);

    // The first child whose tag equals name, letter case ignored.
    juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name);
    const ReadTree::Element* findChildIgnoringCase (const ReadTree::Element& parent, const juce::String& name);

    // Number attributes through our own strict reader (StrictNumbers), never JUCE's: the
    // default when the attribute is missing, and when its number does not fit the field: an
    // integer outside the int range, a real number that is not finite ("nan", "inf", beyond a
    // double) or, for a float, beyond the range of a float. So what is read is written back as
    // the same number, never as "inf".
    int getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue);
    int getInt (const ReadTree::Element& element, juce::StringRef name, int defaultValue);
    double getDouble (const ReadTree::Element& element, juce::StringRef name, double defaultValue);
    float getFloat (const ReadTree::Element& element, juce::StringRef name, float defaultValue);
    double getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue);
    float getFloat (const juce::XmlElement& element, juce::StringRef name, float defaultValue);

    // A text attribute in storage of its own. JUCE's strings share their text, so a model that
    // kept the element's strings would keep pieces of the read's tree alive among the freed
    // rest: a heap of small holes, each given back to the system on its own.
    juce::String getOwnString (const juce::XmlElement& element, juce::StringRef name,
                               const juce::String& defaultValue = {});
    juce::String ownCopy (const juce::String& text);

    // Sets an attribute on an element and, given the element of a change's other side, on that
    // one too, unless the two sides differ there: then the change itself set it, and both stay.
    template <typename Value>
    void setUnlessChanged (juce::XmlElement& element, juce::XmlElement* otherSide, const char* name, const Value& value)
    {
        if (otherSide != nullptr)
        {
            if (element.getStringAttribute (name) != otherSide->getStringAttribute (name))
                return;

            otherSide->setAttribute (name, value);
        }

        element.setAttribute (name, value);
    }

    // The same for an attribute of the children of an element and of its other side (the notes
    // of a track, the instances of a song), paired by a key. valueNow gives the value of what a
    // child stands for now, none when it is not there now (the child is left as it is). A child
    // only the other side holds takes the value outright: it comes back as it was when it went.
    // A value the change itself set (the sides differ) comes back with it while it is still
    // what the change left; once it was set otherwise since (a selection the person made), it
    // stays so on both sides, as a value the change left alone.
    template <typename KeyOf, typename ValueNow>
    void setChildrenUnlessChanged (juce::XmlElement* parent, juce::XmlElement* otherParent, const char* name,
                                   KeyOf&& keyOf, ValueNow&& valueNow)
    {
        std::map<decltype (keyOf (std::declval<const juce::XmlElement&>())), juce::XmlElement*> others;

        if (otherParent != nullptr)
            for (auto* child : otherParent->getChildIterator())
                others[keyOf (*child)] = child;

        if (parent != nullptr)
        {
            for (auto* child : parent->getChildIterator())
            {
                juce::XmlElement* other = nullptr;

                if (const auto found = others.find (keyOf (*child)); found != others.end())
                {
                    other = found->second;
                    others.erase (found);
                }

                const auto now = valueNow (*child);

                if (! now.has_value())
                    continue;

                if (other != nullptr && child->getStringAttribute (name) != other->getStringAttribute (name)
                    && other->getStringAttribute (name) == juce::String (*now))
                    continue;

                if (other != nullptr)
                    other->setAttribute (name, *now);

                child->setAttribute (name, *now);
            }
        }

        for (auto& entry : others)
            if (const auto now = valueNow (*entry.second))
                entry.second->setAttribute (name, *now);
    }

    // Children added at the end of an element in one go when it goes (or on link()): JUCE's
    // addChildElement walks every sibling first, so a writer of many children would take
    // time growing with their square.
    class ChildAppender
    {
    public:
        explicit ChildAppender (juce::XmlElement& parentElement) : parent (parentElement) {}
        ~ChildAppender() { link(); }

        juce::XmlElement* add (std::unique_ptr<juce::XmlElement> child);
        juce::XmlElement* create (const juce::Identifier& tagName);

        // Links what was added after the children the element already has.
        void link();

    private:
        juce::XmlElement& parent;
        std::vector<std::unique_ptr<juce::XmlElement>> added;

        JUCE_DECLARE_NON_COPYABLE (ChildAppender)
    };
}
