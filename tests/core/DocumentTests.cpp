/*
 * Tests TrevantDocument's defaults and its listener notifications. Listeners receive flag values
 * either at once or through asynchronous posts; two posts made in a row arrive as one, and posts
 * still pending when the document is destroyed are never delivered. A host-transport flag set from
 * the engine side is turned into a refresh on the message thread, either by handleAsyncUpdate or
 * by the document's timer. Other tests cover beat-to-pixel conversion, the undo buttons,
 * recognising song files by their root element, the log shared between documents, and the
 * constants in Globals.
 */
#include "TrackTestSupport.h"

#include "core/Globals.h"
#include "TolvaneResources.h"
#include "core/TrevantDocument.h"
#include "ui/LogoImage.h"

#include <gtest/gtest.h>

namespace
{
// Appends each flag value it receives and then runs the optional hook, so a test can change the
// listener list in the middle of a notification.
struct RecordingListener : DocInfoUpdateListener
{
    void docInfoUpdated (int flags) override
    {
        received.push_back (flags);
        if (onUpdate)
            onUpdate();
    }

    std::vector<int> received;
    std::function<void()> onUpdate;
};

using TrackTest::pumpMessages;
}

TEST (Document, NewDocumentState)
{
    TrevantDocument::getSettingsFile().deleteFile();   // defaults, whatever earlier tests saved
    TrevantDocument document;

    EXPECT_FALSE (document.isModified());
    EXPECT_TRUE (document.getFilePath().isEmpty());
    ASSERT_EQ (document.getPatterns().size(), 1u);
    EXPECT_EQ (document.getCurrentPattern(), document.getPatterns().front());
    EXPECT_EQ (document.getCurrentPattern()->getName(), "Pattern1");
    ASSERT_EQ (document.getCurrentPattern()->getTracks().size(), 1u);
    EXPECT_EQ (document.getCurrentPattern()->getTracks().front()->getName(), "Track1");
    EXPECT_TRUE (document.patternMode.load());
    EXPECT_EQ (document.numerator, 4);
    EXPECT_EQ (document.denominator, 4);
    EXPECT_FALSE (document.isBypassed());
    EXPECT_EQ (document.getZoomPercent(), 100);
    EXPECT_FLOAT_EQ (document.defaultVelocity, 90.0f / 127.0f);
    EXPECT_EQ (document.centreNoteNo, 36);
    EXPECT_EQ (document.mainWindowWidth, 880);
    EXPECT_EQ (document.mainWindowHeight, 600);
    EXPECT_DOUBLE_EQ (document.sampleRate, 48000.0);
    EXPECT_EQ (document.blockSize, 512);
    EXPECT_FALSE (document.hosted);
    EXPECT_TRUE (document.resetRequested.load());
    // A new pattern's uuid is 32 lowercase hexadecimal characters.
    EXPECT_EQ (document.getCurrentPattern()->getUuid().length(), 32);
    EXPECT_TRUE (document.getCurrentPattern()->getUuid().containsOnly ("0123456789abcdef"));
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               juce::Colour (0xff323e44));   // the framework's dark window background, kept
}

TEST (Document, EngineSwitchAndZoomOfTheCommonBar)
{
    TrevantDocument document;
    // Bypassing clears the on flag that the engine reads.
    document.setBypassed (true);
    EXPECT_FALSE (document.on.load());
    EXPECT_TRUE (document.isBypassed());
    // A request for 50 percent leaves the zoom at 100.
    document.setZoomPercent (50);
    EXPECT_EQ (document.getZoomPercent(), 100);
}

TEST (Document, MarkChangedPostsOneNotification)
{
    TrevantDocument document;
    RecordingListener listener;
    document.addDocInfoListener (&listener);

    // Two changes in a row give a single modifiedState notification once the message loop runs,
    // and none before it.
    document.markChanged();
    document.markChanged();
    EXPECT_TRUE (document.isModified());
    EXPECT_TRUE (listener.received.empty());   // asynchronous

    pumpMessages (30);
    EXPECT_EQ (listener.received, std::vector<int> { DocInfoFlag::modifiedState });
    document.removeDocInfoListener (&listener);
}

