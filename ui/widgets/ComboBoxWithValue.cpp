/*
 * Supplies the two conversions of an integer combo box: a value inside [minimum, maximum] becomes
 * prefix + digits + suffix, and typed text is read back as an integer and refused when outside
 * that range.
 */
#include "ui/widgets/ComboBoxWithValue.h"

#include "ui/widgets/NumberText.h"

IntegerValueComboBox::IntegerValueComboBox (int minimum, int maximum, const juce::String& prefix,
                                            const juce::String& suffix)
{
    valueToText = [=] (const int& value, juce::String& text)
    {
        if (value < minimum || value > maximum)
            return false;
        text = prefix + juce::String (value) + suffix;
        return true;
    };

    textToValue = [=] (const juce::String& text, int& value)
    {
        // With prefix "x" and the text "x12 ms", the prefix is removed and the leading integer 12
        // is read; the suffix needs no removal.
        const auto number = readLeadingInt (prefix.isEmpty() ? text : text.replace (prefix, {}));
        if (! number)
            return false;
        value = *number;
        return value >= minimum && value <= maximum;
    };
}
