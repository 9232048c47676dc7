/*
 * Parses XML text with one cursor over the string's UTF-8 characters and an explicit stack of open
 * elements instead of recursion. readDocument skips the prolog and reads the root's start tag,
 * then loops: text runs build up in pendingText, and each markup construct goes to a reader that
 * moves the cursor past it. Every error throws Failure, which parse turns into a null result and a
 * reason. The unique_ptr owning the root frees any partly built tree as the exception leaves.
 */
#include "core/XmlReader.h"

#include <vector>

namespace
{
// reason points at a string literal, so it stays valid after the throw has unwound the reader.
struct Failure
{
    const char* reason;
};

class Reader
{
public:
    // text points into the buffer of source, so the string must outlive the Reader; parse keeps
    // its argument alive for the whole call.
    explicit Reader (const juce::String& source) : text (source.getCharPointer()) {}

    std::unique_ptr<juce::XmlElement> readDocument()
    {
        if (*text == 0xfeff)   // a byte order mark
            ++text;

        skipMisc();

        // Empty input, or input that starts with text or with "</", fails here; both "" and
        // "hello" give "no root element".
        if (*text != '<' || ! isNameStart (text[1]))
            throw Failure { "no root element" };

        std::unique_ptr<juce::XmlElement> root;
        // open holds non-owning pointers to the elements whose end tag is still due, root first,
        // while root owns the whole tree.
        std::vector<juce::XmlElement*> open;

        // The root's start tag; then content until the root closes.
        if (readStartTag (root, open))
            return finishDocument (std::move (root));

        // Text is gathered across comments and processing instructions, so "a<!--x-->b" becomes
        // the single text element "ab". It is flushed only when an element, a CDATA section or an
        // end tag follows.
        juce::String pendingText;

        while (! open.empty())
        {
            const auto c = *text;

            // Input that ends while any element is still open, such as "<a><b>", stops here.
            if (c == 0)
                throw Failure { "unterminated element" };

            if (c != '<')
            {
                pendingText += readTextRun();
                continue;
            }

            if (startsWith ("<!--"))
            {
                skipComment();
            }
            else if (startsWith ("<![CDATA["))
            {
                flushText (pendingText, *open.back());
                open.back()->addChildElement (juce::XmlElement::createTextElement (readCData()));
            }
            else if (startsWith ("<?"))
            {
                skipProcessingInstruction();
            }
            else if (startsWith ("<!"))
            {
                throw Failure { "declarations are not allowed" };
            }
            else if (text[1] == '/')
            {
                flushText (pendingText, *open.back());
                readEndTag (*open.back());
                open.pop_back();
            }
            else
            {
                flushText (pendingText, *open.back());
                std::unique_ptr<juce::XmlElement> child;

                // open.size() counts the open ancestors, the root included, so with maxDepth 256 a
                // child whose parent is 256 levels deep is refused, even if the child is empty.
                if ((int) open.size() >= XmlReader::maxDepth)
                    throw Failure { "elements nested too deep" };

                const bool empty = readStartTag (child, open);
                auto* raw = child.get();
                // The child is attached before it is pushed, so from here on the tree owns it and
                // open only borrows the pointer.
                open.back()->addChildElement (child.release());

                if (! empty)
                    open.push_back (raw);
            }
        }

        return finishDocument (std::move (root));
    }

private:
    std::unique_ptr<juce::XmlElement> finishDocument (std::unique_ptr<juce::XmlElement> root)
    {
        // Only whitespace, comments and processing instructions may follow the root, so "<a/><b/>"
        // fails with "content after the root element".
        skipMisc();

        if (*text != 0)
            throw Failure { "content after the root element" };

        return root;
    }

    // Reads "<name attributes...>" or "<name .../>"; true for an empty element. The new
    // element becomes element; a non-empty one is pushed by the caller (the root here).
    bool readStartTag (std::unique_ptr<juce::XmlElement>& element, std::vector<juce::XmlElement*>& open)
    {
        ++text;   // '<'
        element = std::make_unique<juce::XmlElement> (readName());

        for (;;)
        {
            const bool hadSpace = skipWhitespace();
            const auto c = *text;

            if (c == '/' && text[1] == '>')
            {
                text += 2;
                return true;
            }

            if (c == '>')
            {
                ++text;
                // Only the root is pushed here, because the main loop pushes each child itself
                // after attaching it.
                if (open.empty())
                    open.push_back (element.get());
                return false;
            }

            // Each attribute must follow whitespace. In <a b='1'c='2'> nothing separates the
            // second name from the first value, so the tag is malformed.
            if (! hadSpace || ! isNameStart (c))
                throw Failure { "malformed start tag" };

            const auto name = readName();
            skipWhitespace();

            if (*text != '=')
                throw Failure { "attribute without value" };

            ++text;
            skipWhitespace();

            if (element->hasAttribute (name))
                throw Failure { "attribute given twice" };

            element->setAttribute (name, readQuoted());
        }
    }

    void readEndTag (const juce::XmlElement& element)
    {
        text += 2;   // "</"
        const auto name = readName();
        skipWhitespace();

        if (*text != '>')
            throw Failure { "malformed end tag" };

        ++text;

        // The name is compared with exact letter case, so </A> does not close <a>.
        if (name != element.getTagName())
            throw Failure { "end tag does not match" };
    }