TEST (Document, ListenersRegisteredTwiceAreCalledTwiceAndRemovedTogether)
{
    TrevantDocument document;
    RecordingListener listener;
    document.addDocInfoListener (&listener);
    document.addDocInfoListener (&listener);

    // Sent synchronously (false), so both registrations are recorded at once; zoom's flag value is
    // 128.
    document.notifyListeners (DocInfoFlag::zoom, false);
    EXPECT_EQ (listener.received, (std::vector<int> { 128, 128 }));

    // One remove drops both registrations.
    document.removeDocInfoListener (&listener);
    document.notifyListeners (DocInfoFlag::zoom, false);
    EXPECT_EQ (listener.received.size(), 2u);
}

TEST (Document, ListenersMayRemoveThemselvesAndOthersDuringAWalk)
{
    TrevantDocument document;
    RecordingListener first, second, third, added;
    document.addDocInfoListener (&first);
    document.addDocInfoListener (&second);
    document.addDocInfoListener (&third);

    // The second removes the first and itself, and adds a fourth: the third and the new one
    // still hear this walk.
    second.onUpdate = [&]
    {
        document.removeDocInfoListener (&first);
        document.removeDocInfoListener (&second);
        document.addDocInfoListener (&added);
    };

    // first had already been called before second removed it, so all four listeners count exactly
    // one call.
    document.notifyListeners (DocInfoFlag::refresh, false);
    EXPECT_EQ (first.received.size(), 1u);
    EXPECT_EQ (second.received.size(), 1u);
    EXPECT_EQ (third.received.size(), 1u);
    EXPECT_EQ (added.received.size(), 1u);

    // Removed here because these listeners are declared after the document and are destroyed
    // before it.
    document.removeDocInfoListener (&third);
    document.removeDocInfoListener (&added);
}

TEST (Document, AsyncNotificationsNeverReachADeletedDocument)
{
    RecordingListener listener;
    {
        TrevantDocument document;
        document.addDocInfoListener (&listener);
        // Both an asynchronous notification and a modified mark are still pending when the
        // document is destroyed.
        document.notifyListeners (DocInfoFlag::refresh, true);
        document.markChanged();
    }
    // Pumping afterwards must deliver nothing to the listener that outlived the document.
    pumpMessages (30);
    EXPECT_TRUE (listener.received.empty());
}

TEST (Document, HostTransportChangeNotifiesOnlyWhenFlagged)
{
    TrevantDocument document;
    RecordingListener listener;
    document.addDocInfoListener (&listener);

    // Without the flag set, the update handler notifies nobody.
    document.handleAsyncUpdate();
    EXPECT_TRUE (listener.received.empty());

    document.hostTransportChanged.store (true);
    // With the flag set, it sends one refresh and clears the flag.
    document.handleAsyncUpdate();
    EXPECT_EQ (listener.received, std::vector<int> { DocInfoFlag::refresh });
    EXPECT_FALSE (document.hostTransportChanged.load());
    document.removeDocInfoListener (&listener);
}

TEST (Document, ConvertsBetweenBeatsAndPixels)
{
    TrevantDocument document;
    // At 100 percent zoom, beat 0 is at 19.5 pixels and beat 1 at 99.5, so a beat is 80 pixels
    // after a 19.5-pixel margin; passing true converts pixels back to beats.
    EXPECT_FLOAT_EQ (document.convertPosition (0.0f, false), 19.5f);
    EXPECT_FLOAT_EQ (document.convertPosition (19.5f, true), 0.0f);
    EXPECT_FLOAT_EQ (document.convertPosition (1.0f, false), 99.5f);

    // Scrolling by 40 pixels moves beat 1 from 99.5 to 59.5, and the reverse conversion still
    // gives beat 1.
    document.setHorizontalScroll (40.0f);
    EXPECT_FLOAT_EQ (document.convertPosition (1.0f, false), 59.5f);
    EXPECT_FLOAT_EQ (document.convertPosition (59.5f, true), 1.0f);
}

TEST (Document, UndoAndRedoButtonsStepTheHistory)
{
    struct Counter : Action
    {
        explicit Counter (int& v) : value (v) {}
        void undo() override { --value; }
        void redo() override { ++value; }
        int& value;
    };

    TrevantDocument document;
    int value = 1;
    // perform does not run redo: if it did, value would be 2 and one undo would give 1, not the
    // expected 0.
    document.getActionManager().perform (new Counter (value));
    document.undoClicked (nullptr);
    EXPECT_EQ (value, 0);
    document.redoClicked (nullptr);
    EXPECT_EQ (value, 1);
}

