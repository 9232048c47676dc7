#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The Information dialog's content: the song's memo, saved with the song.
class InfoView : public juce::Component
{
public:
    static constexpr int defaultSize = 400;

    explicit InfoView (TrevantDocument& document);

    void resized() override;

    // Every change of the text: the memo takes it and the song is marked changed.
    void memoChanged();

    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    TrevantDocument& document;
    juce::Label label { "Memo", "Memo : " };
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoView)
};
