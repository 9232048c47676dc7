/*
 * Builds the chord panel and connects its buttons to a ChordStepWriter for seeking and writing and
 * to a ChordAudition for sounding. The constructor installs three hooks on the document's chord
 * generator that call back into this panel, and the destructor removes them. resized pins the
 * generator editor to the right and stacks the view selector, the chord editor and the button row
 * on the left. A Put chord press made while playing stores pressBeat, pressStep and pressTarget,
 * which the matching release consumes.
 */
#include "chords/input/ChordInputView.h"

#include "chords/GeneratorComponent.h"
#include "chords/input/DefaultChordView.h"
#include "chords/input/GuitarChordView.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "ui/widgets/TextButtons.h"

namespace
{
    enum ViewIds { defaultViewId = 1, guitarViewId = 2 };

    constexpr int stoppedChordTicks = 120;
    constexpr double longestHeldChordBeats = 128.0;
    constexpr int minimumChordColumnHeight = 370;
    constexpr int selectorRowHeight = 30;
    constexpr int buttonRowHeight = 40;
    constexpr int numChordRows = 16;
}

ChordInputView::ChordInputView (TrevantDocument& d)
    : document (d),
      listenButton (std::make_unique<TextButtonWithMouseState> ("Listen", "Listen")),
      putChordButton (std::make_unique<TextButtonWithMouseState> ("Put chord", "Put chord")),
      writer (d),
      audition (d)
{
    setOpaque (true);

    viewSelector.addItem ("Default", defaultViewId);
    viewSelector.addItem ("Guitar", guitarViewId);
    // dontSendNotification, and onChange is only assigned later, so the initial selection does not
    // rebuild the editor.
    viewSelector.setSelectedId (defaultViewId, juce::dontSendNotification);

    chordView = std::make_unique<DefaultChordView> (document);
    // It repaints on the document's changes too, so its row labels follow the selected track.
    generatorComponent = std::make_unique<GeneratorComponent> (document, document.chordGenerator.get(), true);
    connectChordView();

    previousStepButton.setTooltip ("Previous step");
    nextStepButton.setTooltip ("Next step");

    for (auto* child : std::initializer_list<juce::Component*> { chordView.get(), &viewSelector, listenButton.get(),
                                                                 &previousStepButton, &nextStepButton, putChordButton.get(),
                                                                 generatorComponent.get() })
        addAndMakeVisible (child);

    viewSelector.onChange = [this] { switchChordView (viewSelector.getSelectedId()); };
    listenButton->onMouseDown = [this] { listenPressed(); };
    listenButton->onMouseUp = [this] { listenReleased(); };
    previousStepButton.onClick = [this] { stepBackward(); };
    nextStepButton.onClick = [this] { stepForward(); };
    putChordButton->onMouseDown = [this] { putChordPressed(); };
    putChordButton->onMouseUp = [this] { putChordReleased(); };

    auto& generator = *document.chordGenerator;
    // These lambdas capture this; the destructor clears them before the panel goes.
    generator.centreNoteSource = [this] { return getChordCentreNote(); };
    generator.rowNotesSource = [this] { return getChordRowNotes(); };
    generator.onPutSequence = [this] { putSequence(); };

    // Reads the chord editor's preferred height, so it must follow the editor's creation.
    setPreferredSize();
}

ChordInputView::~ChordInputView()
{
    // The generator outlives the panel: its hooks must not call into a deleted one.
    auto& generator = *document.chordGenerator;
    generator.centreNoteSource = nullptr;
    generator.rowNotesSource = nullptr;
    generator.onPutSequence = nullptr;

    // Runs before chordView is reset, because releaseAudition also releases through the chord
    // editor.
    releaseAudition();
    generatorComponent.reset();
    chordView.reset();
}

void ChordInputView::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
}

void ChordInputView::resized()
{
    // jmax keeps the inner size non-negative when the panel is smaller than its margins.
    const int w = juce::jmax (0, getWidth() - 2 * margin);
    const int h = juce::jmax (0, getHeight() - 2 * margin);
    // For example, a width of 524 gives w = 520, a 220-wide generator at x = 302, and 300 for the
    // left column.
    const int generatorWidth = juce::jmin (w, generatorColumnWidth);

    generatorComponent->setBounds (margin + (w - generatorWidth), margin, generatorWidth, h);

    const int leftWidth = w - generatorWidth;
    const int selectorHeight = juce::jmin (h, selectorRowHeight);
    viewSelector.setBounds (margin, margin, leftWidth, selectorHeight);

    // The chord editor keeps the height it set for itself.
    const int chordHeight = juce::jmin (h - selectorHeight, chordView->getHeight());
    chordView->setBounds (margin, margin + selectorHeight, leftWidth, chordHeight);

    // The button row gets what height remains, at most 40, and sits at the bottom. With h = 450, a
    // 30-pixel selector and a 370-pixel editor, it is 40 tall at y = 412.
    const int buttonHeight = juce::jmin (h - selectorHeight - chordHeight, buttonRowHeight);
    juce::Rectangle<int> row (margin, h + margin - buttonHeight, leftWidth, buttonHeight);
    // Four equal quarters; pixels lost to truncation stay empty on the right.
    const int buttonWidth = (int) (0.25 * leftWidth);

    for (auto* button : std::initializer_list<juce::Component*> { listenButton.get(), &previousStepButton, &nextStepButton,
                                                                  putChordButton.get() })
        button->setBounds (row.removeFromLeft (buttonWidth));
}

