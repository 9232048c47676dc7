#pragma once

#include "ui/widgets/MouseEnterExitCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A combo box reporting the mouse entering and leaving it. As a tool bar's list, a click (and a
// pick from the list) leaves the keys where they are: the arrow keys then still reach the part
// that had them, instead of turning the list. Tab can still bring them here.
class ComboBoxEx : public juce::ComboBox, public MouseEnterExitCallback
{
public:
    explicit ComboBoxEx (const juce::String& componentName = {}) : juce::ComboBox (componentName)
    {
        leaveKeysOnClick (*this);
    }

    // A click anywhere on a box leaves the keys where they are: on its arrow, and on the label
    // showing its text, which would hand the click's focus on to the box. The box makes that
    // label anew when its look changes (lookAndFeelChanged).
    static void leaveKeysOnClick (juce::ComboBox& box)
    {
        box.setMouseClickGrabsKeyboardFocus (false);
        for (auto* child : box.getChildren())
            child->setMouseClickGrabsKeyboardFocus (false);
    }

    void lookAndFeelChanged() override
    {
        juce::ComboBox::lookAndFeelChanged();
        leaveKeysOnClick (*this);
    }

    void mouseEnter (const juce::MouseEvent& e) override
    {
        juce::ComboBox::mouseEnter (e);
        reportMouseEnterExit (true);
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        juce::ComboBox::mouseExit (e);
        reportMouseEnterExit (false);
    }
};

// A combo box whose items carry values. Items are added on demand by setValue and by typed
// entries (when the box is editable), never removed; item identifiers count up from 1. A value
// chosen or typed is reported through onValueChange; a typed text the conversion refuses is
// dropped and the box shows its value again.
template <typename ValueType>
class ComboBoxWithValue : public ComboBoxEx, private juce::ComboBox::Listener
{
public:
    struct ValueItem
    {
        int itemId;
        juce::String text;
        ValueType value;
    };

    explicit ComboBoxWithValue (const juce::String& componentName = {}) : ComboBoxEx (componentName)
    {
        addListener (this);
    }

    ~ComboBoxWithValue() override { removeListener (this); }

    std::vector<ValueItem> items;
    int lastItemId = 0;
    std::function<void (ValueType)> onValueChange;
    // Typed text to value; false refuses.
    std::function<bool (const juce::String&, ValueType&)> textToValue;
    // Value to item text; false refuses.
    std::function<bool (const ValueType&, juce::String&)> valueToText;

    // Selects the item of the value (without notification) when select, adding the item first
    // when there is none and valueToText takes the value. True when an item was added.
    bool setValue (const ValueType& value, bool select)
    {
        if (auto* item = findItem (value))
        {
            if (select)
                selectItem (item->itemId);
            return false;
        }

        juce::String text;
        if (! valueToText || ! valueToText (value, text))
            return false;

        const int itemId = ++lastItemId;
        items.push_back ({ itemId, text, value });

        if (text.isNotEmpty())
            addItem (text, itemId);

        if (select)
            selectItem (itemId);

        return true;
    }

    // The selected item's value; false when the box shows no item.
    bool getSelectedValue (ValueType& value) const
    {
        for (const auto& item : items)
            if (item.itemId == getSelectedId())
            {
                value = item.value;
                return true;
            }
        return false;
    }

private:
    const ValueItem* findItem (const ValueType& value) const
    {
        for (const auto& item : items)
            if (item.value == value)
                return &item;
        return nullptr;
    }

    void selectItem (int itemId)
    {
        shownItemId = itemId;
        setSelectedId (itemId, juce::dontSendNotification);
    }

    void comboBoxChanged (juce::ComboBox*) override
    {
        const int selected = getSelectedId();

        for (const auto& item : items)
        {
            if (item.itemId == selected)
            {
                shownItemId = selected;
                const auto value = item.value;
                if (onValueChange)
                    onValueChange (value);
                return;
            }
        }

        ValueType value {};
        if (textToValue && textToValue (getText(), value))
        {
            setValue (value, true);
            if (onValueChange)
                onValueChange (value);
            return;
        }

        // Refused: show the value the box holds again, not the text it did not take.
        if (shownItemId != 0)
            setSelectedId (shownItemId, juce::dontSendNotification);
        else
            setText ({}, juce::dontSendNotification);
    }

    int shownItemId = 0;   // the item the box last showed as its value
};

// A combo box of int values in [minimum, maximum], shown as prefix + value + suffix. Typed text
// has every occurrence of the prefix removed and is read by its leading integer.
class IntegerValueComboBox : public ComboBoxWithValue<int>
{
public:
    IntegerValueComboBox (int minimum, int maximum, const juce::String& prefix, const juce::String& suffix);
};
