/*
 * Supplies ReadTree's arena and its Element accessors. allocate hands out aligned room from blocks
 * taken with Platform::allocatePages, copyText copies text into that room, and the destructor
 * gives each block back whole. Element walks its children through firstChild and nextSibling and
 * keeps attribute values as UTF-8 views, making juce::String only when asked. toXmlElement
 * rebuilds a subtree as JUCE's tree and can add up the heap that tree takes.
 */
#include "core/files/ReadTree.h"

#include "core/platform/Platform.h"

#include <cstdint>
#include <cstring>
#include <new>

ReadTree::ReadTree() = default;

ReadTree::~ReadTree()
{
    for (auto& block : blocks)
        Platform::freePages (block.start, block.size);
}

void* ReadTree::allocate (size_t bytes, size_t alignment)
{
    // Padding up to the next multiple of the alignment, which must be a power of two: an address
    // ending in 0x13 with alignment 8 gives (8 - 3) & 7 = 5, and an aligned address gives (8 - 0)
    // & 7 = 0.
    const auto skip = (alignment - (reinterpret_cast<uintptr_t> (next) & (alignment - 1))) & (alignment - 1);

    if (skip + bytes <= left)
    {
        next += skip;
        left -= skip;
    }
    else
    {
        // Each block twice the last, so a large tree takes few of them; a block's start is
        // aligned for anything.
        const auto size = juce::jmax (nextBlockSize, bytes);
        // Reserving before the pages are taken means the push_back below cannot throw, so a block
        // is never lost when the vector fails to grow.
        blocks.reserve (blocks.size() + 1);
        auto* start = static_cast<char*> (Platform::allocatePages (size));

        // The failure is reported as std::bad_alloc, with the current block and counters still
        // unchanged.
        if (start == nullptr)
            throw std::bad_alloc();

        blocks.push_back ({ start, size });
        next = start;
        left = size;
        // Whatever is left of the previous block stays unused. Sizes run 1, 2, 4 and so on up to a
        // 256 MB cap; a request larger than nextBlockSize gets a block of exactly its size, and
        // the next block doubles that.
        nextBlockSize = juce::jmin (size * 2, (size_t) 256 << 20);
    }

    auto* taken = next;
    next += bytes;
    left -= bytes;
    return taken;
}

const char* ReadTree::copyText (std::string_view text)
{
    // An empty text takes no room. Other copies have no terminating zero, so callers must keep the
    // length.
    if (text.empty())
        return "";

    auto* copy = static_cast<char*> (allocate (text.size(), 1));
    std::memcpy (copy, text.data(), text.size());
    return copy;
}

//==============================================================================
const juce::Identifier& ReadTree::Element::getTagName() const noexcept
{
    // A text run has no name, so it gets an empty Identifier instead of a null dereference.
    static const juce::Identifier none;
    return name != nullptr ? *name : none;
}

const std::string_view* ReadTree::Element::findAttribute (juce::StringRef attributeName) const noexcept
{
    // A linear search in which the first attribute of that name wins.
    for (size_t i = 0; i < numAttributes; ++i)
        if (*attributes[i].name == attributeName)
            return &attributes[i].text;

    return nullptr;
}

juce::String ReadTree::Element::getStringAttribute (juce::StringRef attributeName) const
{
    const auto* value = findAttribute (attributeName);
    return value != nullptr ? juce::String::fromUTF8 (value->data(), (int) value->size()) : juce::String();
}

bool ReadTree::Element::getBoolAttribute (juce::StringRef attributeName, bool defaultValue) const noexcept
{
    const auto* value = findAttribute (attributeName);

    if (value == nullptr)
        return defaultValue;

    size_t i = 0;
    // Skips spaces and characters 9 to 13 (tab through carriage return). An empty or all-blank
    // value reads false.
    while (i < value->size() && ((*value)[i] == ' ' || ((*value)[i] >= 9 && (*value)[i] <= 13)))
        ++i;

    const auto first = i < value->size() ? (*value)[i] : 0;
    return first == '1' || first == 't' || first == 'y' || first == 'T' || first == 'Y';
}

const ReadTree::Element* ReadTree::Element::getChildElement (int index) const noexcept
{
    // Text runs count toward the index, as in getNumChildElements. A negative index never reaches
    // zero, so it gives null.
    for (auto* child : getChildIterator())
        if (index-- == 0)
            return child;

    return nullptr;
}

int ReadTree::Element::getNumChildElements() const noexcept
{
    int count = 0;

    for ([[maybe_unused]] auto* child : getChildIterator())
        ++count;

    return count;
}

namespace
{
void appendSubText (const ReadTree::Element& element, std::string& text)
{
    if (element.isTextElement())
        text += element.getText();

    for (auto* child : element.getChildIterator())
        appendSubText (*child, text);
}
}

juce::String ReadTree::Element::getAllSubText() const
{
    // Everything is gathered in one std::string, so the UTF-8 conversion happens once.
    std::string text;
    appendSubText (*this, text);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

const ReadTree::Element* ReadTree::Element::getChildByName (juce::StringRef tag) const noexcept
{
    // Text runs are skipped before name is dereferenced, since theirs is null.
    for (auto* child : getChildIterator())
        if (! child->isTextElement() && *child->name == tag)
            return child;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> ReadTree::Element::toXmlElement (bool withChildren, size_t* heapBytes,
                                                                   const Element* except) const
{
    if (isTextElement())
    {
        // A text run is counted as an element whose text sits in one attribute node, plus that
        // text's string.
        if (heapBytes != nullptr)
            *heapBytes += JuceTreeBytes::elementBytes + JuceTreeBytes::attributeNodeBytes + JuceTreeBytes::stringBytes (textLength);

        return std::unique_ptr<juce::XmlElement> (
            juce::XmlElement::createTextElement (juce::String::fromUTF8 (text, (int) textLength)));
    }

    auto element = std::make_unique<juce::XmlElement> (*name);

    if (heapBytes != nullptr)
        *heapBytes += JuceTreeBytes::elementBytes;

    for (size_t i = 0; i < numAttributes; ++i)
    {
        const auto& value = attributes[i].text;
        element->setAttribute (*attributes[i].name, juce::String::fromUTF8 (value.data(), (int) value.size()));

        if (heapBytes != nullptr)
            *heapBytes += JuceTreeBytes::attributeNodeBytes + JuceTreeBytes::stringBytes (value.size());
    }

    if (withChildren && firstChild != nullptr)
    {
        // Each linked in at the front, last first: JUCE's appending walks the whole list.
        std::vector<std::unique_ptr<juce::XmlElement>> children;

        for (auto* child : getChildIterator())
            if (child != except)
                children.push_back (child->toXmlElement (true, heapBytes));

        // Prepending in reverse order leaves the children in document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            element->prependChildElement (it->release());
    }

    return element;
}
