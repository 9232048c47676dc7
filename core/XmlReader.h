#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A strict reader of the XML our files use, building JUCE's XmlElement tree. It reads elements,
// attributes, text, character references, comments, CDATA sections and processing
// instructions; it refuses document type declarations (so no entity is ever expanded or
// fetched), unmatched or unterminated constructs, and nesting deeper than maxDepth. It never
// recurses, so no input can exhaust the stack, and every step consumes input, so no input can
// keep it busy for long.
class XmlReader
{
public:
    static constexpr int maxDepth = 256;

    // Null, with the reason in error when given, for text that is not a well-formed document.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* error = nullptr);
};
