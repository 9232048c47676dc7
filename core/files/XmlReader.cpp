#include "core/files/XmlReader.h"

#include "core/files/ReadTree.h"

#include <algorithm>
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

using JuceTreeBytes::stringBytes;
using JuceTreeBytes::elementBytes;
using JuceTreeBytes::attributeNodeBytes;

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

// The tree the reader builds as JUCE's elements.
struct JuceTreeBuilder
{
    using Node = juce::XmlElement;
    using Owned = std::unique_ptr<juce::XmlElement>;

    static Node* get (const Owned& element) noexcept { return element.get(); }

    Owned makeElement (const juce::Identifier& name) { return std::make_unique<juce::XmlElement> (name); }

    void addAttribute (Node& element, const juce::Identifier& name, std::string_view value)
    {
        element.setAttribute (name, juce::String::fromUTF8 (value.data(), (int) value.size()));
    }

    void endAttributes (Node&) {}

    Owned makeText (std::string_view text)
    {
        return Owned (juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size())));
    }

    // Linked in from the last to the first, each at the front: one step each.
    void link (Node& parent, std::vector<Owned>& children)
    {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            parent.prependChildElement (it->release());
    }

    std::deque<juce::Identifier> names;
};
}

// The tree the reader builds in memory of its own.
struct ReadTreeBuilder
{
    using Node = ReadTree::Element;
    using Owned = ReadTree::Element*;

    explicit ReadTreeBuilder (ReadTree& t) : tree (t), names (t.names) {}

    static Node* get (Owned element) noexcept { return element; }

    Owned makeElement (const juce::Identifier& name)
    {
        auto* element = new (tree.allocate (sizeof (Node))) Node();
        element->name = &name;
        return element;
    }

    void addAttribute (Node&, const juce::Identifier& name, std::string_view value)
    {
        attributes.push_back ({ &name, { tree.copyText (value), value.size() } });
    }

    void endAttributes (Node& element)
    {
        if (attributes.empty())
            return;

        auto* values = static_cast<Node::Value*> (tree.allocate (attributes.size() * sizeof (Node::Value)));
        std::copy (attributes.begin(), attributes.end(), values);
        element.attributes = values;
        element.numAttributes = attributes.size();
        attributes.clear();
    }

    Owned makeText (std::string_view text)
    {
        auto* element = new (tree.allocate (sizeof (Node))) Node();
        element->text = tree.copyText (text);
        element->textLength = text.size();
        return element;
    }

    void link (Node& parent, std::vector<Owned>& children)
    {
        if (children.empty())
            return;

        parent.firstChild = children.front();

        for (size_t i = 1; i < children.size(); ++i)
            children[i - 1]->nextSibling = children[i];
    }

    ReadTree& tree;
    std::deque<juce::Identifier>& names;
    std::vector<Node::Value> attributes;
};

namespace
{
// Reads the UTF-8 bytes of the text once, front to back, building its tree with a builder
// above. Work per byte is bounded:
//  - an element's children are collected apart and linked into it when it closes, each at
//    the front of the list (JUCE's own appending walks the whole list every time);
//  - text and attribute values are built in one growing buffer each;
//  - tag and attribute names are looked up in JUCE's global string pool once per distinct
//    name (a pool insertion moves every entry after it), and there may be only so many;
//  - an element may have only so many attributes (JUCE's setAttribute walks them all).
template <typename Builder>
class Reader
{
public:
    using Node = typename Builder::Node;
    using Owned = typename Builder::Owned;

    Reader (Builder& treeBuilder, const char* start, size_t size, size_t maxTreeBytes, const char* textElementTag)
        : builder (treeBuilder), text (start), end (start + size), treeLimit (maxTreeBytes), textTag (textElementTag)
    {
    }

    Owned readDocument()
    {
        if (end - text >= 3 && (unsigned char) text[0] == 0xef && (unsigned char) text[1] == 0xbb
            && (unsigned char) text[2] == 0xbf)
            text += 3;   // a byte order mark

        skipMisc();

        if (! at ('<') || ! isNameStart (peek (1)))
            throw Failure { "no root element" };

        Owned root {};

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
        Node* element;
        const char* name;
        size_t nameLength;
        std::vector<Owned> children;
        std::string text;   // text since the last child
        bool holdsText;     // whitespace in it is content, not layout
    };

