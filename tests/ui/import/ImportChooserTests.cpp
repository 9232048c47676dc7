// The Import chooser as a person uses it, with clicks and double clicks on its list and buttons
// through the window's peer: "file:" shows what Open takes, Open with a folder highlighted enters
// it, and a file chosen in one folder is no longer chosen once another folder is highlighted or
// entered. Its list is read as it is painted: every text readable, a selection that shows. While
// a large folder is still being listed, what is highlighted stays what "file:" shows and Open takes,
// and stays in view; the list takes its keys while the listing sorts, whose comparisons of names
// grow as n log n.

#include "../DesktopHelpers.h"
#include "SmfBuilder.h"
#include "support/NameComparisons.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "editors/UpperBar.h"
#include "ui/MidiImportOptionView.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <random>

using namespace DesktopHelpers;

namespace
{
// The contrast ratio of two opaque colours, as WCAG defines it (1 to 21).
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The commonest colour in an area of a picture: what is behind the text there.
juce::Colour commonestColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return juce::Colour (best->first);
}

// The strongest contrast a pixel of the area makes with the colour behind it: its text's.
double textContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour behind)
{
    double most = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, contrastRatio (image.getPixelAt (x, y), behind));
    return most;
}

// Holds the chooser's listing thread between its turns: the folder it reads is listed a turn (up
// to a hundred entries) at a time, when the test lets the next turn pass, so rows arrive where the
// test wants them and not by the machine's timing.
class ListingGate : public juce::TimeSliceClient
{
public:
    explicit ListingGate (juce::TimeSliceThread& listingThread) : thread (listingThread)
    {
        thread.addTimeSliceClient (this);
    }

    ~ListingGate() override
    {
        opened = true;
        go.signal();
        thread.removeTimeSliceClient (this);
    }

    // Waits until the thread is held here, between two turns of the other work it does.
    bool held (int timeoutMs = TestWindow::patientMs) { return parked.wait (timeoutMs); }

    // Lets the thread do one more turn of its other work, and come back to be held.
    bool passOneTurn()
    {
        letOneTurnGo();
        return held();
    }

    // The same without waiting for it to come back.
    void letOneTurnGo() { go.signal(); }

    int useTimeSlice() override
    {
        if (opened)
            return -1;

        parked.signal();
        go.wait();
        return 0;
    }

private:
    juce::TimeSliceThread& thread;
    std::atomic<bool> opened { false };
    juce::WaitableEvent parked, go;
};

