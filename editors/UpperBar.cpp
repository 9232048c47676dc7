#include "editors/UpperBar.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/platform/DialogOwner.h"
#include "editors/PlayControlButtons.h"
#include "editors/bars/InfoView.h"
#include "editors/bars/MidiImportChooser.h"
#include "editors/icons/EditorIcons.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/MidiDnDComponent.h"
#include "ui/TrevantMainComponent.h"

namespace
{
constexpr int titleWidth = 150;
constexpr int transportWidth = 100;
constexpr int tempoWidth = 80;
constexpr int nudgeWidth = 40;
constexpr int shiftWidth = 80;
constexpr int viewSwitchWidth = 116;

const char* const nudgeTexts[] = { "<<<", "<<", "<", ">", ">>", ">>>" };
const char* const nudgeTooltips[] = { "1 beat backward", "10ms backward", "1ms backward",
                                      "1ms forward", "10ms forward", "1 beat forward" };
// The jump each nudge asks for, in beats: 1/8 and 1/64 of a beat stand for 10 ms and 1 ms.
const double nudgeBeats[] = { -1.0, -0.125, -0.015625, 0.015625, 0.125, 1.0 };

// Reduced by dx left and right and dy top and bottom, never below 0.
juce::Rectangle<int> reducedBy (juce::Rectangle<int> r, int dx, int dy)
{
    return { r.getX() + dx, r.getY() + dy, juce::jmax (0, r.getWidth() - 2 * dx), juce::jmax (0, r.getHeight() - 2 * dy) };
}
}

UpperBar::UpperBar (TrevantDocument& doc)
    : document (doc),
      bypassAllToggle (makeIconButton ("Bypass All Modulators", EditorIcons::bypassAll())),
      informationButton (makeIconButton ("Information", EditorIcons::information())),
      importButton (makeIconButton ("Import", EditorIcons::import()))
{
    setOpaque (true);

    tempoLabel.setEditable (true, false, false);
    tempoLabel.setValue (20.0);

    for (int i = 0; i < 6; ++i)
    {
        const auto which = (Nudge) i;
        nudgeButtons[(size_t) i] = std::make_unique<juce::TextButton> (nudgeTexts[i], nudgeTooltips[i]);
        nudgeButtons[(size_t) i]->onClick = [this, which] { nudge (which); };
        nudgeButtons[(size_t) i]->setLookAndFeel (&nudgeLookAndFeel);
    }

    shiftEditor.setJustification (juce::Justification::centred);
    shiftEditor.setTooltip ("Amount of shift in beat");

    transport = std::make_unique<PlayControlButtons>();
    midiDragArea = std::make_unique<MidiDnDComponent> (&document);
    midiDragArea->setTooltip ("Drag and Drag MIDI file from here");

    newButton.setTooltip ("New file");
    openSaveButton.setColour (juce::TextButton::buttonColourId, controlColour);
    openSaveButton.setTooltip ("Open/Save sequence");
    bypassAllToggle.setClickingTogglesState (true);
    bypassAllToggle.setTooltip ("Bypass all modifiers");
    informationButton.setTooltip ("Information");
    importButton.setTooltip ("Import");
    viewSwitch.setLookAndFeel (&viewSwitchLookAndFeel);

    tempoLabel.onValueChange = [this] (double bpm) { tempoChanged (bpm); };
    shiftEditor.onValueChange = [this] (double beats) { shiftChanged (beats); };
    // Return or Escape ends the entry: the window's keys (undo, the host's) work again, as after
    // the tempo.
    shiftEditor.onReturnKey = shiftEditor.onEscapeKey = [this]
    {
        if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
            main->grabKeyboardFocus();
    };
    transport->onStateChange = [this] (int state, int column, int) { transportClicked (state, column); };
    newButton.onClick = [this] { newFile(); };
    openSaveButton.onClick = [this] { openSaveClicked(); };
    importButton.onClick = [this] { launchImportChooser(); };
    informationButton.onClick = [this] { showInformation(); };
    bypassAllToggle.onClickWithModifiers = [this] (const juce::ModifierKeys&) { bypassAllClicked(); };
    viewSwitch.onStateChange = [this] (int state, int column, int) { viewModeChanged (state, column); };

    updateTitle();

    for (auto* child : std::initializer_list<juce::Component*> { &tempoLabel, &shiftEditor, transport.get(), midiDragArea.get(),
                                                                 &newButton, &openSaveButton, &bypassAllToggle,
                                                                 &informationButton, &importButton, &viewSwitch })
        addAndMakeVisible (child);

    for (auto& button : nudgeButtons)
        addAndMakeVisible (*button);

    // Tool bar buttons: a click leaves the keys where they are (the roll and its selection).
    for (auto& button : nudgeButtons)
        button->setMouseClickGrabsKeyboardFocus (false);
    newButton.setMouseClickGrabsKeyboardFocus (false);
    openSaveButton.setMouseClickGrabsKeyboardFocus (false);

    // Only the plug-in has the shift in beats, and only the program the finer nudges: the others
    // are not there at all, so that no key or focus reaches them.
    shiftEditor.setVisible (document.hosted);
    for (auto which : { tenMsBackward, oneMsBackward, oneMsForward, tenMsForward })
        getNudgeButton (which).setVisible (! document.hosted);

    document.addDocInfoListener (this);
    docInfoUpdated (DocInfoFlag::all);
}

