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