class ImportChooserList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("import-choice");
        ASSERT_TRUE (folder.createDirectory());
        inner = folder.getChildFile ("inner");
        ASSERT_TRUE (inner.createDirectory());

        // Two tracks with notes here, one in the folder inside: the number of tracks imported
        // tells which file came in.
        SmfBuilder::write (folder.getChildFile ("two.mid"), SmfBuilder::file (1, 96, {
            { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
            { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
        }));
        SmfBuilder::write (inner.getChildFile ("one.mid"), SmfBuilder::file (1, 96, {
            { SmfBuilder::on (0, 3, 64, 100), SmfBuilder::off (24, 3, 64) },
        }));

        main = std::make_unique<TrevantMainComponent> (&document);
        main->updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main->setSize (900, 600);
        window = std::make_unique<TestWindow> (*main);
        window->focus (*main);
    }

    void TearDown() override
    {
        closeAll();
        if (chooser != nullptr)
            chooser->exitModalState (0);
        TestWindow::pump (50);
        window.reset();
        main.reset();
        workingFolder.setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
    }

    // Import opens the chooser, in the working folder as a program started there.
    bool openChooser()
    {
        folder.setAsCurrentWorkingDirectory();
        if (! clickUntil (main->getUpperBar().getImportButton(),
                          [] { return TestWindow::findOnDesktop<juce::FileBrowserComponent> (0) != nullptr; }))
            return false;

        browser = TestWindow::findOnDesktop<juce::FileBrowserComponent>();
        chooser = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
        return chooser != nullptr && listShows (folder);
    }

    // The list shows that folder, read whole (it reads on a thread of its own), in rows as many
    // as its entries, none highlighted yet.
    bool listShows (const juce::File& shown)
    {
        return TestWindow::pumpUntil ([this, shown]
                                      {
                                          auto& contents = browser->getDisplayComponent()->directoryContentsList;
                                          auto* rows = list().getViewport()->getViewedComponent();
                                          return browser->getRoot() == shown && contents.getDirectory() == shown
                                                 && ! contents.isStillLoading() && contents.getNumFiles() > 0
                                                 && rows != nullptr && rows->getHeight() == contents.getNumFiles() * list().getRowHeight()
                                                 && list().getNumSelectedRows() == 0;
                                      });
    }

    juce::ListBox& list() { return dynamic_cast<juce::ListBox&> (*browser->getDisplayComponent()); }

    // One or two clicks on the file's row, as a hand makes them; false when the list has no such row.
    bool clickRow (const juce::File& file, int clicks = 1)
    {
        auto& contents = browser->getDisplayComponent()->directoryContentsList;
        int row = -1;
        for (int i = 0; i < contents.getNumFiles() && row < 0; ++i)
            if (contents.getFile (i) == file)
                row = i;
        if (row < 0)
            return false;

        const auto at = list().getRowPosition (row, true).getCentre().toFloat();
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        TestWindow::mouseEventOn (list(), at, {}, 1000);
        for (int i = 0; i < clicks; ++i)
        {
            TestWindow::mouseEventOn (list(), at, down, i == 0 ? 10 : 80);
            TestWindow::mouseEventOn (list(), at, {}, 80);
        }
        TestWindow::pump (50);
        return true;
    }

    juce::String fileBox()
    {
        for (auto* child : browser->getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box->getText();
        return "(no file box)";
    }

    juce::Button* openButton()
    {
        juce::Button* found = nullptr;
        std::function<void (juce::Component&)> search = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Open")
                    found = b;
                search (*child);
            }
        };
        search (*chooser);
        return found;
    }

    void clickOpen()
    {
        auto* open = openButton();
        ASSERT_NE (open, nullptr);
        focusWindowOf (*open);
        TestWindow::clickComponent (*open);
        TestWindow::pump (100);
    }

    // Open took the chooser away and brought up the options: "Import" there, and the options go.
    void importWithTheOptions()
    {
        ASSERT_TRUE (TestWindow::pumpUntil ([this] { return chooser == nullptr; }));
        auto* options = findDialog ("MIDI file import option");
        ASSERT_NE (options, nullptr);
        auto* view = dynamic_cast<MidiImportOptionView*> (options->getContentComponent());
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (clickUntil (view->importButton, dialogLeftModalState ("MIDI file import option")));
        ASSERT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("MIDI file import option", 0) == nullptr; }));
    }

    size_t numTracks() { return document.getCurrentPattern()->getTracks().size(); }

    // Whether the framework's comparisons of names reach the counter, once a folder of several
    // entries was listed: the linker sends them there, unless the build optimises across the
    // framework's objects at link time (Release), which may compile them inline.
    static bool comparisonsAreCounted() { return NameComparisons::count() > 0; }

    juce::DirectoryContentsList& contents() { return browser->getDisplayComponent()->directoryContentsList; }

    // The list shows every entry its listing holds: the rows it last took in, all there.
    bool listShowsWhatIsListed()
    {
        const bool shown = TestWindow::pumpUntil ([this]
                                                  {
                                                      auto* rows = list().getViewport()->getViewedComponent();
                                                      return rows != nullptr && rows->getHeight() == contents().getNumFiles() * list().getRowHeight();
                                                  });
        TestWindow::pump (50);
        return shown;
    }

    // Lets the held listing go on until it lists more than it did (or all), holds it again, and
    // waits for the list to show what it listed. The listing sends its news before the thread
    // comes back to the gate, so the list takes them while the thread is held.
    bool listMore (ListingGate& gate)
    {
        const auto before = contents().getNumFiles();
        for (int turn = 0; turn < 1000 && contents().getNumFiles() == before && contents().isStillLoading(); ++turn)
            if (! gate.passOneTurn())
                return false;
        return (contents().getNumFiles() > before || ! contents().isStillLoading()) && listShowsWhatIsListed();
    }

    int rowOf (const juce::File& file)
    {
        for (int i = 0; i < contents().getNumFiles(); ++i)
            if (contents().getFile (i) == file)
                return i;
        return -1;
    }

    // The names of the highlighted rows as the list paints them, as "file:" would list them.
    juce::String highlighted()
    {
        juce::StringArray names;
        for (int i = 0; i < contents().getNumFiles(); ++i)
            if (list().isRowSelected (i))
                names.add (contents().getFile (i).getFileName());
        return names.joinIntoString (", ");
    }

    // A folder of that many one-track MIDI files, "clip 0000.mid" on, made in a shuffled order: a
    // file system that lists in the order of making (or its reverse) does not list them sorted
    // either. Their names, sorted.
    std::vector<juce::String> makeClips (const juce::File& clips, int count)
    {
        clips.createDirectory();
        std::vector<juce::String> names;
        for (int i = 0; i < count; ++i)
            names.push_back ("clip " + juce::String (i).paddedLeft ('0', 4) + ".mid");
        auto made = names;
        std::shuffle (made.begin(), made.end(), std::mt19937 (1));
        const auto oneTrack = SmfBuilder::file (1, 96, { { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) } });
        for (const auto& name : made)
            SmfBuilder::write (clips.getChildFile (name), oneTrack);
        return names;
    }

    TrevantDocument document;
    const juce::File workingFolder = juce::File::getCurrentWorkingDirectory();
    juce::File folder, inner;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
    juce::Component::SafePointer<juce::FileBrowserComponent> browser;
    juce::Component::SafePointer<juce::FileChooserDialogBox> chooser;
};