UpperBar::~UpperBar()
{
    document.removeDocInfoListener (this);
    viewSwitch.setLookAndFeel (nullptr);

    for (auto& button : nudgeButtons)
        button->setLookAndFeel (nullptr);
    importChooser.reset();
}

//==============================================================================
void UpperBar::docInfoUpdated (int flags)
{
    if ((flags & DocInfoFlag::refresh) != 0)
    {
        tempoLabel.setValue (document.bpm.load());   // a tempo outside 20..400 leaves the label
        shiftEditor.setValue (document.shiftPpq.load(), false);

        const bool playing = document.playing.load() != TransportState::stopped;
        transport->setCellState (PlayControlButtons::stopCell, 0, playing ? 0 : 1, false);
        transport->setCellState (PlayControlButtons::playCell, 0, playing ? 1 : 0, false);
        transport->setCellState (PlayControlButtons::recCell, 0, document.record.load() ? 1 : 0, false);
    }

    if ((flags & (DocInfoFlag::fileName | DocInfoFlag::modifiedState)) != 0)
    {
        bypassAllToggle.setToggleState (document.bypassAllMod.load(), juce::dontSendNotification);
        updateTitle();
    }

    if ((flags & DocInfoFlag::viewMode) != 0)
        viewSwitch.selectCell (document.patternMode.load() ? 0 : 1, 0);
}

void UpperBar::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
    g.setColour (juce::Colour (0xff3d3d3d));
    g.drawLine (0.0f, (float) getHeight(), (float) getWidth(), (float) getHeight());
}

void UpperBar::resized()
{
    const int h = getHeight();
    auto area = getLocalBounds();

    // Each slot the named width, or what is left when that is less.
    auto fromLeft = [&area] (int width) { return area.removeFromLeft (juce::jmin (width, area.getWidth())); };
    auto fromRight = [&area] (int width) { return area.removeFromRight (juce::jmin (width, area.getWidth())); };

    newButton.setBounds (reducedBy (fromLeft (h), 2, 2));
    openSaveButton.setBounds (reducedBy (fromLeft (titleWidth), 2, 2));
    importButton.setBounds (reducedBy (fromLeft (h), 2, 2));
    informationButton.setBounds (reducedBy (fromLeft (h), 4, 4));
    transport->setBounds (reducedBy (fromLeft (transportWidth), 7, 7));
    tempoLabel.setBounds (reducedBy (fromLeft (tempoWidth), 2, 2));

    midiDragArea->setBounds (reducedBy (fromRight (h), 6, 6));
    bypassAllToggle.setBounds (reducedBy (fromRight (h), 2, 2));

    if (document.hosted)
    {
        getNudgeButton (beatForward).setBounds (reducedBy (fromRight (nudgeWidth), 1, 2));
        shiftEditor.setBounds (reducedBy (fromRight (shiftWidth), 1, 2));
        getNudgeButton (beatBackward).setBounds (reducedBy (fromRight (nudgeWidth), 1, 2));

        for (auto which : { tenMsBackward, oneMsBackward, oneMsForward, tenMsForward })
            getNudgeButton (which).setBounds ({});
    }
    else
    {
        for (int i = 5; i >= 0; --i)
            nudgeButtons[(size_t) i]->setBounds (reducedBy (fromRight (nudgeWidth), 1, 2));

        shiftEditor.setBounds ({});
    }

    // Centred in what is left between the tempo and the nudges.
    viewSwitch.setBounds (area.getX() + area.getWidth() / 2 - viewSwitchWidth / 2, 4, viewSwitchWidth,
                          juce::jmax (0, h - 8));
}

//==============================================================================
juce::String UpperBar::makeTitle (const juce::String& path, bool modified)
{
    juce::String title;

    if (path.isEmpty())
    {
        title = "[" + unnamedSongName + "]";
    }
    else
    {
        // The file name, cut at the last separator, without what follows its last dot.
        const int separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
        const int dot = path.lastIndexOfChar ('.');
        title = dot > separator + 1 ? path.substring (separator + 1, dot) : path.substring (separator + 1);
    }

    return modified ? title + "*" : title;
}

