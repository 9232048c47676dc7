#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML to and from text the way the program's files use it: read by our own strict reader
// (no document type declarations, no entities beyond the five predefined ones), written by
// JUCE with the standard header, a line width of 60 and "\r\n" line ends.
namespace XmlText
{
    // Null when the text is not well-formed or declares a document type.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // Null when the file cannot be read or its text does not parse.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    juce::String toText (const juce::XmlElement& element);

    // Writes through a temporary file moved over the target; the old file stays when it fails.
    bool writeToFile (const juce::XmlElement& element, const juce::File& file);

    // The tag of the file's root element, without its namespace prefix, read from the file's
    // start only (the rest is not read, so a large file is answered as fast as a small one).
    // Empty when the file cannot be read, does not start as XML, declares a document type, or
    // its root's tag does not begin within maxBytes.
    juce::String readRootTagName (const juce::File& file, int maxBytes = 4096);

    // A tag without its namespace prefix ("ns:Tolvane" -> "Tolvane").
    juce::String localTagName (const juce::XmlElement& element);

    // The first child whose tag equals name, letter case ignored.
    juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name);
}