    //==============================================================================
    void readChild()
    {
        if ((int) open.size() >= XmlReader::maxDepth)
            throw Failure { "elements nested too deep" };

        flushText();
        Owned child {};
        readStartTag (child);

        // The new element is owned by its parent's list from now on; once open, it stays in
        // the open stack too until its end tag.
        auto& parent = open[open.size() - (open.back().element == Builder::get (child) ? 2 : 1)];
        parent.children.push_back (std::move (child));
    }

    // Reads "<name attributes...>" or "<name .../>"; true for an empty element. A non-empty
    // one is pushed on the open stack.
    bool readStartTag (Owned& element)
    {
        ++text;   // '<'
        const auto nameStart = text;
        const auto& name = pooledName();
        element = builder.makeElement (name);
        auto& node = *Builder::get (element);
        countElement();
        const auto nameLength = (size_t) (text - nameStart);
        attributesOfElement.clear();

        for (;;)
        {
            const bool hadSpace = skipWhitespace();

            if (at ('/') && peek (1) == '>')
            {
                text += 2;
                builder.endAttributes (node);
                return true;
            }

            if (at ('>'))
            {
                ++text;
                builder.endAttributes (node);
                open.push_back ({ &node, nameStart, nameLength, {}, {},
                                  std::find (textNames.begin(), textNames.end(), &name) != textNames.end() });
                return false;
            }

            if (! hadSpace || text == end || ! isNameStart (*text))
                throw Failure { "malformed start tag" };

            const auto& name = pooledName();
            skipWhitespace();

            if (! at ('='))
                throw Failure { "attribute without value" };

            ++text;
            skipWhitespace();

            // A name is pooled once, so the same name is the same identifier.
            for (auto* seen : attributesOfElement)
                if (seen == &name)
                    throw Failure { "attribute given twice" };

            if ((int) attributesOfElement.size() >= XmlReader::maxAttributes)
                throw Failure { "too many attributes in one element" };

            attributesOfElement.push_back (&name);
            const auto value = readQuoted();
            countAttribute (value.size());
            builder.addAttribute (node, name, value);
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

        builder.link (*closing.element, closing.children);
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
    void countAttribute (size_t valueBytes) { count (attributeNodeBytes + stringBytes (valueBytes)); }
    void countTextElement (size_t length) { count (elementBytes + attributeNodeBytes + stringBytes (length)); }

    // Text of the document; bytes that are not well-formed UTF-8 are mended. What it views
    // lasts until the next call.
    std::string_view bytesOf (const char* bytes, size_t size)
    {
        if (isWellFormedUtf8 (bytes, size))
            return { bytes, size };

        mended += mendUtf8 (bytes, size, mendedBytes);
        return { mendedBytes.data(), mendedBytes.size() };
    }

    // Text built of the document's bytes and references: its runs of bytes are mended as they
    // come, and what the references stand for stays as it is (a byte that is no UTF-8 too).
    void appendRun (std::string& target, const char* bytes, size_t size)
    {
        const auto view = bytesOf (bytes, size);
        target.append (view.data(), view.size());
    }

    juce::String stringOf (const char* bytes, size_t size)
    {
        const auto view = bytesOf (bytes, size);
        return juce::String::fromUTF8 (view.data(), (int) view.size());
    }

    //==============================================================================
    void skipName()
    {
        if (text == end || ! isNameStart (*text))
            throw Failure { "name expected" };

        while (text != end && isNameChar (*text))
            ++text;
    }

    const juce::Identifier& pooledName()
    {
        const auto start = text;
        skipName();
        const std::string_view key (start, (size_t) (text - start));

        auto found = names.find (key);
        if (found != names.end())
            return *found->second;

        if ((int) names.size() >= XmlReader::maxDistinctNames)
            throw Failure { "too many different names" };

        // The key views the pooled name's own bytes, which live as long as the identifier; a
        // name that had to be mended is pooled mended, and keyed by a copy of its bytes.
        const auto& name = builder.names.emplace_back (stringOf (start, key.size()));

        if (textTag != nullptr && name.toString().equalsIgnoreCase (textTag))
            textNames.push_back (&name);

        if (name.toString().getNumBytesAsUTF8() == key.size()
            && std::memcmp (name.getCharPointer().getAddress(), start, key.size()) == 0)
        {
            names.emplace (std::string_view (name.getCharPointer().getAddress(), key.size()), &name);
        }
        else
        {
            mendedNames.emplace_back (key);
            names.emplace (std::string_view (mendedNames.back()), &name);
        }

        return name;
    }

    std::string_view readQuoted()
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
                appendRun (value, runStart, (size_t) (text - runStart));
                appendReference (value);
                runStart = text;
                hadReference = true;
                continue;
            }

            ++text;
        }

