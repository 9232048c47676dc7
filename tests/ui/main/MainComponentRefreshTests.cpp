/*
 * Covers what the main component does once it is built: its first refresh of document-info
 * listeners, the delayed update check and the button that check may show, and the drags and drops
 * of files on its window. RecordingListener keeps every notification it receives. Each test swaps
 * in its own update check and download-page opener through the component's function members, so it
 * sets the answer and sees every call. Drags go through the test window's peer, as the platform's
 * drop target would hand them over.
 */
#include "../DesktopHelpers.h"
#include "../import/SmfBuilder.h"

#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "support/NotUtf8.h"
#include "support/TestWindow.h"
#include "ui/CommonBar.h"
#include "ui/MidiImportOptionView.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each notification's flags in arrival order, so a test can check both how many came and
// what they said.
struct RecordingListener : DocInfoUpdateListener
{
    void docInfoUpdated (int flags) override { received.push_back (flags); }
    std::vector<int> received;
};

}

//==============================================================================
TEST (MainComponentRefresh, TheFirstRefreshTellsEveryListenerEverythingOnce)
{
    TrevantDocument document;
    RecordingListener before, after;
    // Registered before the main component exists; `after` is registered only once it is built.
    document.addDocInfoListener (&before);

    auto main = std::make_unique<TrevantMainComponent> (&document);
    document.addDocInfoListener (&after);
    EXPECT_TRUE (before.received.empty());   // not while it is being built

    // Both listeners hear the same single notification, so the first refresh is sent after
    // construction and reaches listeners added in between.
    TestWindow::pumpUntil ([&] { return ! before.received.empty() && ! after.received.empty(); });
    EXPECT_EQ (before.received, std::vector<int> { DocInfoFlag::all });
    EXPECT_EQ (after.received, std::vector<int> { DocInfoFlag::all });

    // Further messages bring no second notification.
    TestWindow::pump (100);
    EXPECT_EQ (before.received.size(), 1u);

    // The listeners are removed before they go out of scope, since the document they are
    // registered with outlives them.
    main.reset();
    document.removeDocInfoListener (&after);
    document.removeDocInfoListener (&before);
}

TEST (MainComponentRefresh, TheUpdateCheckRunsOnceAtLeast100msLater)
{
    TrevantDocument document;
    // Taken before construction, so the 100 ms delay is measured from when the component was made.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::vector<double> calls;
    juce::String askedProduct, askedVersion;

    TrevantMainComponent main (&document);
    // Assigned before any message is pumped, so the delayed check calls this function and not the
    // one the component starts with.
    main.updateCheck = [&] (const juce::String& product, const juce::String& version, juce::String&)
    {
        calls.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        askedProduct = product;
        askedVersion = version;
        return false;
    };

    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! calls.empty(); }));
    // Keeps pumping long after the first call, so a repeating timer would show up as a second
    // entry.
    TestWindow::pump (1200);   // two more ticks of the one-shot timer

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_GE (calls[0], 100.0);
    EXPECT_EQ (askedProduct, "Tolvane");
    EXPECT_EQ (askedVersion, "1.6.1");
    // A check that answers false leaves the update button without text and with empty bounds.
    EXPECT_TRUE (main.getCommonBar().updateButton.getButtonText().isEmpty());
    EXPECT_TRUE (main.getCommonBar().updateButton.getBounds().isEmpty());
}

TEST (MainComponentRefresh, ANewerVersionShowsTheUpdateButton)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.updateCheck = [] (const juce::String&, const juce::String&, juce::String& page)
    {
        // The check returns true and fills in the page through its out-parameter; the button later
        // passes that page on to openDownloadPage.
        page = "https://example.invalid/download";
        return true;
    };

    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return main.getCommonBar().updateButton.getButtonText().isNotEmpty(); }));
    const auto& button = main.getCommonBar().updateButton;
    EXPECT_EQ (button.getButtonText(), "Update available");
    // Placed near the common bar's right end: 758 + 100 = 858 of the default 880 px width.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (758, 2, 100, 20));
    EXPECT_TRUE (button.isVisible());

    juce::StringArray opened;
    // Replaced before the click, so the page goes to the test and not to the component's own
    // opener.
    main.openDownloadPage = [&] (const juce::String& page) { opened.add (page); };
    main.getCommonBar().updateButton.triggerClick();   // the click comes as a message
    TestWindow::pumpUntil ([&] { return ! opened.isEmpty(); });
    EXPECT_EQ (opened, juce::StringArray ("https://example.invalid/download"));
}

