#include "core/files/XmlReader.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
struct Failure
{
    const char* reason;
};

// What the allocator hands out for a block of that many bytes (a 64-bit glibc: its header,
// 16-byte steps, 32 bytes at the least).
constexpr size_t heapBlock (size_t bytes) noexcept
{
    return bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) & ~(size_t) 15;
}

// A juce::String of that many UTF-8 bytes: nothing when empty, else its shared holder.
constexpr size_t stringBytes (size_t length) noexcept
{
    return length == 0 ? 0 : heapBlock (2 * sizeof (void*) + ((length + 1 + 3) & ~(size_t) 3));
}

// An element (its links and tag) with its place in the parent's list of children while it is
// read (a vector that may hold twice what it needs).
constexpr size_t elementBytes = heapBlock (4 * sizeof (void*)) + 2 * sizeof (void*);
// An attribute: its node (link, name, value); its value's text comes beside.
constexpr size_t attributeNodeBytes = heapBlock (3 * sizeof (void*));

// The length of the well-formed UTF-8 sequence at p (at most `available` bytes), or 0 when the
// bytes there are not one: a stray continuation byte, a lead byte no sequence has, a sequence
// cut short, an overlong form, a surrogate's code point or a value beyond U+10FFFF.
size_t wellFormedSequence (const unsigned char* p, size_t available) noexcept
{
    const auto lead = p[0];
    size_t length = 0;
    uint32_t code = 0, least = 0;

    if (lead >= 0xc2 && lead <= 0xdf)      { length = 2; code = lead & 0x1fu; least = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef) { length = 3; code = lead & 0x0fu; least = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; code = lead & 0x07u; least = 0x10000; }
    else return 0;

    if (available < length)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;

        code = (code << 6) | (p[i] & 0x3fu);
    }

    return code >= least && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? length : 0;
}

// The code point of a surrogate written as a three-byte sequence at p, or 0.
uint32_t surrogateAt (const unsigned char* p, size_t available) noexcept
{
    if (available < 3 || p[0] != 0xed || p[1] < 0xa0 || p[1] > 0xbf || (p[2] & 0xc0) != 0x80)
        return 0;

    return 0xd000u | ((uint32_t) (p[1] & 0x3f) << 6) | (p[2] & 0x3fu);
}

