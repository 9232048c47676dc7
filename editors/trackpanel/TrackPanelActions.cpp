// The track row's menu and the edits of its header controls, each with the undo step it leaves.

#include "editors/TrackPanel.h"

#include "core/Globals.h"
#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

namespace
{
// A whole-track snapshot around an edit, recorded when the edit changed the track. Its undo
// replaces the track's modifiers, so a modifier gesture still open is recorded first.
class TrackEdit
{
public:
    TrackEdit (TrevantDocument& doc, const Pattern& pattern, const Track& t)
        : document (doc), track (t),
          action (std::make_unique<NonRecoverableTrackContnetChangeAction> (&doc, pattern.getUuid()))
    {
        ModifierGesture::endAllOpenGestures();
        action->captureBefore (track);
    }

    // Records the step unless the track is as it was; true when recorded.
    bool finish (bool evenWhenUnchanged = false)
    {
        action->captureAfter (track);

        if (! evenWhenUnchanged && ! action->isChanged())
            return false;

        document.getActionManager().perform (std::move (action));
        return true;
    }

private:
    TrevantDocument& document;
    const Track& track;
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> action;
};
}

juce::PopupMenu TrackPanel::createContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The row may be gone when a menu shown asynchronously is answered.
    const juce::Component::SafePointer<TrackPanel> safe (this);
    auto item = [&menu, safe] (const char* text, void (TrackPanel::*action)())
    {
        menu.addItem (text, [safe, action] { if (safe != nullptr) (safe.getComponent()->*action)(); });
    };

    item ("Duplicate selected tracks to other patterns", &TrackPanel::duplicateSelectedTracksToOtherPatterns);
    item ("Duplicate selected tracks", &TrackPanel::duplicateSelectedTracks);
    item ("Remove selected tracks", &TrackPanel::removeSelectedTracks);
    item ("Minimize other tracks", &TrackPanel::minimizeOtherTracks);
    item ("Track colour", &TrackPanel::showColourPicker);
    return menu;
}

void TrackPanel::duplicateSelectedTracksToOtherPatterns()
{
    auto group = std::make_unique<ActionGroup>();
    const auto tracks = pattern->getTracks();

    for (const auto& source : tracks)
    {
        if (! source->isSelected())
            continue;

        const auto xml = source->createXml (false);

        for (const auto& other : document.getPatterns())
        {
            if (other->getUuid() == pattern->getUuid())
                continue;

            const auto [copyUuid, following] = other->insertTrackFromXml (*xml, "end");

            if (auto copy = other->findTrackByUuid (copyUuid))
                group->addAction (std::make_unique<TrackAdditionAction> (&document, other->getUuid(), *copy, following));
        }
    }

    if (! group->isEmpty())
        document.getActionManager().perform (std::move (group));
}

void TrackPanel::duplicateSelectedTracks()
{
    // The pattern bar's own command, so that both record the same step.
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->getPatternUpperBar().getDuplicateButton().triggerClick();
}

void TrackPanel::removeSelectedTracks()
{
    // Clicked asynchronously: the removal deletes this row.
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->getPatternUpperBar().getRemoveButton().triggerClick();
}

void TrackPanel::minimizeOtherTracks()
{
    auto* view = findParentComponentOfClass<PatternViewComponent>();

    if (view == nullptr)
        return;

    for (const auto& row : view->getTrackPanels())
    {
        if (row.get() == this)
            continue;

        // Through the roll's lanes button, which hides the lanes and shrinks the row.
        if (row->track->showDetailView)
            row->getPianoRoll().getLanesButton().setCellState (0, 0, 0, true);

        row->setSize (row->getWidth(), collapsedHeight);
        row->track->trackHeight = collapsedHeight;
    }

    view->fitToRows();
    track->trackHeight = getHeight() - (track->showDetailView ? detailViewHeight : 0);
    document.markViewChanged();
}

void TrackPanel::showColourPicker()
{
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->showTrackColourPicker (juce::Desktop::getMousePosition(), track->trackColour);
}

//==============================================================================
void TrackPanel::muteSoloRecChanged (int state, int column, int)
{
    switch (column)
    {
        case 0: pattern->setTrackMute (track.get(), state); break;
        case 1: pattern->setTrackSolo (track.get(), state); break;

        // Arming picks the track that takes the live input, as a click on a row does; the song
        // plays the same.
        case 2:
            track->setRec (state);
            document.markViewChanged();
            return;

        default: return;
    }

    document.markChanged();
}

void TrackPanel::nameEdited()
{
    track->setName (nameLabel.getText());
}

void TrackPanel::setChannel (int channel)
{
    if (channel == track->getMidiOutChannel())
        return;

    TrackEdit edit (document, *pattern, *track);
    track->setMidiOutChannel (channel);
    document.markChanged();
    edit.finish();
}

void TrackPanel::setStepsPerBeat (int stepsPerBeat)
{
    if (stepsPerBeat == track->getSubdiv())
        return;

    TrackEdit edit (document, *pattern, *track);
    track->setSubdivision (stepsPerBeat);
    track->notifyInfoListeners (TrackInfoFlag::notes);
    document.markChanged();
    edit.finish();
}

void TrackPanel::setMidiOutputDevice (const juce::String& identifier, MidiOutputPort* output)
{
    // A device that goes away or comes back is recorded as a step too (the track's own choice
    // did not change, but its connection did); a choice of the device already chosen is not.
    const bool fromDeviceList = outputCombo != nullptr && outputCombo->isUpdatingFromDeviceList();

    if (! fromDeviceList && identifier == track->getMidiOutID() && output == track->getMidiOutput())
        return;

    TrackEdit edit (document, *pattern, *track);
    track->setMidiOutput (identifier, output);
    edit.finish (fromDeviceList);
}

void TrackPanel::toggleBypass (BypassGroup group, const juce::ModifierKeys& modifiers)
{
    TrackEdit edit (document, *pattern, *track);
    track->setBypassGroup (group, bypassToggles[(size_t) group]->getToggleState(), modifiers.isCommandDown());
    refreshBypassToggles();

    if (edit.finish())
        document.markChanged();
}

void TrackPanel::refreshBypassToggles()
{
    for (int group = 0; group < 3; ++group)
        bypassToggles[(size_t) group]->setToggleState (track->getBypassGroup (group), juce::dontSendNotification);
}
