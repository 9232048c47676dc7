#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

// What JUCE's tree of a document takes in the heap, as the allocator hands it out (a 64-bit
// glibc: its header, 16-byte steps, 32 bytes at the least).
namespace JuceTreeBytes
{
    constexpr size_t heapBlock (size_t bytes) noexcept
    {
        return bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) & ~(size_t) 15;
    }

    // A juce::String of that many UTF-8 bytes: nothing when empty, else its shared holder.
    constexpr size_t stringBytes (size_t length) noexcept
    {
        return length == 0 ? 0 : heapBlock (2 * sizeof (void*) + ((length + 1 + 3) & ~(size_t) 3));
    }

    // An element (its links and tag) with its place in the parent's list of children while it
    // is read (a vector that may hold twice what it needs).
    constexpr size_t elementBytes = heapBlock (4 * sizeof (void*)) + 2 * sizeof (void*);
    // An attribute: its node (link, name, value); its value's text comes beside.
    constexpr size_t attributeNodeBytes = heapBlock (3 * sizeof (void*));
}

// A document as XmlReader reads it, held in memory of its own (Platform::allocatePages) that
// goes back to the system whole when the tree goes. A song's tree takes more than its text but
// lives only while the song is built: in the heap it would lie between the song's own memory,
// to be given back page by page and taken again by the next read. The song reads the notes of
// its tracks from it where they are, and the rest a pattern at a time as JUCE's elements
// (toXmlElement). Its depth is at most XmlReader::maxDepth, which the walks below rely on.
class ReadTree
{
public:
    // An element, or a run of text (no name, its text in text).
    class Element
    {
    public:
        bool isTextElement() const noexcept { return name == nullptr; }
        const juce::Identifier& getTagName() const noexcept;
        std::string_view getText() const noexcept { return { text, textLength }; }

        // The attribute's value (UTF-8); null when the element has none of that name.
        const std::string_view* findAttribute (juce::StringRef attributeName) const noexcept;
        int getNumAttributes() const noexcept { return (int) numAttributes; }
        bool hasAttribute (juce::StringRef attributeName) const noexcept { return findAttribute (attributeName) != nullptr; }
        juce::String getStringAttribute (juce::StringRef attributeName) const;
        // As JUCE reads a switch: true for a value starting (after spaces) with 1, t, T, y or Y.
        bool getBoolAttribute (juce::StringRef attributeName, bool defaultValue) const noexcept;

        // The children in order, text runs among them.
        struct Children
        {
            struct Iterator
            {
                const Element* at;
                const Element* operator*() const noexcept { return at; }
                Iterator& operator++() noexcept { at = at->nextSibling; return *this; }
                bool operator!= (const Iterator& other) const noexcept { return at != other.at; }
            };

            const Element* first;
            Iterator begin() const noexcept { return { first }; }
            Iterator end() const noexcept { return { nullptr }; }
        };

        Children getChildIterator() const noexcept { return { firstChild }; }
        int getNumChildElements() const noexcept;
        const Element* getChildElement (int index) const noexcept;

        // The text of every text run within, in order, as JUCE's getAllSubText gives it.
        juce::String getAllSubText() const;

        // The first child of that tag, exactly as JUCE's getChildByName finds it.
        const Element* getChildByName (juce::StringRef tag) const noexcept;

        // The element as JUCE's tree, with or without what it holds (all of it but one child,
        // when `except` names one); heapBytes, when given, grows by what that tree takes
        // (JuceTreeBytes).
        std::unique_ptr<juce::XmlElement> toXmlElement (bool withChildren = true, size_t* heapBytes = nullptr,
                                                        const Element* except = nullptr) const;

    private:
        friend class ReadTree;
        friend struct ReadTreeBuilder;

        const juce::Identifier* name = nullptr;
        struct Value
        {
            const juce::Identifier* name;
            std::string_view text;
        };
        const Value* attributes = nullptr;
        size_t numAttributes = 0;
        const char* text = nullptr;
        size_t textLength = 0;
        const Element* firstChild = nullptr;
        const Element* nextSibling = nullptr;
    };

    ReadTree();
    ~ReadTree();

    const Element* getRoot() const noexcept { return root; }

private:
    friend struct ReadTreeBuilder;
    friend class XmlReader;

    // Room taken a block at a time; each block goes back whole with the tree.
    void* allocate (size_t bytes, size_t alignment = alignof (void*));
    const char* copyText (std::string_view text);

    struct Block
    {
        char* start;
        size_t size;
    };

    std::vector<Block> blocks;
    char* next = nullptr;
    size_t left = 0;
    size_t nextBlockSize = (size_t) 1 << 20;
    std::deque<juce::Identifier> names;   // the elements point at these
    const Element* root = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ReadTree)
};
