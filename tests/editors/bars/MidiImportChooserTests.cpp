#include "editors/bars/MidiImportChooser.h"
#include "support/NotUtf8.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The chooser opened as Import opens it, over a window of its own.
struct OpenChooser
{
    struct Owner : juce::Component
    {
        Owner() { setSize (900, 600); }
    };

    OpenChooser() { chooser.launch (owner, [] (const juce::Array<juce::File>&) {}); }

    juce::FileBrowserComponent* browser() const { return TestWindow::findOnDesktop<juce::FileBrowserComponent>(); }

    Owner owner;
    TestWindow window { owner };
    MidiImportChooser chooser;
};

// The names its list shows, in the list's order.
juce::StringArray namesShown (const juce::DirectoryContentsList& list)
{
    juce::StringArray shown;
    for (int i = 0; i < list.getNumFiles(); ++i)
        shown.add (list.getFile (i).getFileName());
    return shown;
}
}

// The import chooser lists the folder it opens on through the framework's own listing, whatever
// the names there: MIDI files and folders, those whose names hold bytes that are no UTF-8 as any
// other, each as the file of its own bytes.
TEST (MidiImportChooserList, NamesThatAreNoUtf8AreListedAsAnyOther)
{
    const auto folder = juce::File::createTempFile ("import-list");
    ASSERT_TRUE (folder.createDirectory());
    const auto root = folder.getFullPathName().toStdString() + "/";

    ASSERT_TRUE (folder.getChildFile ("kick.mid").replaceWithText ("MThd"));
    ASSERT_TRUE (folder.getChildFile (juce::CharPointer_UTF8 ("B\xc3\xa4ss.MID")).replaceWithText ("MThd"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("notes"));
    ASSERT_TRUE (folder.getChildFile ("Beats").createDirectory());
    std::vector<std::string> expected { "Beats", "B\xc3\xa4ss.MID", "kick.mid" };

    for (const auto& name : NotUtf8::names())
    {
        ASSERT_TRUE (std::ofstream (root + name.bytes + ".mid") << "MThd") << name.family;
        ASSERT_TRUE (std::ofstream (root + name.bytes) << "MThd") << name.family;
        ASSERT_EQ (::mkdir ((root + name.bytes + " folder").c_str(), 0700), 0) << name.family;
        expected.push_back (name.bytes + ".mid");
        expected.push_back (name.bytes + " folder");
    }

    // Opened as Import opens it, on the working folder.
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    {
        OpenChooser opened;
        auto* browser = opened.browser();
        ASSERT_NE (browser, nullptr);
        auto& list = browser->getDisplayComponent()->directoryContentsList;
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return list.getDirectory() == folder && ! list.isStillLoading(); }));

        std::vector<std::string> shown;
        for (int i = 0; i < list.getNumFiles(); ++i)
        {
            shown.push_back (list.getFile (i).getFileName().toStdString());
            EXPECT_EQ (list.getFile (i).getFullPathName().toStdString(), root + shown.back());
        }
        std::sort (shown.begin(), shown.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (shown, expected);
    }

    previousFolder.setAsCurrentWorkingDirectory();
    EXPECT_TRUE (folder.deleteRecursively());
}

// Started in a folder whose path is no UTF-8 (named in Latin-1, or inside such a folder), the
// chooser opens there and lists it as any other.
TEST (MidiImportChooserList, AWorkingFolderWhosePathIsNoUtf8OpensThere)
{
    const auto folder = juce::File::createTempFile ("import-start");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Beats.mid").replaceWithText ("MThd"));
    const auto named = folder.getFullPathName().toStdString() + "/M\xfcsik";
    ASSERT_EQ (::mkdir (named.c_str(), 0700), 0);
    ASSERT_TRUE (std::ofstream (named + "/Kick.mid") << "MThd");
    ASSERT_EQ (::mkdir ((named + "/Drums").c_str(), 0700), 0);
    ASSERT_TRUE (std::ofstream (named + "/Drums/Snare.mid") << "MThd");

    const auto previousFolder = juce::File::getCurrentWorkingDirectory();

    for (const auto& working : { named, named + "/Drums" })
    {
        SCOPED_TRACE (working == named ? "in the folder so named" : "in a folder inside it");
        ASSERT_EQ (::chdir (working.c_str()), 0);

        OpenChooser opened;
        auto* browser = opened.browser();
        ASSERT_NE (browser, nullptr);
        auto& list = browser->getDisplayComponent()->directoryContentsList;
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! list.isStillLoading(); }));
        EXPECT_EQ (browser->getRoot().getFullPathName().toStdString(), working);
        EXPECT_EQ (list.getDirectory().getFullPathName().toStdString(), working);

        auto shown = namesShown (list);
        shown.sort (false);
        EXPECT_EQ (shown.joinIntoString (" | "), working == named ? "Drums | Kick.mid" : "Snare.mid");
    }

    previousFolder.setAsCurrentWorkingDirectory();
    EXPECT_TRUE (folder.deleteRecursively());
}
