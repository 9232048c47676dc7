# JUCE 7.0.5 makes a string from UTF-8 bytes (String (CharPointer_UTF8), String::fromUTF8 without
# a size, String (StringRef)) in a block as long as what the bytes decode to, then copies the bytes
# into it as they are. Bytes that are no UTF-8 decode to fewer: a lead byte that carries no bits of
# its own (E0, C0, F0) without its continuation bytes, or a continuation byte alone (80), decodes
# as a zero, which ends the count there, and an overlong form as a shorter character. The copy
# then writes past the block. JUCE's own folder listing makes every name the system gives into a
# string that way, so one file named in Latin-1 ("\xe0 la recherche.mid") corrupted the heap
# wherever JUCE listed its folder: a file chooser, findChildFiles, deleteRecursively.
#
# juce_core is compiled here from a copy in which a string made from text of its own encoding gets
# a block as long as the bytes that are copied. Well-formed UTF-8 decodes to as many bytes as it
# has, so its strings are made as before, byte for byte; other bytes stay in the string as they
# came, so a file listed by such a name is the one on the disk. A JUCE without the fault is
# compiled as it is (cmake/TolvaneJucePatch.cmake).
# The copy is swapped in with the module's other mended files (tolvane_swap_in_juce_copies).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_core_dir "${JUCE_MODULES_DIR}/juce_core")

set(tolvane_string_from_text [=[
    template <class CharPointer>
    static CharPointerType createFromCharPointer (const CharPointer text)
    {
        if (text.getAddress() == nullptr || text.isEmpty())
            return CharPointerType (emptyString.text);

        auto bytesNeeded = sizeof (CharType) + CharPointerType::getBytesRequiredFor (text);
        auto dest = createUninitialisedBytes (bytesNeeded);
        CharPointerType (dest).writeAll (text);
        return dest;
    }
]=])
set(tolvane_string_from_text_sized [=[
    template <class CharPointer>
    static CharPointerType createFromCharPointer (const CharPointer text)
    {
        if (text.getAddress() == nullptr || text.isEmpty())
            return CharPointerType (emptyString.text);

        auto bytesNeeded = sizeof (CharType) + CharPointerType::getBytesRequiredFor (text);
        auto dest = createUninitialisedBytes (bytesNeeded);
        CharPointerType (dest).writeAll (text);
        return dest;
    }

    // Text of the string's own encoding is copied byte for byte (writeAll): its block holds every
    // byte with the terminating null, whatever the bytes decode to.
    static CharPointerType createFromCharPointer (const CharPointerType text)
    {
        if (text.getAddress() == nullptr || text.isEmpty())
            return CharPointerType (emptyString.text);

        auto dest = createUninitialisedBytes (text.sizeInBytes());
        CharPointerType (dest).writeAll (text);
        return dest;
    }
]=])

tolvane_patch_juce_file(tolvane_string_text "${tolvane_core_dir}/text/juce_String.cpp"
    "Strings from bytes that are no UTF-8 as long as their bytes"
    "${tolvane_string_from_text}" "${tolvane_string_from_text_sized}")

if(tolvane_string_text)
    tolvane_use_juce_copy(juce_core "text/juce_String.cpp" "${tolvane_string_text}")
endif()