//==============================================================================
TEST (MainComponentDrop, TakesOnlyDragsOfMidiFilesNamedInLowerCase)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow window (main);

    // Only the lower-case extensions .mid, .midi and .smf are accepted, and every file in a drag
    // must have one: a single .MID or .sng spoils a drag of several files.
    const struct { juce::StringArray files; bool accepted; } cases[] = {
        { { "/songs/a.mid" }, true },
        { { "/songs/a.midi" }, true },
        { { "/songs/a.smf" }, true },
        { { "/songs/a.mid", "/songs/b.smf" }, true },
        { { "/songs/a.MID" }, false },
        { { "/songs/a.mid", "/songs/b.MID" }, false },
        { { "/songs/a.Smf" }, false },
        { { "/songs/a.txt" }, false },
        { { "/songs/a.mid.txt" }, false },
        { { "/songs/mid" }, false },
        { { "/songs/a.sng", "/songs/b.mid" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (", "));
        // Asks the component directly; the peer call below checks that the same answer comes
        // through the window's drop target.
        EXPECT_EQ (main.isInterestedInFileDrag (c.files), c.accepted);

        // As the window's drop target sees a drag over the track rows.
        juce::ComponentPeer::DragInfo drag;
        drag.files = c.files;
        drag.position = { 500, 300 };
        // The peer reports whether the component under the position took the drag.
        EXPECT_EQ (window.peer().handleDragMove (drag), c.accepted);
        // Ends the drag so the next case starts without one in progress.
        window.peer().handleDragExit (drag);
    }
}

// A drop hands the names over as the system has them. Files whose names hold bytes that are no
// UTF-8, of every family, are taken and imported as any other, each the file of its own bytes.
TEST (MainComponentDrop, TakesAndImportsMidiFilesNamedInBytesThatAreNoUtf8)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    // The update check is switched off so it cannot open anything while the import dialog runs.
    main.updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
    main.setSize (900, 600);
    TestWindow window (main);

    // createTempFile only picks an unused name; the directory is made on the next line.
    const auto folder = juce::File::createTempFile ("dropped");
    ASSERT_TRUE (folder.createDirectory());
    // One track holding a single note on and its note off, written to every file.
    const auto oneTrack = SmfBuilder::file (1, 96, { { SmfBuilder::on (0, 3, 64, 100), SmfBuilder::off (24, 3, 64) } });
    juce::StringArray files;

    for (const auto& sequence : NotUtf8::sequences())
    {
        // The name is built as raw bytes, with the sequence that is not UTF-8 placed between "a"
        // and ".mid".
        const auto name = folder.getFullPathName().toStdString() + "/a" + NotUtf8::inName (sequence.bytes) + ".mid";
        files.add (juce::String::fromUTF8 (name.data(), (int) name.size()));
        // The string must give back exactly the same bytes; if it did not, the drop would name a
        // file other than the one written.
        ASSERT_EQ (files[files.size() - 1].toStdString(), name);
        SmfBuilder::write (juce::File (files[files.size() - 1]), oneTrack);
    }

    EXPECT_TRUE (main.isInterestedInFileDrag (files));

    // Dragged over the track rows and let go there, as the window's drop target sees it.
    juce::ComponentPeer::DragInfo drag;
    drag.files = files;
    drag.position = { 500, 300 };
    EXPECT_TRUE (window.peer().handleDragMove (drag));
    // The drop opens the import options dialog, which the test then finds by its title.
    EXPECT_TRUE (window.peer().handleDragDrop (drag));

    auto* options = DesktopHelpers::findDialog ("MIDI file import option");
    ASSERT_NE (options, nullptr);
    auto* view = dynamic_cast<MidiImportOptionView*> (options->getContentComponent());
    ASSERT_NE (view, nullptr);
    // Clicks import until the dialog is no longer modal, so the import has run before the track
    // count is read.
    ASSERT_TRUE (DesktopHelpers::clickUntil (view->importButton, DesktopHelpers::dialogLeftModalState ("MIDI file import option")));
    // The new song's one track plus one track for each dropped file, so each file was imported
    // once.
    EXPECT_EQ (document.getCurrentPattern()->getTracks().size(), 1u + (size_t) files.size());

    DesktopHelpers::closeAll();
    EXPECT_TRUE (folder.deleteRecursively());
}
