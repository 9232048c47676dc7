#pragma once

#include <chrono>
#include <cstdint>

// The framework's natural comparisons of names (juce::String::compareNatural), which its file
// listing sorts by, as its other parts make them: counted, and one of them held on request. Only
// in the programs linked with tolvane_name_comparisons, whose linker sends those calls through
// here.
namespace NameComparisons
{
    // How many were made so far, by every thread.
    std::int64_t count() noexcept;

    // Holds the first thread other than the message thread that compares names while the hold
    // is alive, inside that comparison, until the hold ends or the deadline passes.
    class ScopedHold
    {
    public:
        explicit ScopedHold (std::chrono::milliseconds deadline);
        ~ScopedHold();

        // Whether a thread is held (or was, and went on at the deadline).
        bool isHeld() const noexcept;

        // Whether the held thread went on because the deadline passed, not because the hold ended.
        bool deadlinePassed() const noexcept;

        ScopedHold (const ScopedHold&) = delete;
        ScopedHold& operator= (const ScopedHold&) = delete;
    };
}
