#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>
#include <vector>

// Writes XML as it goes, in the very text JUCE's XmlElement::writeTo makes in the format of our
// files (XmlText::toText: the standard header, an element's attributes wrapped onto a new line
// once its line passes 60 characters, "\r\n" line ends, two spaces of indentation a level),
// without building the tree first: a long song is written in one pass and in little memory,
// and its length can be counted without keeping the text (CountingOutputStream).
//
// Elements are opened, given their attributes, text and children, and closed in document
// order; finish() ends the document.
class XmlTextWriter
{
public:
    // Writes the header.
    explicit XmlTextWriter (juce::OutputStream& out);
    ~XmlTextWriter();

    void startElement (const char* tag);
    // Attributes of the element just started, before its children.
    void attribute (const char* name, const juce::String& value);
    void attribute (const char* name, const char* value);
    void attribute (const char* name, int value);
    // As XmlElement::setAttribute writes a double: "1.0", "0.7086614370346069".
    void attribute (const char* name, double value);
    // A text child.
    void text (const juce::String& content);
    void endElement();

    // A whole element as the next child (or as the root).
    void element (const juce::XmlElement& xml);

    // Ends the document (after the root's end) and hands everything to the stream. False when
    // the stream refused any of it: what it holds is then not the whole document.
    [[nodiscard]] bool finish();

private:
    struct Open
    {
        juce::String tag;
        int indentation = 0;
        int attributeIndentation = 0;
        int lineLength = 0;
        bool hasChildren = false;
        bool lastWasText = false;
    };

    void beginChild (bool isElement);
    void writeAttribute (const char* name, const char* utf8Value, size_t size);
    void escape (const char* utf8, size_t size, bool changeNewLines);
    void spaces (int count);
    void put (const char* bytes, size_t size) { buffer.append (bytes, size); }
    void put (const char* text) { buffer.append (text); }
    void flushIfFull();
    void send();

    juce::OutputStream& out;
    std::string buffer;
    std::vector<Open> open;
    std::unordered_map<juce::uint64, juce::String> doubleTexts;
    bool finished = false;
    bool written = true;   // every write so far taken by the stream
};

// An output stream that keeps nothing and counts what is written to it.
class CountingOutputStream final : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }
    bool write (const void*, size_t numBytes) override
    {
        count += (juce::int64) numBytes;
        return true;
    }

private:
    juce::int64 count = 0;
};

// Passes what is written on to another stream up to a cap, and only counts beyond it: a text is
// written and measured in one pass, and one that runs past the cap costs no more memory.
class CappedOutputStream final : public juce::OutputStream
{
public:
    CappedOutputStream (juce::OutputStream& target, juce::int64 cap) : target (target), cap (cap) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }
    // False when the target refuses what it is given, and for everything after that.
    bool write (const void* data, size_t numBytes) override
    {
        if (count + (juce::int64) numBytes > cap)
            over = true;

        if (! over && ! failed)
            failed = ! target.write (data, numBytes);

        count += (juce::int64) numBytes;
        return ! failed;
    }

    // Whether more than the cap was written (the target then holds only a beginning).
    bool isOverCap() const noexcept { return over; }

    // Whether the target refused a write (it then holds only a beginning).
    bool hasFailed() const noexcept { return failed; }

private:
    juce::OutputStream& target;
    const juce::int64 cap;
    juce::int64 count = 0;
    bool over = false, failed = false;
};
