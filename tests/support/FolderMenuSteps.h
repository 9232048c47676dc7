#pragma once

// The File dialog opened by a person at the X server, a folder of its tree right-clicked and an
// entry of the folder's menu clicked, as a hand does it. For programs that link the standalone shell and ScreenUser.

#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/ProgramSession.h"
#include "ui/DesktopHelpers.h"

namespace FolderMenuSteps
{
// The File dialog, opened with a click on the upper bar's button; null when it does not open. The
// click is made again when it missed, as when the window manager moved the window under it.
inline juce::DialogWindow* openFileDialog (ScreenUser& person, ProgramSession& session)
{
    auto& button = session.mainComponent().getUpperBar().getOpenSaveButton();

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        person.click (button.getScreenBounds().getCentre());

        if (auto* dialog = ProgramSession::findDialog ("File", 5000))
            return dialog;
    }

    return nullptr;
}

// The question the menu's entry brings up; null when it does not come. A menu closes at once when
// the program loses the keys a moment, and a release the program takes more than a quarter of a
// second after the press picks the entry under the pointer: the right click is made again then,
// a question of another entry answered with Escape first.
inline juce::AlertWindow* ask (ScreenUser& person, juce::TreeViewItem& folder, const juce::String& entry,
                               const juce::String& questionTitle)
{
    auto* tree = folder.getOwnerView();
    if (tree == nullptr)
        return nullptr;

    const auto row = tree->localPointToGlobal (folder.getItemPosition (true).withHeight (folder.getItemHeight()).getCentre());

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        person.rightClick (row);

        juce::Component* menu = nullptr;
        juce::AlertWindow* question = nullptr;
        TestWindow::pumpUntil ([&]
                               {
                                   menu = DesktopHelpers::findMenu (0);
                                   question = ProgramSession::findAlert ({}, 0);
                                   return menu != nullptr || question != nullptr;
                               },
                               5000);

        if (question != nullptr)
        {
            if (question->getName() == questionTitle)
                return question;

            const juce::Component::SafePointer<juce::Component> safe (question);
            question->exitModalState (0);
            TestWindow::pumpUntil ([&safe] { return safe == nullptr; });
            continue;
        }

        if (menu == nullptr)
            continue;

        const juce::Component::SafePointer<juce::Component> item (DesktopHelpers::menuEntryTitled (*menu, entry));
        if (item == nullptr)
            return nullptr;

        // A menu takes a release as a pick only a quarter of a second after it showed.
        TestWindow::pump (300);
        if (item == nullptr)
            continue;
        person.click (item->getScreenBounds().getCentre());

        if (auto* asked = ProgramSession::findAlert (questionTitle, 5000))
            return asked;
    }

    return nullptr;
}
}
