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
