#pragma once

#include <cstdint>

// An ordered set of MIDI note numbers 0..127 held in two words: filling and reading it never
// allocates, so a schedule pass on the engine thread can use it freely. Numbers outside 0..127
// are never members.
class NoteNumberSet
{
public:
    NoteNumberSet() = default;

    void clear() noexcept { bits[0] = bits[1] = 0; }

    // False when the number is outside 0..127.
    bool insert (int note) noexcept
    {
        if (! isNoteNumber (note))
            return false;

        bits[note >> 6] |= bit (note);
        return true;
    }

    void erase (int note) noexcept
    {
        if (isNoteNumber (note))
            bits[note >> 6] &= ~bit (note);
    }

    bool contains (int note) const noexcept
    {
        return isNoteNumber (note) && (bits[note >> 6] & bit (note)) != 0;
    }

    int size() const noexcept { return popCount (bits[0]) + popCount (bits[1]); }
    bool isEmpty() const noexcept { return (bits[0] | bits[1]) == 0; }

    // Position of the note in ascending order, from 0; size() for a number that is not a member.
    int indexOf (int note) const noexcept
    {
        if (! contains (note))
            return size();

        const auto below = bit (note) - 1;
        return note < 64 ? popCount (bits[0] & below)
                         : popCount (bits[0]) + popCount (bits[1] & below);
    }

    // The lowest member, or -1 when empty.
    int getLowest() const noexcept
    {
        if (bits[0] != 0) return countTrailingZeros (bits[0]);
        if (bits[1] != 0) return 64 + countTrailingZeros (bits[1]);
        return -1;
    }

    // The lowest member above the given number, or -1 when none.
    int getNextAbove (int note) const noexcept
    {
        const int from = note < 0 ? 0 : note + 1;

        if (from < 64)
        {
            const auto rest = bits[0] & (~uint64_t (0) << from);
            if (rest != 0) return countTrailingZeros (rest);
        }

        if (from < 128)
        {
            const auto rest = from <= 64 ? bits[1] : bits[1] & (~uint64_t (0) << (from - 64));
            if (rest != 0) return 64 + countTrailingZeros (rest);
        }

        return -1;
    }

    bool operator== (const NoteNumberSet& other) const noexcept { return bits[0] == other.bits[0] && bits[1] == other.bits[1]; }
    bool operator!= (const NoteNumberSet& other) const noexcept { return ! operator== (other); }

    // Ascending iteration: for (int note : set).
    class Iterator
    {
    public:
        Iterator (const NoteNumberSet& s, int n) noexcept : set (&s), note (n) {}
        int operator*() const noexcept { return note; }
        Iterator& operator++() noexcept { note = set->getNextAbove (note); return *this; }
        bool operator!= (const Iterator& other) const noexcept { return note != other.note; }
        bool operator== (const Iterator& other) const noexcept { return note == other.note; }

    private:
        const NoteNumberSet* set;
        int note;
    };

    Iterator begin() const noexcept { return { *this, getLowest() }; }
    Iterator end() const noexcept { return { *this, -1 }; }

private:
    static bool isNoteNumber (int note) noexcept { return note >= 0 && note < 128; }
    static uint64_t bit (int note) noexcept { return uint64_t (1) << (note & 63); }
    static int popCount (uint64_t v) noexcept { return __builtin_popcountll (v); }
    static int countTrailingZeros (uint64_t v) noexcept { return __builtin_ctzll (v); }

    uint64_t bits[2] = { 0, 0 };
};