TEST_F (ImportChooserList, AFileChosenInOneFolderIsNotTakenFromAnother)
{
    const auto round = [this] (bool doubleClick)
    {
        SCOPED_TRACE (doubleClick ? "a double click into the folder" : "the folder clicked, then Open");
        document.resetToNewSong();
        ASSERT_EQ (numTracks(), 1u);
        ASSERT_TRUE (openChooser());

        ASSERT_TRUE (clickRow (folder.getChildFile ("two.mid")));
        EXPECT_EQ (fileBox(), "two.mid");
        EXPECT_TRUE (openButton()->isEnabled());

        if (doubleClick)
        {
            ASSERT_TRUE (clickRow (inner, 2));
        }
        else
        {
            // A folder highlighted chooses nothing; Open enters it.
            ASSERT_TRUE (clickRow (inner));
            EXPECT_EQ (browser->getHighlightedFile(), inner);
            EXPECT_EQ (fileBox(), "");
            EXPECT_TRUE (openButton()->isEnabled()) << "Open enters the highlighted folder";
            clickOpen();
            ASSERT_NE (chooser, nullptr) << "Open took the file chosen before";
        }

        // In the other folder nothing is chosen: Open takes nothing from the one left behind.
        ASSERT_TRUE (listShows (inner));
        EXPECT_EQ (fileBox(), "");
        EXPECT_FALSE (openButton()->isEnabled());
        clickOpen();
        ASSERT_NE (chooser, nullptr) << "Open took the file chosen before";
        EXPECT_EQ (findDialog ("MIDI file import option", 200), nullptr);
        EXPECT_EQ (browser->getNumSelectedFiles(), 0);

        // The file chosen there is the one Open takes.
        ASSERT_TRUE (clickRow (inner.getChildFile ("one.mid")));
        EXPECT_EQ (fileBox(), "one.mid");
        ASSERT_TRUE (openButton()->isEnabled());
        clickOpen();
        ASSERT_NO_FATAL_FAILURE (importWithTheOptions());
        EXPECT_EQ (numTracks(), 2u) << "the one track of inner/one.mid came in";
    };

    for (const bool doubleClick : { false, true })
    {
        round (doubleClick);

        // What a failed round left open goes.
        if (chooser != nullptr)
            chooser->exitModalState (0);
        if (auto* options = findDialog ("MIDI file import option", 0))
            options->exitModalState (0);
        TestWindow::pumpUntil ([this] { return chooser == nullptr && findDialog ("MIDI file import option", 0) == nullptr; });
    }
}