        std::string_view result;

        if (hadReference)
        {
            appendRun (value, runStart, (size_t) (text - runStart));
            result = value;
        }
        else
        {
            result = bytesOf (runStart, (size_t) (text - runStart));
        }

        ++text;
        return result;
    }

    void readTextRun()
    {
        auto& pending = open.back().text;
        auto runStart = text;
        unsigned char bytesSeen = 0;   // every byte of the run, or-ed: ASCII alone needs no mending

        const auto appendTheRun = [&]
        {
            if (bytesSeen < 0x80)
                pending.append (runStart, (size_t) (text - runStart));
            else
                appendRun (pending, runStart, (size_t) (text - runStart));
        };

        while (text != end && *text != '<')
        {
            if (*text == '&')
            {
                appendTheRun();
                appendReference (pending);
                runStart = text;
                bytesSeen = 0;
                continue;
            }

            bytesSeen |= (unsigned char) *text;
            ++text;
        }

        appendTheRun();
    }

    // Whitespace-only text between elements is layout, not content; in an element of text (a
    // song's memo) it is content, a memo of spaces or a blank line.
    void flushText()
    {
        auto& current = open.back();

        for (auto c : current.text)
        {
            if (current.holdsText || (c != ' ' && c != '\t' && c != '\r' && c != '\n'))
            {
                countTextElement (current.text.size());
                current.children.push_back (builder.makeText (current.text));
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

        if (code == 0 || code >= beyond || (code >= 0xd800 && code <= 0xdfff && ! XmlReader::standsForAByte (code)))
            throw Failure { "character reference out of range" };

        if (XmlReader::standsForAByte (code))
            target += (char) (code & 0xff);
        else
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
        open.back().children.push_back (builder.makeText (bytesOf (start, (size_t) (text - start))));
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

    Builder& builder;
    const char* text;
    const char* const end;
    const size_t treeLimit;
    const char* const textTag;
    std::vector<const juce::Identifier*> textNames;   // the names, pooled, that textTag matches
    size_t treeBytes = 0;
    std::vector<OpenElement> open;
    std::unordered_map<std::string_view, const juce::Identifier*> names;
    std::string value;
    std::vector<const juce::Identifier*> attributesOfElement;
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

namespace
{
template <typename Builder>
typename Builder::Owned read (Builder& builder, const char* utf8, size_t size, juce::String* error, size_t maxTreeBytes,
                              const char* textElement = nullptr)
{
    try
    {
        Reader<Builder> reader (builder, utf8, size, maxTreeBytes, textElement);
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
        return {};
    }
}
}

std::unique_ptr<juce::XmlElement> XmlReader::parse (const char* utf8, size_t size, juce::String* error, size_t maxTreeBytes)
{
    JuceTreeBuilder builder;
    return read (builder, utf8, size, error, maxTreeBytes);
}

std::unique_ptr<ReadTree> XmlReader::parseTree (const juce::String& text, juce::String* error, size_t maxTreeBytes,
                                                const char* textElement)
{
    return parseTree (text.toRawUTF8(), text.getNumBytesAsUTF8(), error, maxTreeBytes, textElement);
}

std::unique_ptr<ReadTree> XmlReader::parseTree (const char* utf8, size_t size, juce::String* error, size_t maxTreeBytes,
                                                const char* textElement)
{
    auto tree = std::make_unique<ReadTree>();
    // Room for the tree of a file of ours (about one and a half times its text) at once.
    tree->nextBlockSize = juce::jlimit ((size_t) 1 << 20, (size_t) 256 << 20, size * 2);
    ReadTreeBuilder builder (*tree);
    tree->root = read (builder, utf8, size, error, maxTreeBytes, textElement);
    return tree->root != nullptr ? std::move (tree) : nullptr;
}

juce::String XmlReader::textFromBytes (const char* bytes, size_t size)
{
    if (auto text = wellFormedText (bytes, size))
        return *text;

    std::string mended;
    mendUtf8 (bytes, size, mended);
    return juce::String::fromUTF8 (mended.data(), (int) mended.size());
}

std::optional<juce::String> XmlReader::wellFormedText (const char* bytes, size_t size)
{
    if (! isWellFormedUtf8 (bytes, size))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, (int) size);
}
