#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class Pattern;

// A tile's name, edited in place. The edit ends with Return, Escape or a click elsewhere, not when
// the window loses the keyboard for a while (another program's window, the window manager's
// activation after a menu): the editor is still there, with what was typed, when it comes back.
class PatternNameLabel : public juce::Label
{
protected:
    void textEditorFocusLost (juce::TextEditor& editor) override;
};

// One pattern's tile in the pattern strip. A click makes its pattern current; every press also
// starts a drag of the pattern's uuid, which the song strip takes; Ctrl-dragging moves the
// pattern along the list, one place per 80 px, as one undo step; the right button's menu
// removes, duplicates and renames; a double click renames.
class PatternThumbnail : public juce::Component,
                         public DocInfoUpdateListener
{
public:
    static constexpr int slotWidth = 80;
    static constexpr juce::uint32 accentColour = 0xff6556d0;

    PatternThumbnail (TrevantDocument& document, std::shared_ptr<Pattern> pattern);
    ~PatternThumbnail() override;

    const std::shared_ptr<Pattern>& getPattern() const noexcept { return pattern; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void docInfoUpdated (int flags) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // "Remove", "Duplicate" and "Rename".
    juce::PopupMenu createContextMenu();

    // Removes the pattern and its instances in the song as one undo step; nothing while it is
    // the only pattern.
    void removePattern();
    // A copy right after it, current, as one undo step.
    void duplicatePattern();
    // Opens the name's editor; an empty name is refused. No undo step.
    void renamePattern();

private:
    void nameChanged();

    TrevantDocument& document;
    PatternNameLabel nameLabel;
    int dragIndex = 0;   // the pattern's index at the press; -1 after a drag
    bool dragStarted = false;   // the drag to the song, from the first move after the press
    std::shared_ptr<Pattern> pattern;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternThumbnail)
};