// A folder of 300 MIDI files, entered with a double click, is listed in turns; the 10th row is
// clicked while files that sort above it are still to come, and an arrow key moves on from it
// while more come: the highlight stays on the file clicked, "file:" shows it, and Open imports
// the file highlighted at the end.
TEST_F (ImportChooserList, WhatIsHighlightedWhileAFolderIsListedIsWhatOpenTakes)
{
    const auto clips = folder.getChildFile ("clips");
    const auto names = makeClips (clips, 300);

    ASSERT_TRUE (openChooser());
    ASSERT_EQ (numTracks(), 1u);

    std::optional<ListingGate> gate;
    gate.emplace (contents().getTimeSliceThread());
    ASSERT_TRUE (gate->held());

    ASSERT_TRUE (clickRow (clips, 2));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return browser->getRoot() == clips && contents().getDirectory() == clips; }));
    ASSERT_TRUE (listMore (*gate));
    ASSERT_TRUE (contents().isStillLoading());

    // The 10th row, or the visible row nearest it under which a file that sorts above it is still
    // to be listed.
    const auto visibleRows = std::min (list().getViewport()->getViewHeight() / list().getRowHeight(), contents().getNumFiles());
    ASSERT_GT (visibleRows, 0);
    const auto comesAbove = [&] (int row)
    {
        const auto shownName = contents().getFile (row).getFileName();
        return std::any_of (names.begin(), names.end(), [&] (const juce::String& name)
                            { return name < shownName && rowOf (clips.getChildFile (name)) < 0; });
    };
    int row = -1;
    for (int distance = 0; distance < visibleRows && row < 0; ++distance)
        for (const int candidate : { 9 + distance, 9 - distance })
            if (row < 0 && juce::isPositiveAndBelow (candidate, visibleRows) && comesAbove (candidate))
                row = candidate;
    ASSERT_GE (row, 0) << "the first turn listed the files that sort first";

    const auto clicked = contents().getFile (row);
    ASSERT_TRUE (clickRow (clicked));
    EXPECT_EQ (highlighted(), clicked.getFileName());
    EXPECT_EQ (fileBox(), clicked.getFileName());

    // Files that sort above it arrive.
    while (rowOf (clicked) == row && contents().isStillLoading())
        ASSERT_TRUE (listMore (*gate));
    ASSERT_GT (rowOf (clicked), row);
    EXPECT_EQ (highlighted(), clicked.getFileName()) << "the highlight stays on the file clicked";
    EXPECT_EQ (browser->getHighlightedFile(), clicked);
    EXPECT_EQ (fileBox(), clicked.getFileName());

    // Down goes on from the file clicked, where it is now.
    const auto next = contents().getFile (rowOf (clicked) + 1);
    ASSERT_NE (next, juce::File());
    ASSERT_TRUE (TestWindow::keyTo (list(), juce::KeyPress (juce::KeyPress::downKey)));
    TestWindow::pump (50);
    EXPECT_EQ (highlighted(), next.getFileName());
    EXPECT_EQ (fileBox(), next.getFileName());

    if (contents().isStillLoading())
        ASSERT_TRUE (listMore (*gate));
    EXPECT_EQ (highlighted(), next.getFileName());
    EXPECT_EQ (fileBox(), next.getFileName());

    // The rest listed: still the same. The highlighted file alone has two tracks.
    gate.reset();
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! contents().isStillLoading(); }));
    ASSERT_TRUE (listShowsWhatIsListed());
    ASSERT_EQ (contents().getNumFiles(), (int) names.size());
    EXPECT_EQ (highlighted(), next.getFileName());
    EXPECT_EQ (fileBox(), next.getFileName());
    SmfBuilder::write (next, SmfBuilder::file (1, 96, {
        { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
        { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
    }));

    clickOpen();
    ASSERT_NO_FATAL_FAILURE (importWithTheOptions());
    EXPECT_EQ (numTracks(), 3u) << "the two tracks of " << next.getFileName() << " came in";
}

// MIDI files and a folder whose names hold bytes that are no UTF-8, beside one that differs only
// in such a byte: each is listed, chosen with a click and imported as any other, the file of its
// own bytes; the folder opens with a double click and its file is imported too.
TEST_F (ImportChooserList, FilesAndFoldersNamedInBytesThatAreNoUtf8AreImported)
{
    const auto root = folder.getFullPathName().toStdString() + "/";
    const auto named = [] (const std::string& path) { return juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str()))); };
    const auto twoTracks = SmfBuilder::file (1, 96, {
        { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
        { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
    });
    const auto oneTrack = SmfBuilder::file (1, 96, { { SmfBuilder::on (0, 3, 64, 100), SmfBuilder::off (24, 3, 64) } });
    const auto musik = named (root + "M\xfcsik.mid");
    const auto odd = named (root + "Gr\xf6\xdf" "e \xe2\x82");
    SmfBuilder::write (musik, twoTracks);
    SmfBuilder::write (named (root + "M\xe4sik.mid"), oneTrack);
    ASSERT_TRUE (odd.createDirectory());
    SmfBuilder::write (odd.getChildFile ("one.mid"), oneTrack);

    ASSERT_TRUE (openChooser());
    ASSERT_TRUE (clickRow (musik)) << "not listed";
    EXPECT_EQ (fileBox().toStdString(), "M\xfcsik.mid");
    EXPECT_EQ (browser->getHighlightedFile(), musik);
    clickOpen();
    ASSERT_NO_FATAL_FAILURE (importWithTheOptions());
    EXPECT_EQ (numTracks(), 3u) << "the two tracks of the file clicked came in";

    ASSERT_TRUE (openChooser());
    ASSERT_TRUE (clickRow (odd, 2)) << "not listed";
    ASSERT_TRUE (listShows (odd));
    ASSERT_TRUE (clickRow (odd.getChildFile ("one.mid")));
    EXPECT_EQ (fileBox(), "one.mid");
    clickOpen();
    ASSERT_NO_FATAL_FAILURE (importWithTheOptions());
    EXPECT_EQ (numTracks(), 4u) << "the track of the file in the folder came in";
}

// Every text of the list reads at least as well as WCAG asks of body text (4.5:1), also on a
// selected row; the selection stands out from the list as the File dialog's does, in its colour.
TEST_F (ImportChooserList, TheListReadsWellAndShowsItsSelection)
{
    ASSERT_TRUE (openChooser());
    const auto file = folder.getChildFile ("two.mid");
    auto& contents = browser->getDisplayComponent()->directoryContentsList;
    int row = -1;
    for (int i = 0; i < contents.getNumFiles(); ++i)
        if (contents.getFile (i) == file)
            row = i;
    ASSERT_GE (row, 0);

    const auto rowArea = list().getRowPosition (row, true);
    ASSERT_GT (rowArea.getWidth(), 450) << "wide enough for the size and date columns";
    const auto sizeX = juce::roundToInt ((float) rowArea.getWidth() * 0.7f);
    const auto nameArea = rowArea.withTrimmedLeft (32).withWidth (sizeX - 32);
    const auto detailsArea = rowArea.withTrimmedLeft (sizeX);
    const auto listBackground = list().findColour (juce::ListBox::backgroundColourId);

    for (const bool selected : { false, true })
    {
        SCOPED_TRACE (selected ? "selected" : "not selected");
        if (selected)
        {
            ASSERT_TRUE (clickRow (file));
            ASSERT_EQ (browser->getHighlightedFile(), file);
        }

        const auto picture = TestWindow::snapshot (list());
        const auto behind = commonestColour (picture, rowArea);
        if (selected)
        {
            EXPECT_EQ (behind, selectedRowColour) << behind.toDisplayString (false);
            EXPECT_GE (contrastRatio (behind, listBackground), 2.5) << behind.toDisplayString (false) << " on "
                                                                   << listBackground.toDisplayString (false);
        }
        else
        {
            EXPECT_EQ (behind, listBackground) << behind.toDisplayString (false);
        }

        EXPECT_GE (textContrast (picture, nameArea, behind), 4.5) << "the name";
        EXPECT_GE (textContrast (picture, detailsArea, behind), 4.5) << "the size and date";
    }
}

// A folder is listed as it is read, in order of name: the comparisons of names that costs grow as
// n log n with the folder's n files (not as n squared, sorting the whole list after each file).
// Counted from the folder's entering until it is listed whole.
TEST_F (ImportChooserList, TheComparisonsOfNamesThatListAFolderGrowAsNLogN)
{
    ASSERT_TRUE (openChooser());

    for (const int files : { 500, 4000 })
    {
        SCOPED_TRACE (juce::String (files) + " files");
        const auto clips = folder.getChildFile ("clips " + juce::String (files));
        makeClips (clips, files);
        const auto bound = (std::int64_t) (8.0 * files * std::log2 ((double) files));

        const auto before = NameComparisons::count();
        const auto made = [before] { return NameComparisons::count() - before; };
        browser->setRoot (clips);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return made() > bound || (contents().getDirectory() == clips
                                                                            && ! contents().isStillLoading()); }));
        if (! comparisonsAreCounted())
            GTEST_SKIP() << "this build compiles the framework's comparisons of names where they cannot be counted";
        EXPECT_GE (made(), files - 1) << "fewer than sorting takes: not every comparison was counted";
        EXPECT_LE (made(), bound);

        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! contents().isStillLoading(); }));
        ASSERT_EQ (contents().getNumFiles(), files);
        for (int i = 1; i < files; ++i)
            ASSERT_LT (contents().getFile (i - 1).getFileName().compareNatural (contents().getFile (i).getFileName()), 0) << i;
    }
}