    juce::String readName()
    {
        if (! isNameStart (*text))
            throw Failure { "name expected" };

        auto start = text;
        while (isNameChar (*text))
            ++text;

        return juce::String (start, text);
    }

    juce::String readQuoted()
    {
        const auto quote = *text;

        if (quote != '"' && quote != '\'')
            throw Failure { "attribute value without quotes" };

        ++text;
        juce::String value;
        auto runStart = text;

        for (;;)
        {
            const auto c = *text;

            if (c == 0)
                throw Failure { "unterminated attribute value" };

            // '<' is refused, but the other quote character is kept as text, so "it's" may stand
            // inside double quotes.
            if (c == '<')
                throw Failure { "'<' in an attribute value" };

            if (c == quote)
                break;

            // The plain run up to '&' is saved, then the decoded reference, and a new run starts
            // after the ';'.
            if (c == '&')
            {
                value += juce::String (runStart, text);
                value += readReference();
                runStart = text;
                continue;
            }

            ++text;
        }

        value += juce::String (runStart, text);
        ++text;
        return value;
    }

    juce::String readTextRun()
    {
        juce::String run;
        auto runStart = text;

        while (*text != 0 && *text != '<')
        {
            if (*text == '&')
            {
                run += juce::String (runStart, text);
                run += readReference();
                runStart = text;
                continue;
            }

            ++text;
        }

        return run + juce::String (runStart, text);
    }

    juce::String readReference()
    {
        ++text;   // '&'
        auto start = text;

        // At most 12 name characters are scanned. A longer name, or one cut off by the end of
        // input, has no ';' where the loop stops and fails as unterminated.
        for (int i = 0; i < 12 && *text != ';'; ++i)
        {
            if (*text == 0)
                break;
            ++text;
        }

        if (*text != ';')
            throw Failure { "unterminated reference" };

        const juce::String name (start, text);
        ++text;

        if (name == "lt")   return "<";
        if (name == "gt")   return ">";
        if (name == "amp")  return "&";
        if (name == "quot") return "\"";
        if (name == "apos") return "'";

        if (name.startsWithChar ('#'))
        {
            // Only a lowercase 'x' selects hex. "#x41" gives the digits "41" and the code 65, and
            // "#65" reads as decimal to the same code.
            const bool hex = name[1] == 'x';
            const auto digits = name.substring (hex ? 2 : 1);

            if (digits.isEmpty() || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                throw Failure { "malformed character reference" };

            const auto code = hex ? digits.getHexValue64() : digits.getLargeIntValue();

            // Zero, the UTF-16 surrogate range and values past U+10FFFF are refused. The
            // 12-character cap on the name already bounds the number of digits.
            if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                throw Failure { "character reference out of range" };

            return juce::String::charToString ((juce::juce_wchar) code);
        }

        // Any name besides the five predefined ones fails, "&nbsp;" for example, since no document
        // type may declare more.
        throw Failure { "unknown entity" };
    }

    juce::String readCData()
    {
        text += 9;   // "<![CDATA["
        auto start = text;

        // CDATA content is kept verbatim: no reference or '<' inside it is interpreted.
        while (! (text[0] == ']' && text[1] == ']' && text[2] == '>'))
        {
            if (*text == 0)
                throw Failure { "unterminated CDATA section" };
            ++text;
        }

        juce::String content (start, text);
        text += 3;
        return content;
    }

    void skipComment()
    {
        text += 4;   // "<!--"

        while (! (text[0] == '-' && text[1] == '-' && text[2] == '>'))
        {
            if (*text == 0)
                throw Failure { "unterminated comment" };
            ++text;
        }

        text += 3;
    }

    void skipProcessingInstruction()
    {
        text += 2;   // "<?"

        while (! (text[0] == '?' && text[1] == '>'))
        {
            if (*text == 0)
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
        while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
            ++text;
        // Returns true when at least one whitespace character was consumed; readStartTag relies on
        // this to demand space before each attribute.
        return text != start;
    }

    // Whitespace-only runs between elements are layout, not content.
    static void flushText (juce::String& pending, juce::XmlElement& parent)
    {
        if (pending.containsNonWhitespaceChars())
            parent.addTextElement (pending);

        pending.clear();
    }

    bool startsWith (const char* prefix) const
    {
        auto p = text;
        for (; *prefix != 0; ++prefix, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *prefix)
                return false;
        return true;
    }

    static bool isNameStart (juce::juce_wchar c)
    {
        // Every character above 127 counts as a name character, so non-ASCII names pass without
        // further checks.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c > 127;
    }

    static bool isNameChar (juce::juce_wchar c)
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    juce::CharPointer_UTF8 text;
};
}

std::unique_ptr<juce::XmlElement> XmlReader::parse (const juce::String& text, juce::String* error)
{
    try
    {
        return Reader (text).readDocument();
    }
    catch (const Failure& failure)
    {
        if (error != nullptr)
            *error = failure.reason;
        return nullptr;
    }
}