void appendCodePoint (std::string& target, uint32_t code)
{
    if (code < 0x80)
    {
        target += (char) code;
    }
    else if (code < 0x800)
    {
        target += (char) (0xc0 | (code >> 6));
        target += (char) (0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        target += (char) (0xe0 | (code >> 12));
        target += (char) (0x80 | ((code >> 6) & 0x3f));
        target += (char) (0x80 | (code & 0x3f));
    }
    else
    {
        target += (char) (0xf0 | (code >> 18));
        target += (char) (0x80 | ((code >> 12) & 0x3f));
        target += (char) (0x80 | ((code >> 6) & 0x3f));
        target += (char) (0x80 | (code & 0x3f));
    }
}

// Bytes that are not well-formed UTF-8 made into text that is, the same way every time: a pair
// of surrogates written as two three-byte sequences becomes the character they stand for, and
// every other sequence that is not well-formed (with the continuation bytes that follow its
// lead) becomes one U+FFFD. JUCE's strings would otherwise take a surrogate as a character the
// writer writes as a reference no reader takes, and end an overlong zero there, losing the rest.
// Returns how many sequences were changed.
size_t mendUtf8 (const char* bytes, size_t size, std::string& mended)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = p + size;
    size_t replaced = 0;

    mended.clear();
    mended.reserve (size + 8);

    while (p < end)
    {
        if (*p < 0x80)
        {
            mended += (char) *p++;
            continue;
        }

        const auto available = (size_t) (end - p);

        if (const auto length = wellFormedSequence (p, available))
        {
            mended.append (reinterpret_cast<const char*> (p), length);
            p += length;
            continue;
        }

        const auto high = surrogateAt (p, available);
        const auto low = high >= 0xd800 && high <= 0xdbff ? surrogateAt (p + 3, available - 3) : 0;

        ++replaced;

        if (low >= 0xdc00)
        {
            appendCodePoint (mended, 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
            p += 6;
            continue;
        }

        // The lead and the continuation bytes after it, at most as many as a sequence has.
        const auto* last = p + 1;
        while (last < end && last - p < 4 && (*last & 0xc0) == 0x80)
            ++last;

        appendCodePoint (mended, 0xfffd);
        p = last;
    }

    return replaced;
}

bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = p + size;

    while (p < end)
    {
        if (*p < 0x80)
        {
            ++p;
            continue;
        }

        const auto length = wellFormedSequence (p, (size_t) (end - p));

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

// Reads the UTF-8 bytes of the text once, front to back. Work per byte is bounded:
//  - an element's children are collected apart and linked into it when it closes, each at
//    the front of the list (JUCE's own appending walks the whole list every time);
//  - text and attribute values are built in one growing buffer each;
//  - tag and attribute names are looked up in JUCE's global string pool once per distinct
//    name (a pool insertion moves every entry after it), and there may be only so many;
//  - an element may have only so many attributes (JUCE's setAttribute walks them all).
class Reader
{
public:
    Reader (const char* start, size_t size, size_t maxTreeBytes)
        : text (start), end (start + size), treeLimit (maxTreeBytes)
    {
    }

    std::unique_ptr<juce::XmlElement> readDocument()
    {
        if (end - text >= 3 && (unsigned char) text[0] == 0xef && (unsigned char) text[1] == 0xbb
            && (unsigned char) text[2] == 0xbf)
            text += 3;   // a byte order mark

        skipMisc();

        if (! at ('<') || ! isNameStart (peek (1)))
            throw Failure { "no root element" };

        std::unique_ptr<juce::XmlElement> root;

        if (! readStartTag (root))
        {
            while (! open.empty())
            {
                if (text == end)
                    throw Failure { "unterminated element" };

                if (*text != '<')
                    readTextRun();
                else if (startsWith ("<!--"))
                    skipComment();
                else if (startsWith ("<![CDATA["))
                    readCData();
                else if (startsWith ("<?"))
                    skipProcessingInstruction();
                else if (startsWith ("<!"))
                    throw Failure { "declarations are not allowed" };
                else if (peek (1) == '/')
                    readEndTag();
                else
                    readChild();
            }
        }

        skipMisc();

        if (text != end)
            throw Failure { "content after the root element" };

        return root;
    }

private:
    // An element whose end tag has not come yet, with what it will hold.
    struct OpenElement
    {
        juce::XmlElement* element;
        const char* name;
        size_t nameLength;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        std::string text;   // text since the last child
    };

    //==============================================================================
    void readChild()
    {
        if ((int) open.size() >= XmlReader::maxDepth)
            throw Failure { "elements nested too deep" };

        flushText();
        std::unique_ptr<juce::XmlElement> child;
        readStartTag (child);

        // The new element is owned by its parent's list from now on; once open, it stays in
        // the open stack too until its end tag.
        auto& parent = open[open.size() - (open.back().element == child.get() ? 2 : 1)];
        parent.children.push_back (std::move (child));
    }

    // Reads "<name attributes...>" or "<name .../>"; true for an empty element. A non-empty
    // one is pushed on the open stack.
    bool readStartTag (std::unique_ptr<juce::XmlElement>& element)
    {
        ++text;   // '<'
        const auto nameStart = text;
        element = std::make_unique<juce::XmlElement> (pooledName());
        countElement();
        const auto nameLength = (size_t) (text - nameStart);
        attributesOfElement.clear();

        for (;;)
        {
            const bool hadSpace = skipWhitespace();

            if (at ('/') && peek (1) == '>')
            {
                text += 2;
                return true;
            }

            if (at ('>'))
            {
                ++text;
                open.push_back ({ element.get(), nameStart, nameLength, {}, {} });
                return false;
            }

            if (! hadSpace || text == end || ! isNameStart (*text))
                throw Failure { "malformed start tag" };

            const auto name = pooledName();
            skipWhitespace();

            if (! at ('='))
                throw Failure { "attribute without value" };

            ++text;
            skipWhitespace();

            for (auto& seen : attributesOfElement)
                if (seen == name)
                    throw Failure { "attribute given twice" };

            if ((int) attributesOfElement.size() >= XmlReader::maxAttributes)
                throw Failure { "too many attributes in one element" };

            attributesOfElement.push_back (name);
            auto value = readQuoted();
            countAttribute (value);
            element->setAttribute (name, std::move (value));
        }
    }

    void readEndTag()
    {
        flushText();
        text += 2;   // "</"
        const auto nameStart = text;
        skipName();
        const auto nameLength = (size_t) (text - nameStart);
        skipWhitespace();

        if (! at ('>'))
            throw Failure { "malformed end tag" };

        ++text;
        auto& closing = open.back();

        if (nameLength != closing.nameLength || std::memcmp (nameStart, closing.name, nameLength) != 0)
            throw Failure { "end tag does not match" };

        // Linked in from the last to the first, each at the front: one step each.
        for (auto it = closing.children.rbegin(); it != closing.children.rend(); ++it)
            closing.element->prependChildElement (it->release());

        open.pop_back();
    }

    //==============================================================================
    void count (size_t bytes)
    {
        treeBytes += bytes;

        if (treeBytes > treeLimit)
            throw Failure { XmlReader::treeTooLarge };
    }

    void countElement() { count (elementBytes); }
    void countAttribute (const juce::String& value) { count (attributeNodeBytes + stringBytes (value.getNumBytesAsUTF8())); }
    void countTextElement (size_t length) { count (elementBytes + attributeNodeBytes + stringBytes (length)); }

    // Text of the document as a string; bytes that are not well-formed UTF-8 are mended.
    juce::String stringOf (const char* bytes, size_t size)
    {
        if (isWellFormedUtf8 (bytes, size))
            return juce::String::fromUTF8 (bytes, (int) size);

        mended += mendUtf8 (bytes, size, mendedBytes);
        return juce::String::fromUTF8 (mendedBytes.data(), (int) mendedBytes.size());
    }

    //==============================================================================
    void skipName()
    {
        if (text == end || ! isNameStart (*text))
            throw Failure { "name expected" };

        while (text != end && isNameChar (*text))
            ++text;
    }

    juce::Identifier pooledName()
    {
        const auto start = text;
        skipName();
        const std::string_view key (start, (size_t) (text - start));

        auto found = names.find (key);
        if (found != names.end())
            return found->second;

        if ((int) names.size() >= XmlReader::maxDistinctNames)
            throw Failure { "too many different names" };

        // The key views the pooled name's own bytes, which live as long as the identifier; a
        // name that had to be mended is pooled mended, and keyed by a copy of its bytes.
        const juce::Identifier name (stringOf (start, key.size()));

        if (name.toString().getNumBytesAsUTF8() == key.size()
            && std::memcmp (name.getCharPointer().getAddress(), start, key.size()) == 0)
        {
            names.emplace (std::string_view (name.getCharPointer().getAddress(), key.size()), name);
        }
        else
        {
            mendedNames.emplace_back (key);
            names.emplace (std::string_view (mendedNames.back()), name);
        }

        return name;
    }

    juce::String readQuoted()
    {
        const auto quote = text != end ? *text : 0;

        if (quote != '"' && quote != '\'')
            throw Failure { "attribute value without quotes" };

        ++text;
        auto runStart = text;
        bool hadReference = false;
        value.clear();

        for (;;)
        {
            if (text == end)
                throw Failure { "unterminated attribute value" };

            const auto c = *text;

            if (c == '<')
                throw Failure { "'<' in an attribute value" };

            if (c == quote)
                break;

            if (c == '&')
            {
                value.append (runStart, (size_t) (text - runStart));
                appendReference (value);
                runStart = text;
                hadReference = true;
                continue;
            }

            ++text;
        }

        juce::String result;

        if (hadReference)
        {
            value.append (runStart, (size_t) (text - runStart));
            result = stringOf (value.data(), value.size());
        }
        else
        {
            result = stringOf (runStart, (size_t) (text - runStart));
        }

        ++text;
        return result;
    }

    void readTextRun()
    {
        auto& pending = open.back().text;
        auto runStart = text;

        while (text != end && *text != '<')
        {
            if (*text == '&')
            {
                pending.append (runStart, (size_t) (text - runStart));
                appendReference (pending);
                runStart = text;
                continue;
            }

            ++text;
        }

        pending.append (runStart, (size_t) (text - runStart));
    }

    // Whitespace-only text between elements is layout, not content.
    void flushText()
    {
        auto& current = open.back();

        for (auto c : current.text)
        {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            {
                countTextElement (current.text.size());
                current.children.emplace_back (juce::XmlElement::createTextElement (
                    stringOf (current.text.data(), current.text.size())));
                break;
            }
        }

        current.text.clear();
    }

    void appendReference (std::string& target)
    {
        ++text;   // '&'

        if (at ('#'))
        {
            appendCharacterReference (target);
            return;
        }

        const auto start = text;

        for (int i = 0; i < 12 && text != end && *text != ';'; ++i)
            ++text;

        if (! at (';'))
            throw Failure { "unterminated reference" };

        const std::string_view name (start, (size_t) (text - start));
        ++text;

        if (name == "lt")   { target += '<';  return; }
        if (name == "gt")   { target += '>';  return; }
        if (name == "amp")  { target += '&';  return; }
        if (name == "quot") { target += '"';  return; }
        if (name == "apos") { target += '\''; return; }

        throw Failure { "unknown entity" };
    }

    // "&#65;" or "&#x41;", with as many leading zeros as it has: the value is kept only while
    // it can still be a character, so any number of digits reads in one step each.
    void appendCharacterReference (std::string& target)
    {
        ++text;   // '#'
        const bool hex = at ('x');

        if (hex)
            ++text;

        constexpr uint32_t beyond = 0x110000;
        uint32_t code = 0;
        size_t digits = 0;

        for (; text != end && *text != ';'; ++text, ++digits)
        {
            const auto c = *text;
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                            : -1;

            if (digit < 0)
                throw Failure { "malformed character reference" };

            code = juce::jmin (beyond, code * (hex ? 16u : 10u) + (uint32_t) digit);
        }

        if (! at (';'))
            throw Failure { "unterminated reference" };

        ++text;

        if (digits == 0)
            throw Failure { "malformed character reference" };

        if (code == 0 || code >= beyond || (code >= 0xd800 && code <= 0xdfff))
            throw Failure { "character reference out of range" };

        appendCodePoint (target, code);
    }

    void readCData()
    {
        flushText();
        text += 9;   // "<![CDATA["
        const auto start = text;

        while (! startsWith ("]]>"))
        {
            if (text == end)
                throw Failure { "unterminated CDATA section" };
            ++text;
        }

        countTextElement ((size_t) (text - start));
        open.back().children.emplace_back (juce::XmlElement::createTextElement (
            stringOf (start, (size_t) (text - start))));
        text += 3;
    }

    void skipComment()
    {
        text += 4;   // "<!--"

        while (! startsWith ("-->"))
        {
            if (text == end)
                throw Failure { "unterminated comment" };
            ++text;
        }

        text += 3;
    }

    void skipProcessingInstruction()
    {
        text += 2;   // "<?"

        while (! startsWith ("?>"))
        {
            if (text == end)
                throw Failure { "unterminated processing instruction" };
            ++text;
        }

        text += 2;
    }

    // Whitespace, comments and processing instructions outside the root element.
    void skipMisc()
    {
        for (;;)
        {
            skipWhitespace();

            if (startsWith ("<?"))
                skipProcessingInstruction();
            else if (startsWith ("<!--"))
                skipComment();
            else if (startsWith ("<!"))
                throw Failure { "declarations are not allowed" };
            else
                return;
        }
    }

    bool skipWhitespace()
    {
        const auto start = text;
        while (text != end && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
            ++text;
        return text != start;
    }

    bool at (char c) const noexcept { return text != end && *text == c; }
    char peek (int ahead) const noexcept { return end - text > ahead ? text[ahead] : 0; }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - text) >= length && std::memcmp (text, prefix, length) == 0;
    }

    static bool isNameStart (char c) noexcept
    {
        const auto u = (unsigned char) c;
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u > 127;
    }

    static bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    const char* text;
    const char* const end;
    const size_t treeLimit;
    size_t treeBytes = 0;
    std::vector<OpenElement> open;
    std::unordered_map<std::string_view, juce::Identifier> names;
    std::string value;
    std::vector<juce::Identifier> attributesOfElement;
    std::deque<std::string> mendedNames;
    std::string mendedBytes;

public:
    // How many sequences of bytes that were not well-formed UTF-8 were mended (mendUtf8).
    size_t mended = 0;
};
}

std::unique_ptr<juce::XmlElement> XmlReader::parse (const juce::String& text, juce::String* error, size_t maxTreeBytes)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), error, maxTreeBytes);
}

std::unique_ptr<juce::XmlElement> XmlReader::parse (const char* utf8, size_t size, juce::String* error, size_t maxTreeBytes)
{
    try
    {
        Reader reader (utf8, size, maxTreeBytes);
        auto root = reader.readDocument();

        if (reader.mended > 0)
            juce::Logger::writeToLog ("Bytes of the text that are not UTF-8 were read as U+FFFD ("
                                      + juce::String ((juce::int64) reader.mended) + " places)");

        return root;
    }
    catch (const Failure& failure)
    {
        if (error != nullptr)
            *error = failure.reason;
        return nullptr;
    }
}
