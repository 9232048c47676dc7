#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "support/NotUtf8.h"
#include "support/TestWindow.h"
#include "ui/CommonBar.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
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
    document.addDocInfoListener (&before);

    auto main = std::make_unique<TrevantMainComponent> (&document);
    document.addDocInfoListener (&after);
    EXPECT_TRUE (before.received.empty());   // not while it is being built

    TestWindow::pumpUntil ([&] { return ! before.received.empty() && ! after.received.empty(); });
    EXPECT_EQ (before.received, std::vector<int> { DocInfoFlag::all });
    EXPECT_EQ (after.received, std::vector<int> { DocInfoFlag::all });

    TestWindow::pump (100);
    EXPECT_EQ (before.received.size(), 1u);

    main.reset();
    document.removeDocInfoListener (&after);
    document.removeDocInfoListener (&before);
}

TEST (MainComponentRefresh, TheUpdateCheckRunsOnceAtLeast100msLater)
{
    TrevantDocument document;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::vector<double> calls;
    juce::String askedProduct, askedVersion;

    TrevantMainComponent main (&document);
    main.updateCheck = [&] (const juce::String& product, const juce::String& version, juce::String&)
    {
        calls.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        askedProduct = product;
        askedVersion = version;
        return false;
    };

    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! calls.empty(); }));
    TestWindow::pump (1200);   // two more ticks of the one-shot timer

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_GE (calls[0], 100.0);
    EXPECT_EQ (askedProduct, "Tolvane");
    EXPECT_EQ (askedVersion, "1.6.1");
    EXPECT_TRUE (main.getCommonBar().updateButton.getButtonText().isEmpty());
    EXPECT_TRUE (main.getCommonBar().updateButton.getBounds().isEmpty());
}

TEST (MainComponentRefresh, ANewerVersionShowsTheUpdateButton)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.updateCheck = [] (const juce::String&, const juce::String&, juce::String& page)
    {
        page = "https://example.invalid/download";
        return true;
    };

    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return main.getCommonBar().updateButton.getButtonText().isNotEmpty(); }));
    const auto& button = main.getCommonBar().updateButton;
    EXPECT_EQ (button.getButtonText(), "Update available");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (758, 2, 100, 20));
    EXPECT_TRUE (button.isVisible());

    juce::StringArray opened;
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
        EXPECT_EQ (main.isInterestedInFileDrag (c.files), c.accepted);

        // As the window's drop target sees a drag over the track rows.
        juce::ComponentPeer::DragInfo drag;
        drag.files = c.files;
        drag.position = { 500, 300 };
        EXPECT_EQ (window.peer().handleDragMove (drag), c.accepted);
        window.peer().handleDragExit (drag);
    }
}

// A drop hands the names over as the system has them. One that is no UTF-8 names no file a
// juce::File reaches (a name made of its bytes names another file or none): the drop is refused.
TEST (MainComponentDrop, RefusesNamesThatAreNoUtf8)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow window (main);

    for (const auto& sequence : NotUtf8::sequences())
    {
        SCOPED_TRACE (sequence.family);
        const auto name = "/songs/a" + NotUtf8::inName (sequence.bytes) + ".mid";
        const juce::StringArray files { "/songs/b.mid", juce::String::fromUTF8 (name.data(), (int) name.size()) };
        EXPECT_FALSE (main.isInterestedInFileDrag (files));

        juce::ComponentPeer::DragInfo drag;
        drag.files = files;
        drag.position = { 500, 300 };
        EXPECT_FALSE (window.peer().handleDragMove (drag));
        window.peer().handleDragExit (drag);
    }
}
