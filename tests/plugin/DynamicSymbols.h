/*
 * Reads a library file whole into memory and, if it is a 64-bit ELF file whose section header
 * table lies within it, walks every dynamic symbol table with its linked string table. Each symbol
 * becomes one entry, in table order, with its name, whether it has a section, and its binding. An
 * unreadable, short or non-ELF file gives an empty list.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <elf.h>

#include <cstring>
#include <vector>

// The dynamic symbols of a 64-bit ELF library, as the loader sees them: their names, whether
// the library defines them or needs them from elsewhere, and their binding.
struct DynamicSymbol
{
    juce::String name;
    bool defined = false;
    unsigned char binding = STB_GLOBAL;
};

inline std::vector<DynamicSymbol> readDynamicSymbols (const juce::File& library)
{
    juce::MemoryBlock bytes;
    std::vector<DynamicSymbol> symbols;

    if (! library.loadFileAsData (bytes) || bytes.getSize() < sizeof (Elf64_Ehdr))
        return symbols;

    const auto* base = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    Elf64_Ehdr header;
    std::memcpy (&header, base, sizeof (header));

    // The magic, the 64-bit class and a section header table that fits in the file are all needed
    // before any header is copied out.
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shoff + (size_t) header.e_shnum * sizeof (Elf64_Shdr) > size)
        return symbols;

    auto section = [&] (size_t index)
    {
        Elf64_Shdr s;
        // Copied out instead of cast, so the file's bytes need no alignment.
        std::memcpy (&s, base + header.e_shoff + index * sizeof (Elf64_Shdr), sizeof (s));
        return s;
    };

    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto table = section (i);

        if (table.sh_type != SHT_DYNSYM || table.sh_link >= header.e_shnum)
            continue;

        const auto names = section (table.sh_link);

        // A table or its names running past the file stops the scan; symbols already read are
        // kept.
        if (table.sh_offset + table.sh_size > size || names.sh_offset + names.sh_size > size)
            break;

        for (size_t offset = 0; offset + sizeof (Elf64_Sym) <= table.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, base + table.sh_offset + offset, sizeof (symbol));

            // A name offset outside the string table skips that symbol.
            if (symbol.st_name >= names.sh_size)
                continue;

            const auto* name = base + names.sh_offset + symbol.st_name;
            // strnlen stops at the string table's end, so an unterminated last name is cut there;
            // SHN_UNDEF marks a symbol needed from elsewhere.
            symbols.push_back ({ juce::String::fromUTF8 (name, (int) strnlen (name, names.sh_size - symbol.st_name)),
                                 symbol.st_shndx != SHN_UNDEF, (unsigned char) ELF64_ST_BIND (symbol.st_info) });
        }
    }

    return symbols;
}