TEST (Document, SongFilesAreRecognisedByTheirRoot)
{
    TrevantDocument document;
    // A random folder name keeps repeated or parallel runs from reading each other's files.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tolvane-glance-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();

    // The root must be named Tolvane or Trevant, with matching case and the whole name, and a
    // namespace prefix is allowed. Empty text, non-XML text and a file whose DOCTYPE declares an
    // external entity are refused, while a file cut off after its root's start tag is still
    // accepted.
    const std::pair<const char*, bool> cases[] = {
        { "<Tolvane/>", true },
        { "<Trevant bpm=\"60\"/>", true },
        { "<x:Tolvane xmlns:x=\"urn:a\"/>", true },
        { "<Other/>", false },
        { "", false },
        { "not xml at all", false },
        { "<!DOCTYPE Tolvane [<!ENTITY e SYSTEM \"/etc/passwd\">]><Tolvane>&e;</Tolvane>", false },
        { "<?xml version=\"1.0\"?>\r\n<!-- saved -->\r\n<Tolvane xmlver=\"1\">", true },   // only the start is read
        { "<Tolvanes/>", false },
        { "<tolvane/>", false },
    };

    int i = 0;
    for (auto& [text, accepted] : cases)
    {
        auto file = folder.getChildFile (juce::String (i++) + ".sng");
        file.replaceWithText (text);
        EXPECT_EQ (document.isAcceptableFile (file), accepted) << text;
    }

    // A file that does not exist is not acceptable.
    EXPECT_FALSE (document.isAcceptableFile (folder.getChildFile ("missing.sng")));
    folder.deleteRecursively();
}

TEST (Document, SeveralDocumentsShareTheLogUntilTheLastGoes)
{
    // The first document installs the shared logger.
    auto first = std::make_unique<TrevantDocument>();
    auto* logger = juce::Logger::getCurrentLogger();
    ASSERT_NE (logger, nullptr);

    auto second = std::make_unique<TrevantDocument> (true);
    // The second document uses the same logger instead of installing its own.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), logger);

    first.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), logger);
    juce::Logger::writeToLog ("still logging");

    // Only when the last document goes is the logger removed, and what was written in between is
    // in the log file.
    second.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().contains ("still logging"));
}

TEST (Globals, SharedConstants)
{
    EXPECT_EQ (unnamedSongName, "Unnamed");
    EXPECT_EQ (songFileExtension, ".sng");
    EXPECT_EQ (userDataFolderName, "userdata");
    EXPECT_EQ (backupFolderName, "backup");
    EXPECT_EQ (highlightColour.getARGB(), 0xff525252u);
    EXPECT_EQ (panelColour.getARGB(), 0xff212121u);
    EXPECT_EQ (secondHighlightColour.getARGB(), 0xff525252u);
    EXPECT_EQ (controlColour.getARGB(), 0xff333333u);
    EXPECT_EQ (transparentColour.getARGB(), 0u);
    // There are 21 root names: index 0 is A, index 7 is Ab, and the last, index 20, is G#.
    ASSERT_EQ (chordRootNames.size(), 21);
    EXPECT_EQ (chordRootNames[0], "A");
    EXPECT_EQ (chordRootNames[7], "Ab");
    EXPECT_EQ (chordRootNames[20], "G#");

    const auto logo = getLogoImage();
    // The logo is 341 by 50 pixels with an alpha channel.
    EXPECT_EQ (logo.getWidth(), 341);
    EXPECT_EQ (logo.getHeight(), 50);
    EXPECT_TRUE (logo.hasAlphaChannel());
    // Not kept in JUCE's image cache (which files an image from memory under its address): the
    // cache's timer would outlive a plug-in's framework shut down off its message thread.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) TolvaneResources::logo_png).isValid());
}

TEST (Document, EngineMailReachesTheListenersWithoutAnyMessageFromTheEngine)
{
    TrevantDocument document;
    RecordingListener listener;
    document.addDocInfoListener (&listener);

    // The engine thread only sets the flag; the document's own timer picks it up.
    document.hostTransportChanged.store (true);
    // Nothing calls handleAsyncUpdate here; within 200 ms of pumping, the document's timer has to
    // turn the flag into exactly one refresh.
    pumpMessages (200);
    EXPECT_EQ (listener.received, std::vector<int> { DocInfoFlag::refresh });
    document.removeDocInfoListener (&listener);
}
