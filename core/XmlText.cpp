#include "core/XmlText.h"

#include "core/XmlReader.h"

namespace XmlText
{
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return XmlReader::parse (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return nullptr;

    return parse (in.readEntireStreamAsString());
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
    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.failedToOpen() || ! out.writeText (text, false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

juce::String readRootTagName (const juce::File& file, int maxBytes)
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    juce::MemoryBlock head;
    in.readIntoMemoryBlock (head, maxBytes);

    // A character cut in two at the end of what was read is left out.
    auto size = head.getSize();
    while (size > 0 && (static_cast<const juce::uint8*> (head.getData())[size - 1] & 0x80) != 0)
        --size;
    head.setSize (size);

    auto text = juce::String::createStringFromData (head.getData(), (int) head.getSize());

    // Declarations, processing instructions and comments may come before the root.
    for (;;)
    {
        text = text.trimStart();

        if (text.startsWith ("<?"))
            text = text.fromFirstOccurrenceOf ("?>", false, false);
        else if (text.startsWith ("<!--"))
            text = text.fromFirstOccurrenceOf ("-->", false, false);
        else
            break;
    }

    // The reader refuses document types; so does this.
    if (! text.startsWithChar ('<') || text.startsWith ("<!"))
        return {};

    const auto tag = text.substring (1).initialSectionNotContaining (" \t\r\n/>");

    // The tag must end within what was read.
    if (tag.isEmpty() || tag.length() + 1 >= text.length())
        return {};

    return tag.fromLastOccurrenceOf (":", false, false);
}

juce::String localTagName (const juce::XmlElement& element)
{
    return element.getTagNameWithoutNamespace();
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}
}
