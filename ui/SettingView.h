#pragma once

#include "ui/widgets/NumberFields.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceManager;
class TrevantDocument;

// The page "General": the centre note and the velocity new notes get. Values go into the
// document at once (and into the settings file when the program ends); no undo step.
class GeneralSetting : public juce::Component
{
public:
    explicit GeneralSetting (TrevantDocument* document);

    void resized() override;

    juce::Label centreLabel { "Default Centre Note", "Default centre note : " };
    TextEditorForNoteNoWithUpDownButton centreField { 60 };
    juce::Label velocityLabel { "Default Velocity", "Default velocity : " };
    TextEditorWithMinMaxIntWithUpDownButton velocityField { 0, 127, 90, {}, {} };

private:
    TrevantDocument* document = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSetting)
};

// The settings dialog's content: the page "General" and, in the standalone program, the page
// "MIDI Input". The device manager is null in the plug-in.
class SettingView : public juce::Component
{
public:
    SettingView (DeviceManager* deviceManager, TrevantDocument* document);
    ~SettingView() override;

    void resized() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }

private:
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingView)
};
