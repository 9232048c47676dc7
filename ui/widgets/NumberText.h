#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The leading number of a typed text, after optional white space and sign: "12abc" reads 12.
// Text without a number, or a number beyond the type's range ("4294967297" as an int, "1e999"),
// reads as nothing, so a field refuses it instead of taking 0 or a wrapped value.
std::optional<int> readLeadingInt (const juce::String& text);
std::optional<double> readLeadingDouble (const juce::String& text);
