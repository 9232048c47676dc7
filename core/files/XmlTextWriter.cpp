/*
 * Streams XML as text into a byte buffer that goes to the output stream about every 64 KiB,
 * keeping a stack of Open records for the elements not yet closed. startElement pushes a record,
 * attribute writes into the still-open start tag, and text or a child element first closes that
 * tag with ">" through beginChild. endElement pops the record and writes either "/>" or an
 * indented end tag. finish writes the last line end, sends what is left and reports whether the
 * stream took every byte; the destructor only asserts that finish ran, so text left in the buffer
 * reaches the stream only through finish.
 */
#include "core/files/XmlTextWriter.h"

#include "core/files/XmlReader.h"

#include <cstring>

namespace
{
// Compared with the bytes of attribute text written since the start tag or the last wrap, not
// counting the tag name; the check runs before each attribute, so one long attribute can still run
// past it.
constexpr int lineWrapLength = 60;
constexpr const char* newLine = "\r\n";
// The buffer goes to the stream once it holds at least this many bytes. The check runs only after
// an element start, a text or an element end, so attributes can push the buffer past it.
constexpr size_t flushSize = 1 << 16;

// The characters JUCE writes as they are; every other one is escaped.
bool isLegalXmlCharacter (juce::uint32 c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == ' ' || c == '.' || c == ',' || c == ';' || c == ':' || c == '-' || c == '(' || c == ')'
        || c == '_' || c == '+' || c == '=' || c == '?' || c == '!' || c == '$' || c == '#' || c == '@'
        || c == '[' || c == ']' || c == '/' || c == '|' || c == '*' || c == '%' || c == '~' || c == '{'
        || c == '}' || c == '\'' || c == '\\';
}
}

XmlTextWriter::XmlTextWriter (juce::OutputStream& stream)
    : out (stream)
{
    // The extra room lets the appends made between flush checks mostly fit without reallocating.
    buffer.reserve (flushSize + 4096);
    // The header is followed by a blank line before the root element.
    put ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    put (newLine);
    put (newLine);
}

XmlTextWriter::~XmlTextWriter()
{
    jassert (finished);
}

void XmlTextWriter::startElement (const char* tag)
{
    // The root starts at column 0.
    int indentation = 0;

    if (! open.empty())
    {
        auto& parent = open.back();
        beginChild (true);
        // After a text child the element goes on the same line with no indentation, since
        // beginChild then writes no line end; otherwise it is indented two more than its parent,
        // e.g. 2 becomes 4.
        indentation = parent.lastWasText ? 0 : parent.indentation + 2;
    }

    spaces (indentation);
    put ("<");
    put (tag);

    Open element;
    element.tag = tag;
    element.indentation = indentation;
    // Wrapped attributes line up with the first one: at indentation 2 with tag "TRACK", "  <TRACK"
    // fills 8 columns, and a wrapped line writes 8 spaces before its " name=".
    element.attributeIndentation = indentation + element.tag.length() + 1;
    open.push_back (std::move (element));
    flushIfFull();
}

void XmlTextWriter::attribute (const char* name, const juce::String& value)
{
    writeAttribute (name, value.toRawUTF8(), value.getNumBytesAsUTF8());
}

void XmlTextWriter::attribute (const char* name, const char* value)
{
    writeAttribute (name, value, std::strlen (value));
}

void XmlTextWriter::attribute (const char* name, int value)
{
    char digits[16];
    // Sixteen bytes hold the longest int, "-2147483648", with its terminator.
    const int length = std::snprintf (digits, sizeof (digits), "%d", value);
    writeAttribute (name, digits, (size_t) length);
}

void XmlTextWriter::attribute (const char* name, double value)
{
    // Songs hold few different values (velocities, probabilities): each is made once.
    juce::uint64 bits;
    // Keying on the bits keeps 0.0 and -0.0 apart and lets a NaN find its own entry, which a
    // comparison of doubles would never match.
    std::memcpy (&bits, &value, sizeof (bits));

    auto found = doubleTexts.find (bits);

    if (found == doubleTexts.end())
    {
        // The cache never exceeds 4096 texts; when full it is emptied in one go rather than
        // trimmed.
        if (doubleTexts.size() >= 4096)
            doubleTexts.clear();

        // The text XmlElement::setAttribute gives a double.
        found = doubleTexts.emplace (bits, juce::var (value).toString()).first;
    }

    attribute (name, found->second);
}

void XmlTextWriter::writeAttribute (const char* name, const char* utf8Value, size_t size)
{
    // Attributes are only allowed while the start tag is still open, i.e. before any text or
    // child.
    jassert (! open.empty() && ! open.back().hasChildren);
    auto& element = open.back();

    if (element.lineLength > lineWrapLength)
    {
        put (newLine);
        spaces (element.attributeIndentation);
        element.lineLength = 0;
    }

    // Counting the buffer's growth includes escapes and the quotes, so the wrap check sees the
    // real written width.
    const auto before = buffer.size();
    put (" ");
    put (name);
    put ("=\"");
    // Inside attributes, line breaks become numeric references so a reader keeps them; in text
    // they stay raw.
    escape (utf8Value, size, true);
    put ("\"");
    element.lineLength += (int) (buffer.size() - before);
}

