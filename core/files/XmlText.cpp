/*
 * Turns a document's bytes or a file into XML trees through the strict reader, and writes trees
 * back through JUCE's formatter or counts their length through XmlTextWriter. Bytes first pass
 * through documentText, which hands the reader UTF-8 in place or converted text, and a file's
 * parse is bounded by treeBudget of its size. The number getters read attributes through
 * StrictNumbers and fall back to the default when a value does not fit its type. readRootTagName
 * looks only at a file's start, and ChildAppender holds new children until one relinking pass.
 */
#include "core/files/XmlText.h"

#include "core/files/StrictNumbers.h"
#include "core/files/XmlReader.h"
#include "core/files/XmlTextWriter.h"
#include "core/platform/Platform.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace XmlText
{
size_t treeBudget (size_t textBytes) noexcept
{
    constexpr size_t bytesPerTextByte = 16, least = (size_t) 64 << 20;
    // The first test guards the multiplication from overflow; such a size gets no limit. Example:
    // 1 MB of text gives 16 MB, so the 64 MB floor applies; 10 MB gives 160 MB.
    return textBytes > (~(size_t) 0) / bytesPerTextByte ? ~(size_t) 0 : juce::jmax (least, textBytes * bytesPerTextByte);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maxTreeBytes)
{
    return XmlReader::parse (text, nullptr, maxTreeBytes);
}

DocumentText documentText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // UTF-16 is recognised only by its byte order mark; such text always takes the conversion path
    // below.
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));
    // A UTF-8 byte order mark is stepped over so the reader never sees it.
    const size_t bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;
    const auto* text = static_cast<const char*> (data) + bom;

    // As in a string, the text ends at a zero byte.
    const auto* zero = size > bom ? static_cast<const char*> (std::memchr (text, 0, size - bom)) : nullptr;
    const auto length = zero != nullptr ? (size_t) (zero - text) : size - bom;

    // Only text JUCE counts as valid UTF-8 is read in place, so data then points into the caller's
    // bytes, which must outlive the result. Input under two bytes is converted instead.
    if (size >= 2 && ! utf16 && juce::CharPointer_UTF8::isValidString (text, (int) length))
        return { text, length, {} };

    DocumentText converted;
    converted.converted = juce::String::createStringFromData (data, (int) size);
    // data points into converted's own text, whose storage travels with the returned struct.
    converted.data = converted.converted.toRawUTF8();
    converted.size = converted.converted.getNumBytesAsUTF8();
    return converted;
}

std::unique_ptr<juce::XmlElement> parseBytes (const juce::MemoryBlock& bytes, size_t maxTreeBytes)
{
    // text is kept alive until the parse returns, since its data may point into its converted
    // string.
    const auto text = documentText (bytes.getData(), bytes.getSize());
    return XmlReader::parse (text.data, text.size, nullptr, maxTreeBytes);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto content = Platform::readRegularFile (file, maxBytes);

    if (content.status != Platform::FileRead::read)
        return nullptr;

    // The budget follows the bytes actually read, not maxBytes.
    return parseBytes (content.data, treeBudget (content.data.getSize()));
}

juce::String toText (const juce::XmlElement& element)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return element.toString (format);
}

bool isSameTextApartFrom (const juce::XmlElement& a, const juce::XmlElement& b, const char* attributeName)
{
    // Text elements compare by their text alone; a text element never matches an element with a
    // tag.
    if (a.isTextElement() || b.isTextElement())
        return a.isTextElement() == b.isTextElement() && a.getText() == b.getText();

    if (a.getTagName() != b.getTagName())
        return false;

    // The attributes in their order, which the text keeps.
    const int numA = a.getNumAttributes(), numB = b.getNumAttributes();
    // Each side has its own index because the skipped attribute may sit at a different place in
    // each. Example with "id": a (id, x) and b (x, id) skip id at i=0, compare x with x, then skip
    // id at j=1 and finish equal.
    int i = 0, j = 0;

    for (;;)
    {
        while (i < numA && a.getAttributeName (i) == attributeName)
            ++i;
        while (j < numB && b.getAttributeName (j) == attributeName)
            ++j;

        if (i == numA || j == numB)
        {
            // When one side runs out first, the other has an attribute left over, so the texts
            // differ.
            if (i != numA || j != numB)
                return false;

            break;
        }

        if (a.getAttributeName (i) != b.getAttributeName (j) || a.getAttributeValue (i) != b.getAttributeValue (j))
            return false;

        ++i;
        ++j;
    }

    auto* childA = a.getFirstChildElement();
    auto* childB = b.getFirstChildElement();

    // Children are compared pairwise in order; after the loop, a leftover child on either side
    // means different texts.
    for (; childA != nullptr && childB != nullptr; childA = childA->getNextElement(), childB = childB->getNextElement())
        if (! isSameTextApartFrom (*childA, *childB, attributeName))
            return false;

    return childA == nullptr && childB == nullptr;
}

juce::int64 textBytes (const juce::XmlElement& element)
{
    CountingOutputStream counter;
    XmlTextWriter writer (counter);
    writer.element (element);
    [[maybe_unused]] const bool counted = writer.finish();   // a counter takes everything
    return counter.getPosition();
}

