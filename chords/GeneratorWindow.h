#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;
class DefaultTimingGenerator;
class GeneratorComponent;

// The "Arpeggiator" window inside the main window, showing the arpeggiator generator's
// editor. Closing hides it; the main component deletes it.
class GeneratorWindow : public juce::DocumentWindow
{
public:
    GeneratorWindow (TrevantDocument& document, DefaultTimingGenerator* generator);
    ~GeneratorWindow() override;

    void closeButtonPressed() override;

    GeneratorComponent& getGeneratorComponent() const;

    DefaultTimingGenerator* const generator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorWindow)
};
