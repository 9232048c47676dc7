#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class ReadTree;

// A strict reader of the XML our files use, building JUCE's XmlElement tree or a ReadTree (a
// song's, held apart from the heap). It reads elements, attributes, text, character references,
// comments, CDATA sections and processing instructions; it refuses document type declarations
// (so no entity is ever expanded or fetched), unmatched or unterminated constructs, nesting
// deeper than maxDepth, elements with more than maxAttributes attributes and documents with more
// than maxDistinctNames different tag and attribute names (none of ours comes near). Bytes that
// are not well-formed UTF-8 (an overlong form, a surrogate's code point, a stray or cut
// sequence) are read as U+FFFD, a pair of surrogates as the character it stands for, and the log
// says so once: what is read is always text the writer writes so that it reads again. A reference
// to U+DC80 to U+DCFF, as JUCE's writer and ours write a byte that is no UTF-8 in a string, is
// read as that byte (standsForAByte). Text of whitespace alone is layout and is not kept, but in
// the elements a caller names as elements of text. It never recurses, so no input can exhaust
// the stack, and its time grows linearly with the input, whatever the input.
//
// The memory of the tree it builds is counted as it is built (elements, attributes, texts, each
// as the allocator hands it out): a document whose tree would take more than maxTreeBytes is
// refused as soon as it does, with the reason treeTooLarge.
class XmlReader
{
public:
    static constexpr int maxDepth = 256;
    static constexpr int maxAttributes = 256;
    static constexpr int maxDistinctNames = 4096;
    static constexpr size_t noTreeLimit = ~(size_t) 0;
    static constexpr const char* treeTooLarge = "its elements would take more memory than a read may use";

    // Whether a character is one of U+DC80 to U+DCFF, which JUCE's strings here read a byte that
    // is no UTF-8 as, each standing for its own byte (cmake/TolvaneJuceStrings.cmake).
    static constexpr bool standsForAByte (juce::uint32 c) noexcept { return c - 0xdc80u < 0x80u; }

    // Null, with the reason in error when given, for text that is not a well-formed document.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* error = nullptr,
                                                    size_t maxTreeBytes = noTreeLimit);

    // The same for text that is valid UTF-8, read where it is.
    static std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t size, juce::String* error = nullptr,
                                                    size_t maxTreeBytes = noTreeLimit);

    // The same read into a ReadTree, in memory apart from the heap: for a large document that
    // is read a part at a time. Its memory is counted as JUCE's tree of it would take. Elements
    // tagged textElement (letter case ignored) hold text: whitespace in them is content, never
    // layout (a song's memo of spaces).
    static std::unique_ptr<ReadTree> parseTree (const juce::String& text, juce::String* error = nullptr,
                                                size_t maxTreeBytes = noTreeLimit, const char* textElement = nullptr);
    static std::unique_ptr<ReadTree> parseTree (const char* utf8, size_t size, juce::String* error = nullptr,
                                                size_t maxTreeBytes = noTreeLimit, const char* textElement = nullptr);

    // Text from outside (a file's text, a server's answer), mended as the reader mends a
    // document: well-formed UTF-8 stays as it is.
    static juce::String textFromBytes (const char* bytes, size_t size);

    // The same bytes as text only when they are well-formed UTF-8, as they are: for text that is
    // read another way when it is not (a name written in an 8-bit code page).
    static std::optional<juce::String> wellFormedText (const char* bytes, size_t size);
};