void UpperBar::updateTitle()
{
    openSaveButton.setButtonText (makeTitle (document.getFilePath(), document.isModified()));
}

//==============================================================================
void UpperBar::tempoChanged (double bpm)
{
    document.bpm.store (bpm);
    document.markChanged();
}

void UpperBar::shiftChanged (double beats)
{
    document.shiftPpq.store (beats);
    document.markChanged();
}

void UpperBar::transportClicked (int state, int column)
{
    switch (column)
    {
        case PlayControlButtons::stopCell:
            document.playing.exchange (TransportState::stopped);
            document.record.exchange (false);

            if (state == 0)
            {
                // A second Stop rewinds to the start.
                document.requestSeek (0.0);
                transport->setCellState (PlayControlButtons::stopCell, 0, 1, false);
            }

            transport->setCellState (PlayControlButtons::playCell, 0, 0, false);
            transport->setCellState (PlayControlButtons::recCell, 0, 0, false);
            break;

        case PlayControlButtons::playCell:
            if (state == 1)
            {
                document.playing.exchange (TransportState::runningOnOwnClock);
                transport->setCellState (PlayControlButtons::stopCell, 0, 0, false);
            }
            else
            {
                transport->setCellState (PlayControlButtons::playCell, 0, 1, false);
            }
            break;

        case PlayControlButtons::recCell:
            if (state == 1)
            {
                document.playing.exchange (TransportState::runningOnOwnClock);
                document.record.exchange (true);
                transport->setCellState (PlayControlButtons::stopCell, 0, 0, false);
                transport->setCellState (PlayControlButtons::playCell, 0, 1, false);
            }
            else
            {
                document.record.exchange (false);
            }
            break;

        default:
            break;
    }
}

void UpperBar::nudge (Nudge which)
{
    // Set, not added: the clock takes it at its next block while playing.
    document.pendingJump.exchange (nudgeBeats[which]);

    if (which == beatForward || which == beatBackward)
    {
        // The button leaves the keys in the field: a shift typed there and not yet entered is
        // the one the nudge starts from.
        if (shiftEditor.getText() != shiftEditor.getTextForValue (shiftEditor.getValue()))
            shiftEditor.commitText();
        shiftEditor.setValue (shiftEditor.getValue() + nudgeBeats[which], true);
    }
}

//==============================================================================
void UpperBar::newFile()
{
    // The document asks about unsaved changes and replaces the song only once they are saved
    // or given up. A modifier gesture still open is recorded before its track can go.
    ModifierGesture::endAllOpenGestures();
    document.newFile (this);
}

void UpperBar::openSaveClicked()
{
    ModifierGesture::endAllOpenGestures();
    document.showFileDialog (&openSaveButton, 0, nullptr);
}

void UpperBar::launchImportChooser()
{
    // Centred on the main window (the bar when it is in none): left to itself, the chooser would
    // centre on whichever window has the keyboard focus, such as a modifier's.
    juce::Component* mainWindow = findParentComponentOfClass<TrevantMainComponent>();
    const juce::Component::SafePointer<UpperBar> safe (this);
    importChooser = std::make_unique<MidiImportChooser>();
    importChooser->launch (mainWindow != nullptr ? *mainWindow : *this,
                           [safe] (const juce::Array<juce::File>& files)
                           {
                               if (safe == nullptr)
                                   return;

                               safe->importChooser.reset();
                               safe->importMidiFiles (files);
                           });
}

void UpperBar::importMidiFiles (const juce::Array<juce::File>& files)
{
    // A cancelled chooser gives no files: nothing to import.
    if (files.isEmpty())
        return;

    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->showMidiImportDialog (files);
}

void UpperBar::showInformation()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Information";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setOwned (new InfoView (document));
    options.componentToCentreAround = findParentComponentOfClass<TrevantMainComponent>();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    // The window does not take the keyboard itself: whenever it gets the focus (opening, the
    // window manager handing it over, the X server's late report of it) the focus goes straight
    // to the memo, so no key typed in between is lost. Escape still reaches the window from there.
    auto* dialog = options.create();
    DialogOwner::attach (*dialog, options.componentToCentreAround);
    dialog->setWantsKeyboardFocus (false);
    dialog->setLookAndFeel (&getLookAndFeel());
    dialog->enterModalState (true, nullptr, true);
}

void UpperBar::bypassAllClicked()
{
    document.bypassAllMod.exchange (bypassAllToggle.getToggleState());
    document.markChanged();

    // Pattern by pattern under the model's lock: the engine never plays a half-rebuilt one.
    for (auto& pattern : document.getPatterns())
        pattern->rebuildAllSchedules();
}

void UpperBar::viewModeChanged (int state, int column)
{
    if (state != 1)
        return;

    document.patternMode.store (column == 0);

    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->resized();
}
