/*
 * Editor for ready-made guitar fingerings: the root and suffix buttons choose a set of fingerings
 * from the shared database, and a five-cell position strip chooses one fingering from that set.
 * Each choice calls updatePositionButtons where needed, reloads the chord from the database and
 * sounds it. A root change can switch the suffix when the new root lacks the selected one. resized
 * hides the suffix buttons that the current root does not have, so root changes re-run the layout.
 */
#include "chords/input/GuitarChordView.h"

#include "chords/GuitarChordDatabase.h"
#include "core/Globals.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/TextButtons.h"

namespace
{
    enum GuitarRadioGroups { guitarRootGroup = 1, guitarSuffixGroup = 2 };
    // A 30-pixel label row plus 22 pixels for the position strip.
    constexpr int positionBlockHeight = 52;
}

GuitarChordView::GuitarChordView (TrevantDocument& d)
    : ChordView (d),
      database (GuitarChordDatabase::getInstance()),
      positionButtons (std::make_unique<ContiguousTextRadioButton> (maxPositions, std::vector<juce::String> { "1", "2", "3", "4", "5" }, 0.0f))
{
    addLabel (*this, rootLabel, "Root");
    addLabel (*this, chordTypeLabel, "Chord Type");
    addLabel (*this, positionLabel, "Position");

    for (int i = 0; i < chordRootNames.size(); ++i)
        addChordButton (rootButtons, chordRootNames[i], guitarRootGroup, true, [this, i] { rootPressed (i); });

    const auto& suffixes = database.getSuffixes();
    for (int i = 0; i < suffixes.size(); ++i)
        addChordButton (suffixButtons, suffixes[i], guitarSuffixGroup, true, [this, i] { suffixPressed (i); });

    positionButtons->onPress = [this] (int column, int) { positionPressed (column); };
    positionButtons->onRelease = [this] (int, int) { releaseAudition(); };
    positionButtons->setWantsKeyboardFocus (false);
    addAndMakeVisible (*positionButtons);

    // The chord is loaded from the defaults (root C, suffix M, position 0) before the buttons are
    // lit to match them.
    takeSelectedFingering();

    for (auto* button : rootButtons)
        button->setToggleState (button->getButtonText() == selectedRoot, juce::dontSendNotification);
    for (auto* button : suffixButtons)
        button->setToggleState (button->getButtonText() == selectedSuffix, juce::dontSendNotification);

    // Reason 1 skips the suffix fallback and only clamps the position and enables the cells of
    // existing fingerings.
    updatePositionButtons (1);
    positionButtons->selectCell (selectedPosition, 0);

    setSize (300, getPreferredHeight());
}

GuitarChordView::~GuitarChordView() = default;

TextButtonWithMouseState* GuitarChordView::findSuffixButton (const juce::String& suffix)
{
    for (auto* button : suffixButtons)
        if (button->getButtonText() == suffix)
            return button;

    return nullptr;
}

void GuitarChordView::takeSelectedFingering()
{
    chord = database.getChord (selectedRoot, selectedSuffix, selectedPosition);
}

void GuitarChordView::rootPressed (int index)
{
    selectedRoot = chordRootNames[index];
    // The suffix fallback and position clamp run before the fingering is read, so the database is
    // asked for a root, suffix and position that exist.
    updatePositionButtons (0);
    takeSelectedFingering();
    auditionChord();
    // The set of shown suffix buttons depends on the root, so the layout is redone.
    resized();
}

void GuitarChordView::suffixPressed (int index)
{
    selectedSuffix = suffixButtons[index]->getButtonText();
    updatePositionButtons (1);
    takeSelectedFingering();
    auditionChord();
    resized();
}

void GuitarChordView::positionPressed (int cell)
{
    selectedPosition = cell;
    takeSelectedFingering();
    auditionChord();
}

void GuitarChordView::updatePositionButtons (int reason)
{
    if (reason == 0 && ! database.hasSuffix (selectedRoot, selectedSuffix))
    {
        // Every root has "M", the first suffix; a root without it falls back to its first one.
        auto* fallback = findSuffixButton ("M");

        // The fallback is "M" when both the button and the root have it; otherwise it is the first
        // suffix button, in button order, that the root has. If none matches, selectedSuffix is
        // left unchanged.
        if (fallback == nullptr || ! database.hasSuffix (selectedRoot, "M"))
            for (auto* button : suffixButtons)
                if (database.hasSuffix (selectedRoot, button->getButtonText()))
                {
                    fallback = button;
                    break;
                }

        if (fallback != nullptr)
        {
            fallback->setToggleState (true, juce::dontSendNotification);
            selectedSuffix = fallback->getButtonText();
        }
    }

    const int count = database.getNumFingerings (selectedRoot, selectedSuffix);

    // Clamping example: position 3 with only 2 fingerings selects cell 0 and sets the position to
    // 0.
    if (selectedPosition >= count)
    {
        positionButtons->selectCell (0, 0);
        selectedPosition = 0;
    }

    bool changed = false;

    for (int cell = 0; cell < maxPositions; ++cell)
    {
        const bool enable = cell < count;
        // Repaints only when at least one cell's enabled state actually flipped.
        changed = changed || positionButtons->isCellEnabled (cell) != enable;
        positionButtons->setCellEnabled (cell, enable);
    }

    if (changed)
        positionButtons->repaint();
}

void GuitarChordView::resized()
{
    auto area = getContentArea();
    const int c = columnWidth (area.getWidth());

    rootLabel.setBounds (area.removeFromTop (labelRowHeight));
    layoutButtonRows (area, c, rootButtons);
    chordTypeLabel.setBounds (area.removeFromTop (labelRowHeight));

    // Only the suffixes the root has take a cell; the others are hidden.
    const auto* suffixes = database.findRoot (selectedRoot);
    // A root missing from the database has no suffixes, so every suffix button is hidden.
    const auto has = [this, suffixes] (int i)
    {
        return suffixes != nullptr && suffixes->count (suffixButtons[i]->getButtonText()) > 0;
    };

    layoutButtonRows (area, c, suffixButtons, has);

    // Hidden buttons also get setVisible(false) on top of their empty bounds; shown ones are made
    // visible again after a root change.
    for (int i = 0; i < suffixButtons.size(); ++i)
        suffixButtons[i]->setVisible (has (i));

    auto block = area.removeFromTop (positionBlockHeight);
    positionLabel.setBounds (block.removeFromTop (labelRowHeight));
    positionButtons->setBounds (block);
}