bool writeToFile (const juce::XmlElement& element, const juce::File& file)
{
    const auto text = toText (element);
    return Platform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String readRootTagName (const juce::File& file, int maxBytes)
{
    // Only a regular file: a FIFO or a device in a song folder must not hold the chooser.
    auto read = Platform::readRegularFileStart (file, maxBytes);

    if (read.status != Platform::FileRead::read)
        return {};

    // A character cut in two at the end of what was read is left out.
    const auto* bytes = static_cast<const juce::uint8*> (read.data.getData());
    auto size = read.data.getSize();
    // Every trailing byte with the high bit set is dropped, so a whole character at the end goes
    // too; only the text past the tag gets shorter.
    while (size > 0 && (bytes[size - 1] & 0x80) != 0)
        --size;

    // Outside UTF-16 the text is mended as the reader mends it, so bytes that are no UTF-8 never
    // reach a string.
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));
    const size_t bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;
    auto text = utf16 ? juce::String::createStringFromData (bytes, (int) size)
                      : XmlReader::textFromBytes (reinterpret_cast<const char*> (bytes) + bom, size - bom);

    // Declarations, processing instructions and comments may come before the root.
    for (;;)
    {
        // When "?>" or "-->" never comes, fromFirstOccurrenceOf leaves the text empty, and the
        // check below returns empty.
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

    // The tag ends at whitespace, a slash or '>': "<ns:Song a=" gives "ns:Song".
    const auto tag = text.substring (1).initialSectionNotContaining (" \t\r\n/>");

    // The tag must end within what was read.
    if (tag.isEmpty() || tag.length() + 1 >= text.length())
        return {};

    // The prefix goes at the last colon; a tag without one comes back whole.
    return tag.fromLastOccurrenceOf (":", false, false);
}

juce::String localTagName (const ReadTree::Element& element)
{
    return element.getTagName().toString().fromLastOccurrenceOf (":", false, false);
}

namespace
{
// The attribute's text, or null when the element has no such attribute: one walk of the
// attributes for any attribute with a value.
const juce::String* attributeText (const juce::XmlElement& element, juce::StringRef name)
{
    const auto& text = element.getStringAttribute (name);
    // An empty value needs hasAttribute to tell a present attribute from a missing one, so only
    // empty values cost a second walk.
    return text.isNotEmpty() || element.hasAttribute (name) ? &text : nullptr;
}
}

juce::String ownCopy (const juce::String& text)
{
    // Built from the characters, the string gets storage of its own instead of sharing the
    // source's.
    return juce::String (text.getCharPointer());
}

juce::String getOwnString (const juce::XmlElement& element, juce::StringRef name, const juce::String& defaultValue)
{
    const auto* text = attributeText (element, name);
    return text != nullptr ? ownCopy (*text) : defaultValue;
}

int getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    const auto* text = attributeText (element, name);

    if (text == nullptr)
        return defaultValue;

    // Text that is no integer in the int range gives the default through value_or.
    return StrictNumbers::parseInt (text->toRawUTF8(), text->getNumBytesAsUTF8()).value_or (defaultValue);
}

int getInt (const ReadTree::Element& element, juce::StringRef name, int defaultValue)
{
    const auto* text = element.findAttribute (name);
    return text != nullptr ? StrictNumbers::parseInt (text->data(), text->size()).value_or (defaultValue) : defaultValue;
}

double getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    const auto* text = attributeText (element, name);

    if (text == nullptr)
        return defaultValue;

    const auto value = StrictNumbers::parseDouble (text->toRawUTF8(), text->getNumBytesAsUTF8());
    // Infinities and NaN never reach the caller; the default comes back in their place.
    return std::isfinite (value) ? value : defaultValue;
}

namespace
{
// Below the midpoint between the largest float and the next power of two a value rounds to a
// finite float: the largest one is written with fewer digits, which read a little above it.
float toFloat (double value, float defaultValue)
{
    // This is the midpoint between the largest float and 2^128. Under round-to-nearest, values
    // below it become finite floats, and the midpoint itself ties to infinity. Example: the
    // largest float written with nine digits reads as a double just above it but below this value,
    // so it becomes the largest float again.
    constexpr double firstRoundingToInfinity = 0x1.ffffffp127;
    static_assert (firstRoundingToInfinity > (double) std::numeric_limits<float>::max());
    return std::abs (value) < firstRoundingToInfinity ? (float) value : defaultValue;
}
}

float getFloat (const juce::XmlElement& element, juce::StringRef name, float defaultValue)
{
    // A float converts to a double and back unchanged, so a missing attribute returns defaultValue
    // exactly.
    return toFloat (getDouble (element, name, (double) defaultValue), defaultValue);
}

double getDouble (const ReadTree::Element& element, juce::StringRef name, double defaultValue)
{
    const auto* text = element.findAttribute (name);

    if (text == nullptr)
        return defaultValue;

    const auto value = StrictNumbers::parseDouble (text->data(), text->size());
    return std::isfinite (value) ? value : defaultValue;
}

float getFloat (const ReadTree::Element& element, juce::StringRef name, float defaultValue)
{
    return toFloat (getDouble (element, name, (double) defaultValue), defaultValue);
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    // The first match in document order wins.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

const ReadTree::Element* findChildIgnoringCase (const ReadTree::Element& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().toString().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

//==============================================================================
juce::XmlElement* ChildAppender::add (std::unique_ptr<juce::XmlElement> child)
{
    // The appender owns each child until link hands it to the parent.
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

    // Taking each first child off leaves it undeleted, so its pointer is held here until it is put
    // back.
    while (auto* child = parent.getFirstChildElement())
    {
        parent.removeChildElement (child, false);
        existing.push_back (child);
    }

    // Prepending the added children last first, then the existing ones last first, leaves existing
    // before added: with A, B existing and C, D added, D then C gives C, D, and B then A gives A,
    // B, C, D.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        parent.prependChildElement (it->release());

    for (auto it = existing.rbegin(); it != existing.rend(); ++it)
        parent.prependChildElement (*it);

    // The pointers are released already; clearing them means the destructor's link does nothing
    // more.
    added.clear();
}
}
