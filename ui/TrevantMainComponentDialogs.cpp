// The small dialogs the main component opens for the editors: MIDI file import, note range
// and track colour. Each closes when the main component goes.

#include "ui/TrevantMainComponent.h"

#include "core/Globals.h"
#include "core/model/Track.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/platform/DialogOwner.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/MidiImport.h"
#include "ui/MidiImportOptionView.h"
#include "ui/NoteRangeSettingView.h"

namespace
{
// Deletes a dialog window when the component it was opened for is deleted, so that no dialog
// outlives what it edits or borrows (the colour picker is the main component's).
class CloseWithOwner : private juce::ComponentListener
{
public:
    static void attach (juce::Component& dialog, juce::Component& owner)
    {
        new CloseWithOwner (dialog, owner);   // deletes itself with either of the two
    }

private:
    CloseWithOwner (juce::Component& d, juce::Component& o) : dialog (&d), owner (&o)
    {
        dialog->addComponentListener (this);
        owner->addComponentListener (this);
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        dialog->removeComponentListener (this);
        owner->removeComponentListener (this);

        if (&component == owner)
            delete dialog;

        delete this;
    }

    juce::Component* dialog;
    juce::Component* owner;
};
}

void TrevantMainComponent::showMidiImportDialog (const juce::Array<juce::File>& files)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "MIDI file import option";
    options.dialogBackgroundColour = defaultBackgroundColour;
    auto* view = new MidiImportOptionView (document);
    options.content.setOwned (view);
    // Over the window it belongs to: without one JUCE centres it on whatever window is active.
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    auto* dialog = DialogOwner::launchAsync (options, this);
    // JUCE centres it at the size it has with its own title bar, then hands the title bar to the
    // system and shrinks it.
    dialog->centreAroundComponent (this, dialog->getWidth(), dialog->getHeight());
    CloseWithOwner::attach (*dialog, *this);

    // The window would keep the keys itself, where Return and Tab do nothing: they go to the
    // default button, now or when the system hands the window the focus.
    dialog->setWantsKeyboardFocus (false);
    if (view->isShowing())
        view->importButton.grabKeyboardFocus();

    // The options stay as the dialog left them; only "Import" imports.
    juce::Component::SafePointer<TrevantMainComponent> safe (this);
    juce::ModalComponentManager::getInstance()->attachCallback (dialog, juce::ModalCallbackFunction::create (
        [safe, files] (int result)
        {
            if (result == 0 || safe == nullptr)
                return;

            // The new tracks come last: their rows are brought into sight.
            if (const int added = importMidiFiles (*safe->getDocument(), files, safe.getComponent()); added > 0)
                if (auto pattern = safe->getDocument()->getCurrentPattern())
                    safe->bringTrackRowsIntoView ((int) pattern->getTracks().size() - added,
                                                  (int) pattern->getTracks().size() - 1);
        }));
}

void TrevantMainComponent::showNoteRangeDialog (Track& track)
{
    auto* pattern = track.getPattern();
    auto held = pattern != nullptr ? pattern->findTrackByUuid (track.getUuid()) : nullptr;

    if (held == nullptr)
        return;

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Note range";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setOwned (new NoteRangeSettingView (document, held));
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    auto* dialog = DialogOwner::launchAsync (options, this);
    dialog->setResizeLimits (100, 20, 200, 100);
    dialog->setLookAndFeel (&getLookAndFeel());
    CloseWithOwner::attach (*dialog, *this);
}

//==============================================================================
void TrevantMainComponent::showTrackColourPicker (juce::Point<int> centre, juce::Colour initial)
{
    // One colour dialog at a time: it borrows the one picker.
    if (auto* open = colourPicker.findParentComponentOfClass<juce::DialogWindow>())
        delete open;

    colourPicker.selector.setCurrentColour (initial, juce::dontSendNotification);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Select track color";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setNonOwned (&colourPicker);
    options.useNativeTitleBar = false;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    auto* dialog = DialogOwner::launchAsync (options, this);
    dialog->setTopLeftPosition (centre.x - colourPicker.getWidth() / 2, centre.y - colourPicker.getHeight() / 2);
    CloseWithOwner::attach (*dialog, *this);

    colourPicker.okCallback = [this] { applyTrackColour(); };
    colourPicker.okButton.onClick = colourPicker.okCallback;
}

void TrevantMainComponent::applyTrackColour()
{
    auto pattern = document->getCurrentPattern();
    auto colour = colourPicker.selector.getCurrentColour().withAlpha ((juce::uint8) 255);
    auto group = std::make_unique<ActionGroup>();
    ModifierGesture::endAllOpenGestures();

    if (pattern != nullptr)
    {
        for (auto& track : pattern->getTracks())
        {
            if (! track->isSelected())
                continue;

            auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (document, pattern->getUuid());
            action->captureBefore (*track);
            track->trackColour = colour;
            action->captureAfter (*track);

            if (action->isChanged())
                group->addAction (std::move (action));
        }
    }

    // A colour that changed nothing records nothing.
    if (! group->isEmpty())
    {
        document->getActionManager().perform (std::move (group));
        document->markChanged();
    }

    if (auto* dialog = colourPicker.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);

    document->notifyListeners (DocInfoFlag::patternProperties, false);
}