void ChordInputView::setPreferredSize()
{
    // The width is the two columns together; the height is the chord editor's preferred height,
    // never less than 370, plus 80.
    setSize (chordColumnWidth + generatorColumnWidth,
             juce::jmax (chordView->getPreferredHeight(), minimumChordColumnHeight) + 80);
}

void ChordInputView::connectChordView()
{
    chordView->onChordChanged = [this] { generatorComponent->repaint(); };
}

void ChordInputView::switchChordView (int id)
{
    std::unique_ptr<ChordView> next;

    // An unknown id returns before anything changes, the selector included.
    if (id == defaultViewId)
        next = std::make_unique<DefaultChordView> (document);
    else if (id == guitarViewId)
        next = std::make_unique<GuitarChordView> (document);
    else
        return;

    // Keeps the selector in step when this is called from code, without firing onChange again.
    viewSelector.setSelectedId (id, juce::dontSendNotification);

    // The old editor releases what it sounds as it goes.
    removeChildComponent (chordView.get());
    chordView = std::move (next);
    addAndMakeVisible (*chordView);

    setPreferredSize();
    // Called directly because setSize may leave the size unchanged and then not lay the new editor
    // out.
    resized();
    connectChordView();
    // Fired once, so the generator editor repaints for the new editor's chord.
    chordView->onChordChanged();
}

void ChordInputView::releaseAudition()
{
    audition.stop();

    if (chordView != nullptr)
        chordView->releaseAudition();
}

void ChordInputView::listenPressed()
{
    // Without a selected track start returns false and nothing sounds.
    audition.start (chordView->getChord().getNotes());
}

void ChordInputView::listenReleased()
{
    audition.stop();
}

void ChordInputView::stepBackward()
{
    // Without a target nothing moves. seekToStep wraps, so stepping back from step 0 lands on the
    // last step.
    if (const auto target = writer.findTarget())
        writer.seekToStep (*target, writer.getCurrentStep (*target) - 1);
}

void ChordInputView::stepForward()
{
    if (const auto target = writer.findTarget())
        writer.seekToStep (*target, writer.getCurrentStep (*target) + 1);
}

void ChordInputView::putChordPressed()
{
    const auto target = writer.findTarget();
    // Drops any earlier press, so a release can never write into a stale target.
    pressTarget.reset();

    if (! target)
        return;

    if (writer.isPlaying())
    {
        // Written at the release, at the step where the button went down.
        pressBeat = writer.getPlayPosition();
        pressStep = ChordStepWriter::stepAt (*target, pressBeat);
        pressTarget = target;
    }
    else
    {
        // Stopped: written right away at the step under the play head, 120 ticks long.
        writer.writeChord (*target, writer.getCurrentStep (*target), chordView->getChord().getNotes(), stoppedChordTicks);
        // Moves on once the message loop has run, as a click of ">".
        nextStepButton.triggerClick();
    }

    // Sounds the chord in both modes; the release stops it.
    listenPressed();
}

void ChordInputView::putChordReleased()
{
    // Only a press made while playing writes at the release, and only while still playing.
    if (pressTarget && writer.isPlaying() && writer.isInModel (*pressTarget))
    {
        // Negative when the play position has jumped back since the press, and then nothing is
        // written. Otherwise the length is capped at 128 beats: 1.5 beats held gives 1.5 times
        // ticksPerBeat ticks, and a zero hold writes nothing.
        const double held = writer.getPlayPosition() - pressBeat;

        if (held >= 0.0)
        {
            const double length = juce::jmin (held, longestHeldChordBeats);

            if (length > 0.0)
                writer.writeChord (*pressTarget, pressStep, chordView->getChord().getNotes(), (int) (length * Track::ticksPerBeat));
        }
    }

    pressTarget.reset();
    listenReleased();
}

std::vector<int> ChordInputView::getRowChord()
{
    if (ChordAudition::findSelectedTrack (document) == nullptr)
        return {};

    return sortedDistinctNotes (chordView->getChord());
}

int ChordInputView::getChordCentreNote()
{
    const auto notes = getRowChord();
    // The upper middle note: index 1 of 3 notes, index 2 of 4.
    return notes.empty() ? 0 : notes[notes.size() / 2];
}

std::vector<int> ChordInputView::getChordRowNotes()
{
    const auto notes = getRowChord();

    if (notes.empty())
        return {};

    const int n = (int) notes.size();
    const int h = n / 2;
    // The chord's range in whole octaves, rounded up: 48 to 64 gives 16 / 12 + 1 = 2.
    const int span = (notes.back() - notes.front()) / 12 + 1;
    std::vector<int> rows;
    rows.reserve (numChordRows);

    // Row 8 is the middle note; the rows below and above continue the chord by whole spans.
    for (int k = 0; k < numChordRows; ++k)
    {
        // For example, with {60, 64, 67} (n = 3, h = 1, span = 1): row 8 is 64 and row 7 is 60.
        // Row 6 has index -1, which wraps to 2 one octave down, giving 55. Row 10 has index 3,
        // which wraps to 0 one octave up, giving 72.
        const int index = k - numChordRows / 2 + h;
        // The double modulo keeps wrapped in 0..n-1 for negative indices; (index - wrapped) / n is
        // then an exact whole number.
        const int wrapped = ((index % n) + n) % n;
        const int octaves = (index - wrapped) / n;
        rows.push_back (notes[(size_t) wrapped] + 12 * span * octaves);
    }

    return rows;
}

void ChordInputView::putSequence()
{
    // The generated sequence starts at the current play position.
    document.putGeneratedSequence (*document.chordGenerator, writer.getPlayPosition());
}
