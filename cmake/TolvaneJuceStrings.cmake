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
# character as the same bytes: a lead byte with the continuation bytes that follow it, as many as
# it announces, or any other byte alone. A character whose bytes are no UTF-8 (those above, and a
# surrogate's or a code point past U+10FFFF, which UTF-16 could not hold) reads as ASCII's
# substitute character: never a zero, a separator, or a character longer than its bytes, which
# the framework's copies that size by bytes and write by characters rely on. The UTF-8 bytes of
# UTF-8 text are its bytes. Well-formed UTF-8 reads as it always did, byte for byte, and
# isValidString answers as it always did.
set(tolvane_utf8_path "${tolvane_core_dir}/text/juce_CharPointer_UTF8.h")
tolvane_patch_juce_file(tolvane_utf8_text "${tolvane_utf8_path}"
    "UTF-8 read the same way everywhere, bytes that are no UTF-8 included"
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
        int numBytes = 0;
        return characterAt (data, numBytes);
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
        // The character before ends here: a lead byte with the continuation bytes after it up to
        // here, when it takes them all, or else the byte before alone. The bytes looked at are
        // those the framework always looked at: back to the first that is no continuation byte,
        // four at most.
        int back = 1;

        while (back < 4 && (((uint32) (uint8) data[-back]) & 0xc0) == 0x80)
            ++back;

        data -= (back > 1 && bytesOfCharacterAt (data - back) == back) ? back : 1;
        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        int numBytes = 0;
        const auto c = characterAt (data, numBytes);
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
                    if (bit == 8 && (numExtraValues > maxBytesToRead
                                       || *CharPointer_UTF8 (dataToTest - 1) > 0x10ffff))
                        return false;
]=] [=[
                    if (bit == 8 && (numExtraValues > maxBytesToRead
                                       || bitsOfCharacterAt (dataToTest - 1, bytesOfCharacterAt (dataToTest - 1)) > 0x10ffff))
                        return false;
]=]
    [=[
private:
    CharType* data;
};
]=] [=[
private:
    CharType* data;

    // What stands for bytes that are no UTF-8: ASCII's substitute character, never the end of
    // the text, no character a path or a list is split at, and one byte, as the shortest bytes it
    // stands for: nothing read from such text and written again is longer than the text was.
    static constexpr juce_wchar notUtf8 = 0x1a;

    // How many continuation bytes a lead byte announces, as the framework reads it (up to three);
    // none for any other byte.
    static int continuationBytesAnnounced (uint32 firstByte) noexcept
    {
        if ((firstByte & 0xc0) != 0xc0)
            return 0;

        return (firstByte & 0x20) == 0 ? 1 : ((firstByte & 0x10) == 0 ? 2 : 3);
    }

    // The bytes of the character at p: a lead byte with the continuation bytes that follow it, as
    // many as it announces or up to the first byte that is none (the terminating null is none);
    // any other byte alone.
    static int bytesOfCharacterAt (const CharType* p) noexcept
    {
        const auto announced = continuationBytesAnnounced ((uint32) (uint8) *p);
        int numBytes = 1;

        while (numBytes <= announced && (((uint32) (uint8) p[numBytes]) & 0xc0) == 0x80)
            ++numBytes;

        return numBytes;
    }

    // The bits of the character at p, of its numBytes bytes, as the framework always put them
    // together: those of the lead byte that its announcement leaves, then each continuation byte's.
    static uint32 bitsOfCharacterAt (const CharType* p, int numBytes) noexcept
    {
        const auto firstByte = (uint32) (uint8) *p;
        auto n = firstByte & (0x7fu >> continuationBytesAnnounced (firstByte));

        for (int i = 1; i < numBytes; ++i)
            n = (n << 6) | (((uint32) (uint8) p[i]) & 0x3f);

        return n;
    }

    // The character at p and its bytes (bytesOfCharacterAt). Bytes that are no UTF-8 (a
    // continuation byte alone, a sequence cut short, an overlong form, a surrogate's code point,
    // a code point past U+10FFFF) read as notUtf8; UTF-8 as the framework always read it.
    static juce_wchar characterAt (const CharType* p, int& numBytes) noexcept
    {
        const auto firstByte = (uint32) (uint8) *p;

        if (firstByte < 0x80)
        {
            numBytes = 1;
            return (juce_wchar) firstByte;
        }

        numBytes = bytesOfCharacterAt (p);
        const auto announced = continuationBytesAnnounced (firstByte);

        if (announced == 0 || numBytes != announced + 1)
            return notUtf8;

        const auto n = bitsOfCharacterAt (p, numBytes);
        const uint32 shortestOf[] = { 0, 0x80, 0x800, 0x10000 };

        if (n < shortestOf[announced] || (n >= 0xd800 && n <= 0xdfff) || n > 0x10ffff)
            return notUtf8;

        return (juce_wchar) n;
    }
};
]=])

if(tolvane_utf8_text)
    tolvane_use_juce_header_copy(juce_core "text/juce_CharPointer_UTF8.h" "${tolvane_utf8_text}")
endif()