# The framework's reading of UTF-8 (CharPointer_UTF8, inline in its header) took bytes that are no
# UTF-8 as characters of different lengths in different places: the step forwards as the bytes a
# lead byte announces, continuation bytes or not (past the terminating null after a lead byte at
# the end), the character read as the continuation bytes that do follow, the length as every
# continuation byte after, the step back over continuation bytes before the text. A continuation
# byte alone, a lead byte without its continuation bytes and an overlong zero read as a zero, the
# end of the text before its end; a continuation byte alone or an overlong form as another ASCII
# character ("x.\xaf" as "x./"). What was measured one way and copied another (a string's UTF-32
# form, a token, a path taken apart, a parent folder) read or wrote past the string's block, or
# never ended: File::getCurrentWorkingDirectory in a folder named "x.\xaf" broke the heap at
# every start.
#
# The header is compiled from a copy (tolvane_use_juce_header_copy) in which every reading takes a
# character as the same bytes: a well-formed UTF-8 sequence that no continuation byte follows, or
# else one byte alone. A byte that is no UTF-8 (a continuation byte alone; a lead byte of a
# sequence cut short, of an overlong form, of a surrogate's code point or of one past U+10FFFF, or
# with more continuation bytes after it than it announces; the bytes F5 to FF) reads as a
# character of its own, U+DC80 to U+DCFF: the low surrogate of that byte's value, which no
# well-formed UTF-8 reads as. Written as UTF-8, such a character is that byte again (and takes
# that one byte). As a character never ends before a continuation byte, a step back from one is
# one byte, whatever stands before, and a walk back over a text reads no byte before it unless
# the text begins with one to three continuation bytes (as JUCE's own step back).
# So names that differ in such bytes differ as text (compared, hashed, as files); a string made
# from another form of the text (UTF-32, UTF-16, a wide string, lower case, a character at a time
# as XML, a text field or a substring makes it) has the bytes it was made from; and no character
# is longer than its bytes, which the framework's copies that size by bytes and write by
# characters rely on. Well-formed UTF-8 reads as it always did, byte for byte, and isValidString
# answers as it always did. ASCII, most of what is compared, reads on a path of its own.
set(tolvane_utf8_path "${tolvane_core_dir}/text/juce_CharPointer_UTF8.h")
tolvane_patch_juce_file(tolvane_utf8_text "${tolvane_utf8_path}"
    "UTF-8 read the same way everywhere, each byte that is no UTF-8 a character of its own"
    [=[
    /** Returns the unicode character that this pointer is pointing to. */
    juce_wchar operator*() const noexcept
    {
        auto byte = (signed char) *data;

        if (byte >= 0)
            return (juce_wchar) (uint8) byte;

        uint32 n = (uint32) (uint8) byte;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        for (int i = 1; i <= numExtraValues; ++i)
        {
            auto nextByte = (uint32) (uint8) data[i];

            if ((nextByte & 0xc0) != 0x80)
                break;

            n <<= 6;
            n |= (nextByte & 0x3f);
        }

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF8& operator++() noexcept
    {
        jassert (*data != 0); // trying to advance past the end of the string?
        auto n = (signed char) *data++;

        if (n < 0)
        {
            uint8 bit = 0x40;

            while ((static_cast<uint8> (n) & bit) != 0 && bit > 0x8)
            {
                ++data;
                bit = static_cast<uint8> (bit >> 1);
            }
        }

        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF8 operator--() noexcept
    {
        int count = 0;

        while ((*--data & 0xc0) == 0x80 && ++count < 4)
        {}

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto byte = (signed char) *data++;

        if (byte >= 0)
            return (juce_wchar) (uint8) byte;

        uint32 n = (uint32) (uint8) byte;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        while (--numExtraValues >= 0)
        {
            auto nextByte = (uint32) (uint8) *data;

            if ((nextByte & 0xc0) != 0x80)
                break;

            ++data;
            n <<= 6;
            n |= (nextByte & 0x3f);
        }

        return (juce_wchar) n;
    }
]=] [=[
    /** Returns the unicode character that this pointer is pointing to. */
    juce_wchar operator*() const noexcept
    {
        const auto firstByte = (uint32) (uint8) *data;

        if (firstByte < 0x80)
            return (juce_wchar) firstByte;

        int numBytes = 0;
        return characterBeyondAsciiAt (data, numBytes);
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF8& operator++() noexcept
    {
        jassert (*data != 0); // trying to advance past the end of the string?
        data += bytesOfCharacterAt (data);
        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF8 operator--() noexcept
    {
        // No character ends before a continuation byte (sequenceAt): the one before such a byte
        // is the byte before it alone, and nothing before that is read.
        if (isContinuationByte (*data))
        {
            --data;
            return *this;
        }

        // Otherwise a sequence that ends here, or else the byte before alone. Only continuation
        // bytes are looked back over, up to where the lead byte of a sequence ending here would
        // stand: the bytes JUCE's own step back looks at, at most. Text that begins with one to
        // three continuation bytes and then a byte that is none cannot tell where its first
        // character begins without the byte before it, in any reading ("\xf1\x80\x80\x80" is
        // one character); a string's block has a zero before its text.
        int back = 1;

        while (back < 4 && isContinuationByte (data[-back]))
            ++back;

        data -= (back > 1 && sequenceAt (data - back) == back) ? back : 1;
        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        const auto firstByte = (uint32) (uint8) *data;

        if (firstByte < 0x80)
        {
            ++data;
            return (juce_wchar) firstByte;
        }

        int numBytes = 0;
        const auto c = characterBeyondAsciiAt (data, numBytes);
        data += numBytes;
        return c;
    }
]=]
    [=[
    /** Returns the number of characters in this string. */
    size_t length() const noexcept
    {
        auto* d = data;
        size_t count = 0;

        for (;;)
        {
            auto n = (uint32) (uint8) *d++;

            if ((n & 0x80) != 0)
            {
                while ((*d & 0xc0) == 0x80)
                    ++d;
            }
            else if (n == 0)
                break;

            ++count;
        }

        return count;
    }
]=] [=[
    /** Returns the number of characters in this string. */
    size_t length() const noexcept
    {
        size_t count = 0;

        for (auto* d = data; *d != 0; d += bytesOfCharacterAt (d))
            ++count;

        return count;
    }
]=]
    [=[
    static size_t getBytesRequiredFor (const juce_wchar charToWrite) noexcept
    {
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
        {
]=] [=[
    static size_t getBytesRequiredFor (const juce_wchar charToWrite) noexcept
    {
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (c >= 0x80 && ! standsForAByte (c))
        {
]=]
    [=[
    /** Returns the number of bytes that would be needed to represent the given
        string in this encoding format.
        The value returned does NOT include the terminating null character.
    */
    template <class CharPointer>
    static size_t getBytesRequiredFor (CharPointer text) noexcept
    {
        size_t count = 0;

        while (auto n = text.getAndAdvance())
            count += getBytesRequiredFor (n);

        return count;
    }
]=] [=[
    /** Returns the number of bytes that would be needed to represent the given
        string in this encoding format.
        The value returned does NOT include the terminating null character.
    */
    template <class CharPointer>
    static size_t getBytesRequiredFor (CharPointer text) noexcept
    {
        size_t count = 0;

        while (auto n = text.getAndAdvance())
            count += getBytesRequiredFor (n);

        return count;
    }

    /** Returns the number of bytes of text in this encoding: its bytes as they are, which is what
        is copied of it (writeAll), and never less than what it reads as needs written again.
        The value returned does NOT include the terminating null character.
    */
    static size_t getBytesRequiredFor (const CharPointer_UTF8 text) noexcept
    {
        return strlen (text.data);
    }
]=]
    [=[
    void write (const juce_wchar charToWrite) noexcept
    {
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
        {
]=] [=[
    void write (const juce_wchar charToWrite) noexcept
    {
        auto c = (uint32) charToWrite;

        if (standsForAByte (c))
        {
            *data++ = (CharType) (uint8) c;
        }
        else if (c >= 0x80)
        {
]=]
    [=[
                    if (bit == 8 && (numExtraValues > maxBytesToRead
                                       || *CharPointer_UTF8 (dataToTest - 1) > 0x10ffff))
                        return false;
]=] [=[
                    if (bit == 8 && (numExtraValues > maxBytesToRead
                                       || asTheFrameworkReadsAt (dataToTest - 1) > 0x10ffff))
                        return false;
]=]
    [=[
private:
    CharType* data;
};
]=] [=[
private:
    CharType* data;

    // A byte that is no UTF-8 reads as U+DC00 plus its value.
    static constexpr uint32 byteCharacters = 0xdc00;

    // Whether a character stands for a byte that is no UTF-8, and is written as that byte.
    static bool standsForAByte (uint32 c) noexcept
    {
        return c - (byteCharacters + 0x80) < 0x80;
    }

    static bool isContinuationByte (CharType byte) noexcept
    {
        return (((uint32) (uint8) byte) & 0xc0) == 0x80;
    }

    // The number of bytes of the character of more than one byte at p, or 0 where none starts:
    // a well-formed sequence that no continuation byte follows. An overlong form, a surrogate's
    // code point, one past U+10FFFF, a sequence cut short and one with a continuation byte more
    // after it are none (well-formed UTF-8 has no such byte), so that a step back from a
    // continuation byte needs no byte before it. Nothing past the first byte that is no
    // continuation byte is read (the terminating null is none).
    static int sequenceAt (const CharType* p) noexcept
    {
        const auto lead = (uint32) (uint8) p[0];

        if (lead < 0xc2 || lead > 0xf4 || ! isContinuationByte (p[1]))
            return 0;

        if (lead < 0xe0)
            return isContinuationByte (p[2]) ? 0 : 2;

        // After E0, ED, F0 and F4 the second byte has a narrower range.
        const auto second = (uint32) (uint8) p[1];
        const uint32 lowest = lead == 0xe0 ? 0xa0 : (lead == 0xf0 ? 0x90 : 0x80);
        const uint32 highest = lead == 0xed ? 0x9f : (lead == 0xf4 ? 0x8f : 0xbf);

        if (second < lowest || second > highest || ! isContinuationByte (p[2]))
            return 0;

        if (lead < 0xf0)
            return isContinuationByte (p[3]) ? 0 : 3;

        return isContinuationByte (p[3]) && ! isContinuationByte (p[4]) ? 4 : 0;
    }

    // The bytes of the character at p: a sequence (sequenceAt), or one byte.
    static int bytesOfCharacterAt (const CharType* p) noexcept
    {
        if (((uint32) (uint8) *p) < 0x80)
            return 1;

        const auto numBytes = sequenceAt (p);
        return numBytes > 0 ? numBytes : 1;
    }

    // The character at p, whose first byte is no ASCII, and its bytes (bytesOfCharacterAt): the
    // code point of a well-formed sequence, or the character that stands for a byte that is no
    // UTF-8. Apart from the readings, so that they stay short enough to be compiled in where
    // text is compared, as they always were.
   #if JUCE_MSVC
    __declspec (noinline)
   #else
    __attribute__ ((noinline))
   #endif
    static juce_wchar characterBeyondAsciiAt (const CharType* p, int& numBytes) noexcept
    {
        const auto firstByte = (uint32) (uint8) *p;
        numBytes = sequenceAt (p);

        if (numBytes == 0)
        {
            numBytes = 1;
            return (juce_wchar) (byteCharacters + firstByte);
        }

        auto n = firstByte & (0x7fu >> numBytes);

        for (int i = 1; i < numBytes; ++i)
            n = (n << 6) | (((uint32) (uint8) p[i]) & 0x3f);

        return (juce_wchar) n;
    }

    // The code point at a lead byte as the framework always read it: the bits its announcement
    // leaves, then those of each continuation byte that follows, as many as it announces. Only
    // isValidString reads so, to answer as it always did.
    static uint32 asTheFrameworkReadsAt (const CharType* p) noexcept
    {
        auto n = (uint32) (uint8) *p;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        for (int i = 1; i <= numExtraValues && isContinuationByte (p[i]); ++i)
            n = (n << 6) | (((uint32) (uint8) p[i]) & 0x3f);

        return n;
    }
};
]=])

if(tolvane_utf8_text)
    tolvane_use_juce_header_copy(juce_core "text/juce_CharPointer_UTF8.h" "${tolvane_utf8_text}")
endif()

# The framework's reading of UTF-16 took a low surrogate for the first half of a pair: two of them
# in a row, as a string that holds two bytes that are no UTF-8 gives its UTF-16 form, read as one
# character of neither (and a high surrogate with any unit from U+DC00 up as a pair). Its step
# back and its length went by other rules again. Only a high surrogate followed by a low one is a
# pair here; every other unit is a character of its own, in every reading.
set(tolvane_utf16_path "${tolvane_core_dir}/text/juce_CharPointer_UTF16.h")
tolvane_patch_juce_file(tolvane_utf16_text "${tolvane_utf16_path}"
    "UTF-16 pairs only a high surrogate with a low one"
    [=[
    juce_wchar operator*() const noexcept
    {
        auto n = (uint32) (uint16) *data;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) data[1]) >= 0xdc00)
            n = 0x10000 + (((n - 0xd800) << 10) | (((uint32) (uint16) data[1]) - 0xdc00));

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF16 operator++() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) *data) >= 0xdc00)
            ++data;

        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF16 operator--() noexcept
    {
        auto n = (uint32) (uint16) (*--data);

        if (n >= 0xdc00 && n <= 0xdfff)
            --data;

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) *data) >= 0xdc00)
            n = 0x10000 + ((((n - 0xd800) << 10) | (((uint32) (uint16) *data++) - 0xdc00)));

        return (juce_wchar) n;
    }
]=] [=[
    juce_wchar operator*() const noexcept
    {
        auto n = (uint32) (uint16) *data;

        if (isHighSurrogate (n) && isLowSurrogate (data[1]))
            n = 0x10000 + (((n - 0xd800) << 10) | (((uint32) (uint16) data[1]) - 0xdc00));

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF16 operator++() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (isHighSurrogate (n) && isLowSurrogate (*data))
            ++data;

        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF16 operator--() noexcept
    {
        // The unit before a low surrogate is looked at only to tell whether the two are a pair.
        auto n = (uint32) (uint16) (*--data);

        if (isLowSurrogate (n) && isHighSurrogate (data[-1]))
            --data;

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (isHighSurrogate (n) && isLowSurrogate (*data))
            n = 0x10000 + ((((n - 0xd800) << 10) | (((uint32) (uint16) *data++) - 0xdc00)));

        return (juce_wchar) n;
    }
]=]
    [=[
    size_t length() const noexcept
    {
        auto* d = data;
        size_t count = 0;

        for (;;)
        {
            auto n = (uint32) (uint16) *d++;

            if (n >= 0xd800 && n <= 0xdfff)
            {
                if (*d++ == 0)
                    break;
            }
            else if (n == 0)
                break;

            ++count;
        }

        return count;
    }
]=] [=[
    size_t length() const noexcept
    {
        size_t count = 0;

        for (auto p = *this; ! p.isEmpty(); ++p)
            ++count;

        return count;
    }
]=]
    [=[
private:
    CharType* data;
]=] [=[
private:
    CharType* data;

    static bool isHighSurrogate (uint32 unit) noexcept    { return unit - 0xd800 < 0x400; }
    static bool isLowSurrogate (uint32 unit) noexcept     { return unit - 0xdc00 < 0x400; }
    static bool isLowSurrogate (CharType unit) noexcept   { return isLowSurrogate ((uint32) (uint16) unit); }
    static bool isHighSurrogate (CharType unit) noexcept  { return isHighSurrogate ((uint32) (uint16) unit); }
]=])

if(tolvane_utf16_text)
    tolvane_use_juce_header_copy(juce_core "text/juce_CharPointer_UTF16.h" "${tolvane_utf16_text}")
endif()