void XmlTextWriter::text (const juce::String& content)
{
    jassert (! open.empty());
    beginChild (false);
    escape (content.toRawUTF8(), content.getNumBytesAsUTF8(), false);
    open.back().lastWasText = true;
    flushIfFull();
}

void XmlTextWriter::beginChild (bool isElement)
{
    auto& parent = open.back();

    // The start tag is closed lazily, so an element that never gets a child can still end with
    // "/>".
    if (! parent.hasChildren)
    {
        put (">");
        parent.hasChildren = true;
    }

    // An element starts a line of its own, unless it follows text; text follows at once.
    if (isElement && ! parent.lastWasText)
        put (newLine);
}

void XmlTextWriter::endElement()
{
    jassert (! open.empty());
    // The record is moved out before popping, since its tag and flags are still needed below.
    const auto element = std::move (open.back());
    open.pop_back();

    if (! element.hasChildren)
    {
        put ("/>");
    }
    else
    {
        // The end tag gets its own indented line unless the last child was text, e.g. "<a>hi</a>".
        if (! element.lastWasText)
        {
            put (newLine);
            spaces (element.indentation);
        }

        put ("</");
        put (element.tag.toRawUTF8());
        put (">");
    }

    // The parent's latest child is now an element, so its next sibling or end tag starts a new
    // line.
    if (! open.empty())
        open.back().lastWasText = false;

    flushIfFull();
}

void XmlTextWriter::element (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
    {
        text (xml.getText());
        return;
    }

    startElement (xml.getTagName().toRawUTF8());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        attribute (xml.getAttributeName (i).toRawUTF8(), xml.getAttributeValue (i));

    // Recursion goes as deep as the tree, through the same startElement/endElement calls.
    for (auto* child : xml.getChildIterator())
        element (*child);

    endElement();
}

bool XmlTextWriter::finish()
{
    jassert (open.empty());
    put (newLine);
    send();
    finished = true;
    return written;
}

void XmlTextWriter::send()
{
    // After a refused write nothing more goes: the stream would hold a text with a hole.
    if (written)
        written = out.write (buffer.data(), buffer.size());

    // The buffer is emptied even after a refused write, so memory stays bounded while the rest of
    // the document is dropped.
    buffer.clear();
}

void XmlTextWriter::escape (const char* utf8, size_t size, bool changeNewLines)
{
    const char* const end = utf8 + size;

    while (utf8 < end)
    {
        const auto byte = (unsigned char) *utf8;

        // Printable ASCII that needs no escaping is copied in runs, avoiding a call per byte.
        if (byte < 0x80 && isLegalXmlCharacter (byte))
        {
            // A run of characters that need nothing, in one go.
            const auto* run = utf8;
            while (utf8 < end && (unsigned char) *utf8 < 0x80 && isLegalXmlCharacter ((unsigned char) *utf8))
                ++utf8;
            put (run, (size_t) (utf8 - run));
            continue;
        }

        juce::CharPointer_UTF8 character (utf8);
        auto c = (juce::uint32) character.getAndAdvance();
        // The clamp keeps the loop pointer from passing end if a decoded sequence claims more
        // bytes than remain.
        utf8 = juce::jmin (end, static_cast<const char*> (character.getAddress()));

        switch (c)
        {
            case '&':  put ("&amp;"); break;
            case '"':  put ("&quot;"); break;
            case '>':  put ("&gt;"); break;
            case '<':  put ("&lt;"); break;

            case '\n':
            case '\r':
                if (! changeNewLines)
                {
                    const char raw = (char) c;
                    put (&raw, 1);
                    break;
                }
                [[fallthrough]];

            // Every other character, including a tab, "'"-free symbols like '<'-class ones already
            // handled above aside, is written as a decimal reference: 'é' (U+00E9) becomes
            // "&#233;" and a tab "&#9;".
            default:
            {
                // No reader takes a reference to a surrogate, to zero or beyond U+10FFFF. A byte
                // that is no UTF-8, which a string reads as U+DC80 to U+DCFF, is written as JUCE
                // writes it, and JUCE's reader and ours read it back as that byte.
                if (c == 0 || (c >= 0xd800 && c <= 0xdfff && ! XmlReader::standsForAByte (c)) || c > 0x10ffff)
                    c = 0xfffd;

                // 24 bytes hold the longest possible reference, "&#1114111;".
                char reference[24];
                const int length = std::snprintf (reference, sizeof (reference), "&#%d;", (int) c);
                put (reference, (size_t) length);
                break;
            }
        }
    }
}

void XmlTextWriter::spaces (int count)
{
    // Zero or a negative count writes nothing.
    if (count > 0)
        buffer.append ((size_t) count, ' ');
}

void XmlTextWriter::flushIfFull()
{
    if (buffer.size() >= flushSize)
        send();
}
