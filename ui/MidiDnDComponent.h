#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TrevantDocument;

// The upper bar's MIDI drag area: a press writes the current music (the current pattern, or
// the song in song mode) as "file.mid", a drag offers that file to other programs.
class MidiDnDComponent : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    explicit MidiDnDComponent (TrevantDocument* document);
    ~MidiDnDComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

    // The file the last press wrote; empty when it could not be written.
    const juce::String& getExportedPath() const noexcept { return exportedPath; }

    // The address a drag offers for a file: "file://" and the path, escaped, so that a path
    // with blanks or other special characters reaches the other program intact.
    static juce::String dragAddressFor (const juce::File& file);

    // Starts the system's file drag; tests replace it.
    std::function<bool (const juce::StringArray& addresses, juce::Component* source)> startExternalDrag;

private:
    TrevantDocument* document = nullptr;
    juce::String exportedPath;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDnDComponent)
};
