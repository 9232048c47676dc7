/*
 * Links the program's files to XmlElement. Reading goes through XmlReader, while writing formats
 * with a 60-column wrap and "\r\n" line ends and hands the bytes to
 * Platform::replaceFileAtomically. The attribute getters parse numbers with StrictNumbers.
 * ChildAppender holds new children apart from the tree and attaches them all in one link call,
 * after the parent's existing children.
 */
#include "core/XmlText.h"

#include "core/StrictNumbers.h"
#include "core/XmlReader.h"
#include "core/platform/Platform.h"

namespace XmlText
{
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return XmlReader::parse (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto content = Platform::readRegularFile (file, maxBytes);

    // Any status other than read gives null, the same result as text that does not parse.
    if (content.status != Platform::FileRead::read)
        return nullptr;

    return parse (content.data.toString());
}

juce::String toText (const juce::XmlElement& element)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return element.toString (format);
}

bool writeToFile (const juce::XmlElement& element, const juce::File& file)
{
    const auto text = toText (element);
    // The length is counted in UTF-8 bytes, which matches the buffer from toRawUTF8, rather than
    // in characters.
    return Platform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String localTagName (const juce::XmlElement& element)
{
    return element.getTagNameWithoutNamespace();
}

namespace
{
// The attribute's text, or null when the element has no such attribute: one walk of the
// attributes for any attribute with a value.
const juce::String* attributeText (const juce::XmlElement& element, juce::StringRef name)
{
    const auto& text = element.getStringAttribute (name);
    // An empty result means either a missing or an empty attribute, so hasAttribute is asked only
    // then. A present empty value goes on to the number parser instead of taking the default at
    // once.
    return text.isNotEmpty() || element.hasAttribute (name) ? &text : nullptr;
}
}

int getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    const auto* text = attributeText (element, name);

    if (text == nullptr)
        return defaultValue;

    // A present value for which parseInt yields no number falls back to defaultValue.
    return StrictNumbers::parseInt (text->toRawUTF8(), text->getNumBytesAsUTF8()).value_or (defaultValue);
}

double getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    const auto* text = attributeText (element, name);

    if (text == nullptr)
        return defaultValue;

    return StrictNumbers::parseDouble (text->toRawUTF8(), text->getNumBytesAsUTF8());
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    // The first match in child order wins, and the whole tag, namespace prefix included, is
    // compared.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

//==============================================================================
juce::XmlElement* ChildAppender::add (std::unique_ptr<juce::XmlElement> child)
{
    // added keeps ownership until link, so the returned pointer is valid but the element is not
    // yet a child of parent.
    added.push_back (std::move (child));
    return added.back().get();
}

juce::XmlElement* ChildAppender::create (const juce::Identifier& tagName)
{
    return add (std::make_unique<juce::XmlElement> (tagName));
}

void ChildAppender::link()
{
    if (added.empty())
        return;

    // Prepending costs one step: the children there are taken off the front, then everything
    // is prepended back, last first.
    std::vector<juce::XmlElement*> existing;

    while (auto* child = parent.getFirstChildElement())
    {
        // false keeps the child alive; it is held only by existing until it is put back.
        parent.removeChildElement (child, false);
        existing.push_back (child);
    }

    for (auto it = added.rbegin(); it != added.rend(); ++it)
        parent.prependChildElement (it->release());

    // With existing E1 E2 and added A1 A2, the first loop leaves A1 A2 and this one gives E1 E2 A1
    // A2, so the new children follow the old ones in the order they were added.
    for (auto it = existing.rbegin(); it != existing.rend(); ++it)
        parent.prependChildElement (*it);

    // After clearing, a second link with nothing new added returns at once.
    added.clear();
}
}