// The list takes the listing's news and the keys while the listing sorts what it read: its
// thread, held inside a comparison of names, holds nothing the list waits for.
TEST_F (ImportChooserList, TheListTakesItsNewsAndKeysWhileTheListingSorts)
{
    const auto clips = folder.getChildFile ("clips");
    makeClips (clips, 1000);
    ASSERT_TRUE (openChooser());

    std::optional<ListingGate> gate;
    gate.emplace (contents().getTimeSliceThread());
    ASSERT_TRUE (gate->held());
    ASSERT_TRUE (clickRow (clips, 2));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return browser->getRoot() == clips && contents().getDirectory() == clips; }));
    ASSERT_TRUE (listMore (*gate));
    ASSERT_TRUE (contents().isStillLoading());

    if (! comparisonsAreCounted())
        GTEST_SKIP() << "this build compiles the framework's comparisons of names where they cannot be held";

    const auto first = contents().getFile (0);
    ASSERT_TRUE (clickRow (first));
    ASSERT_EQ (highlighted(), first.getFileName());

    {
        // Turns go to the thread's other work too (the rows' icons): they pass until the listing's
        // turn compares names.
        NameComparisons::ScopedHold sorting (std::chrono::seconds (10));
        gate->letOneTurnGo();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestWindow::patientMs;
        while (! sorting.isHeld() && juce::Time::getMillisecondCounter() < end)
            if (gate->held (1))
                gate->letOneTurnGo();
        ASSERT_TRUE (sorting.isHeld());

        contents().sendSynchronousChangeMessage();
        ASSERT_TRUE (TestWindow::keyTo (list(), juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_FALSE (sorting.deadlinePassed()) << "the list waited for the listing's sort";
        EXPECT_NE (highlighted(), first.getFileName());
        EXPECT_EQ (fileBox(), highlighted());
    }

    gate.reset();
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! contents().isStillLoading(); }));
    ASSERT_TRUE (listShowsWhatIsListed());
    EXPECT_EQ (contents().getNumFiles(), 1000);
}

