#pragma once

// The File dialog opened by a person at the X server, a folder of its tree right-clicked and an
// entry of the folder's menu clicked, as a hand does it. For programs that link the standalone shell and ScreenUser.

#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/ProgramSession.h"
#include "ui/DesktopHelpers.h"

namespace FolderMenuSteps
{
// Whether the X server shows the window where the program placed it (a window manager may still
// be framing or moving it), with the keys in it: a click goes where the server shows things, and
// a menu closes at once while none of the program's windows has the keys.
inline bool standsWithTheKeys (ScreenUser& person, juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr && window.isShowing() && ! window.isCurrentlyBlockedByAnotherModalComponent()
           && peer->isFocused() && person.hasFocusIn (peer->getNativeHandle())
           && person.placeOf (peer->getNativeHandle()) == window.getScreenBounds();
}

// The File dialog, opened with a click on the upper bar's button once the main window stands
// where it shows and has the keys; null when it does not open. With a window manager framing the
// window in steps, a click so made was still lost about once in 24 runs on a loaded machine (cause
// not found): the click is made again then.
inline juce::DialogWindow* openFileDialog (ScreenUser& person, ProgramSession& session)
{
    auto& button = session.mainComponent().getUpperBar().getOpenSaveButton();

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (! TestWindow::pumpUntil ([&] { return standsWithTheKeys (person, session.window()) && button.isShowing(); }))
            return nullptr;

        person.click (button.getScreenBounds().getCentre());

        if (auto* dialog = ProgramSession::findDialog ("File", 5000))
            return dialog;
    }

    return nullptr;
}

// The menu a right click opens at that point of a window's content, made once the window stands
// where it shows and has the keys; null when none opens. Under a window manager the menu just
// opened at times closes at once, picking nothing, about one run in eight, six at a time on a
// loaded machine (the framework then reports the pointer leaving and entering the row while the
// button is down; the cause is not found): the right click is made again then, and only then.
inline juce::Component* rightClickForMenu (ScreenUser& person, juce::Component& window, juce::Point<int> screenPoint)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (! TestWindow::pumpUntil ([&] { return standsWithTheKeys (person, window); }))
            return nullptr;

        person.rightClick (screenPoint);

        if (auto* menu = DesktopHelpers::findMenu (5000))
            return menu;
    }

    return nullptr;
}

// The question the menu's entry brings up; null when it does not come. The menu opens as the
// button goes down on the folder's row, and its entry is clicked once the menu takes a release as
// a pick.
inline juce::AlertWindow* ask (ScreenUser& person, juce::TreeViewItem& folder, const juce::String& entry,
                               const juce::String& questionTitle)
{
    auto* tree = folder.getOwnerView();
    if (tree == nullptr)
        return nullptr;

    auto* menu = rightClickForMenu (person, *tree->getTopLevelComponent(),
                                    tree->localPointToGlobal (folder.getItemPosition (true).withHeight (folder.getItemHeight()).getCentre()));
    if (menu == nullptr)
        return nullptr;

    auto* item = DesktopHelpers::menuEntryTitled (*menu, entry);
    if (item == nullptr)
        return nullptr;

    // A menu takes a release as a pick only a quarter of a second after it showed.
    TestWindow::pump (300);
    person.click (item->getScreenBounds().getCentre());
    return ProgramSession::findAlert (questionTitle, TestWindow::patientMs);
}
}
