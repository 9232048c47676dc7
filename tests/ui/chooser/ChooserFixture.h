/*
 * Builds a fresh user-data folder before each chooser test and deletes it afterwards, with helpers
 * that make songs and links, set modification times, and read back row titles or tree names. SetUp
 * wipes the folder first so every test starts from the same entries. TearDown closes the desktop
 * windows before deleting the folder. song and link write under userData, so userData must be set
 * before they are called.
 */
#pragma once

#include "../DesktopHelpers.h"

#include "core/TrevantDocument.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/DirectoryView.h"
#include "ui/SongFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The user-data folder as a user might have it: songs titled in both cases, a song with the
// extension in capitals, files that are no songs, a pipe named like a song, links to a song, to
// the folder itself and out of it, and folders below, one named with a dot.
class ChooserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        userData = SongFolders::getUserDataRoot();
        // Deleting first clears anything a previous run left behind.
        userData.deleteRecursively();
        userData.createDirectory();

        song ("alpha");
        song ("Zeta");
        song ("beta");
        userData.getChildFile ("b.SNG").replaceWithText (songText);
        userData.getChildFile ("notes.txt").replaceWithText ("notes");
        userData.getChildFile ("fake.sng").replaceWithText ("<NotASong/>");
        ASSERT_EQ (::mkfifo (userData.getChildFile ("x.sng").getFullPathName().toRawUTF8(), 0600), 0);
        link ("alpha.sng", "link.sng");
        // "loop" points back at userData itself, and "escape" points outside it.
        link (".", "loop");
        link ("/tmp", "escape");

        beats = userData.getChildFile ("Beats");
        beats.getChildFile ("Old").createDirectory();
        beats.getChildFile ("kick.sng").replaceWithText (songText);
        // The relative target ".." makes Beats/up resolve to userData.
        link ("..", "Beats/up");
        userData.getChildFile ("a.b").createDirectory();

        // Dates run against title order so a date sort can be told from a title sort: alpha is
        // newest at 3000 s, Zeta oldest at 1000 s.
        setModified (userData.getChildFile ("alpha.sng"), 3000);
        setModified (userData.getChildFile ("Zeta.sng"), 1000);
        setModified (userData.getChildFile ("beta.sng"), 2000);
    }

    void TearDown() override
    {
        DesktopHelpers::closeAll();
        userData.deleteRecursively();
    }

    juce::File song (const juce::String& title, const juce::File& folder = {})
    {
        // A default File means no folder was given, so the song goes in userData.
        auto file = (folder == juce::File() ? userData : folder).getChildFile (title + ".sng");
        file.replaceWithText (songText);
        return file;
    }

    void link (const juce::String& target, const juce::String& name)
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), userData.getChildFile (name).getFullPathName().toRawUTF8()), 0);
    }

    static void setModified (const juce::File& file, juce::int64 secondsSince1970)
    {
        // juce::Time takes milliseconds, so 3000 seconds becomes 3000000, the value a row's
        // lastModified reports.
        file.setLastModificationTime (juce::Time (secondsSince1970 * 1000));
    }

    static juce::StringArray titlesOf (const CategorizedFileChooserSaver& chooser)
    {
        juce::StringArray titles;
        for (auto& row : chooser.getRows())
            titles.add (row.title);
        return titles;
    }

    static juce::StringArray sorted (juce::StringArray a)
    {
        // The sort is case-sensitive, so capitals come first: "Zeta" sorts before "alpha".
        a.sort (false);
        return a;
    }

    static juce::StringArray shownNames (juce::TreeViewItem& item)
    {
        juce::StringArray names;
        for (int i = 0; i < item.getNumSubItems(); ++i)
            names.add (static_cast<FileTreeViewItem*> (item.getSubItem (i))->getShownName());
        return names;
    }

    static constexpr const char* songText = "<?xml version=\"1.0\"?><Tolvane xmlver=\"1\"/>";
    juce::File userData, beats;
};