// A program may choose a file by its name (the browser's setFileName) once its folder is read,
// before the list has taken the listing's news: the list shows that folder at once, and its news,
// when they come, leave the file chosen, highlighted and taken by Open.
TEST_F (ImportChooserList, AFileChosenByNameBeforeTheListTakesTheListingsNewsStaysChosen)
{
    ASSERT_TRUE (openChooser());
    browser->setRoot (inner);

    // The folder read whole on the listing's thread while no message is handled.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestWindow::patientMs;
    while (contents().isStillLoading() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    ASSERT_FALSE (contents().isStillLoading());

    browser->setFileName ("one.mid");
    ASSERT_EQ (browser->getNumSelectedFiles(), 1);
    ASSERT_TRUE (listShowsWhatIsListed());
    EXPECT_EQ (highlighted(), "one.mid");
    EXPECT_EQ (fileBox(), "one.mid");
    ASSERT_EQ (browser->getNumSelectedFiles(), 1);
    EXPECT_EQ (browser->getSelectedFile (0), inner.getChildFile ("one.mid"));
    ASSERT_TRUE (openButton()->isEnabled());

    clickOpen();
    ASSERT_NO_FATAL_FAILURE (importWithTheOptions());
    EXPECT_EQ (numTracks(), 2u) << "the one track of inner/one.mid came in";
}

// A row clicked, or the last row taken with End, while the folder is still listed stays in view
// as rows arrive above it.
TEST_F (ImportChooserList, TheHighlightedRowStaysInViewAsRowsArriveAboveIt)
{
    const auto clips = folder.getChildFile ("clips");
    makeClips (clips, 600);

    const struct
    {
        const char* name;
        bool endKey;
    } cases[] = { { "the last row in view clicked", false }, { "End pressed", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (openChooser());

        std::optional<ListingGate> gate;
        gate.emplace (contents().getTimeSliceThread());
        ASSERT_TRUE (gate->held());
        ASSERT_TRUE (clickRow (clips, 2));
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return browser->getRoot() == clips && contents().getDirectory() == clips; }));
        ASSERT_TRUE (listMore (*gate));
        ASSERT_TRUE (contents().isStillLoading());

        auto& viewport = *list().getViewport();
        const auto rowsInView = viewport.getViewHeight() / list().getRowHeight();
        ASSERT_LT (rowsInView, contents().getNumFiles());
        if (c.endKey)
            ASSERT_TRUE (TestWindow::keyTo (list(), juce::KeyPress (juce::KeyPress::endKey)));
        else
            ASSERT_TRUE (clickRow (contents().getFile (rowsInView - 1)));
        TestWindow::pump (50);

        const auto chosen = browser->getHighlightedFile();
        ASSERT_NE (chosen, juce::File());
        ASSERT_EQ (fileBox(), chosen.getFileName());
        const auto inView = [&]
        {
            const auto area = list().getRowPosition (rowOf (chosen), true);
            return area.getY() >= viewport.getY() && area.getBottom() <= viewport.getY() + viewport.getViewHeight();
        };
        ASSERT_TRUE (inView());

        const auto rowBefore = rowOf (chosen);
        while (contents().isStillLoading())
        {
            ASSERT_TRUE (listMore (*gate));
            EXPECT_TRUE (inView()) << "row " << rowOf (chosen) << ", view from " << viewport.getViewPositionY();
        }
        EXPECT_GT (rowOf (chosen), rowBefore) << "rows came above it";
        EXPECT_EQ (highlighted(), chosen.getFileName());
        EXPECT_EQ (fileBox(), chosen.getFileName());

        gate.reset();
        chooser->exitModalState (0);
        ASSERT_TRUE (TestWindow::pumpUntil ([this] { return chooser == nullptr; }));
    }
}
}
