#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The Information dialog's content: the song's memo, saved with the song.
class InfoView : public juce::Component,
                 private juce::FocusChangeListener
{
public:
    static constexpr int defaultSize = 400;

    explicit InfoView (TrevantDocument& document);
    ~InfoView() override;

    void resized() override;

    // Every change of the text: the memo takes it and the song is marked changed.
    void memoChanged();

    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    // The dialog's window wants the keyboard itself and takes it when it opens and whenever the
    // system gives it the focus: with a window manager a moment after opening, and in any case
    // when the X server's report of the focus the window took comes in, which can be after the
    // memo had the keys. The memo takes them from the window each time.
    void globalFocusChanged (juce::Component* focused) override;

    TrevantDocument& document;
    juce::Label label { "Memo", "Memo : " };
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoView)
};
