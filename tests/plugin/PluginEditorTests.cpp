#include "EditorOnScreen.h"
#include "PluginHost.h"
#include "ScreenUser.h"
#include "StateChunks.h"

#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"
#include "editors/PatternUpperBar.h"
#include "editors/TrackPanel.h"
#include "editors/UpperBar.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/SkeltonResizerComponent.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
// How many pixels at the start of the editor's top line have the colour of the line saying why
// a state was not read.
int refusalLinePixels (const ScreenUser& person, const juce::Component& editor)
{
    const auto image = person.grab ({ editor.getScreenX(), editor.getScreenY() + 2, 200, 20 });
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() == 0xff7a2a2a)
                ++count;

    return count;
}

std::unique_ptr<juce::XmlElement> songOfPlugin (juce::AudioPluginInstance& plugin)
{
    return juce::parseXML (songOfChunk (componentStateOf (plugin)));
}

bool modifiedFlagOf (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* pathEnd = std::find (bytes, bytes + chunk.getSize(), 0);
    return pathEnd + 1 < bytes + chunk.getSize() && pathEnd[1] != 0;
}
}

//==============================================================================
TEST (PluginEditor, ShowsTheMainComponentOnItsDocumentAndWritesItsSizeBack)
{
    TrevantPluginAudioProcessor processor;
    auto& document = processor.getDocument();
    const int listenersBefore = document.getNumDocInfoListeners();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* ours = dynamic_cast<TrevantPluginAudioProcessorEditor*> (editor.get());
        ASSERT_NE (ours, nullptr);

        auto* main = ours->getMainComponent();
        ASSERT_NE (main, nullptr);
        EXPECT_EQ (main->getParentComponent(), editor.get());
        EXPECT_TRUE (main->isVisible());
        EXPECT_EQ (main->getDocument(), &document);
        EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 880, 600));
        EXPECT_TRUE (editor->isResizable());
        EXPECT_GT (document.getNumDocInfoListeners(), listenersBefore);

        editor->setSize (1000, 700);
        EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
        EXPECT_EQ (document.mainWindowWidth, 1000);
        EXPECT_EQ (document.mainWindowHeight, 700);
        TestWindow::pump (50);
        EXPECT_FALSE (document.isModified());
    }

    EXPECT_EQ (document.getNumDocInfoListeners(), listenersBefore);

    std::unique_ptr<juce::AudioProcessorEditor> reopened (processor.createEditor());
    EXPECT_EQ (reopened->getWidth(), 1000);
    EXPECT_EQ (reopened->getHeight(), 700);
}

TEST (PluginEditor, KeepsTheMainWindowsLimits)
{
    TrevantPluginAudioProcessor processor;
    auto& document = processor.getDocument();
    document.mainWindowWidth = 300;
    document.mainWindowHeight = 20000;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 10000);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 880);
    EXPECT_EQ (constrainer->getMinimumHeight(), 150);
    EXPECT_EQ (constrainer->getMaximumWidth(), 10000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10000);

    editor->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 150);
}

TEST (PluginEditor, EachInstanceDrawsWithItsOwnLookAndFeel)
{
    TrevantPluginAudioProcessor first;
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first.createEditor());
    auto* firstMain = dynamic_cast<TrevantPluginAudioProcessorEditor&> (*firstEditor).getMainComponent();

    {
        TrevantPluginAudioProcessor second;
        std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditor());
        auto* secondMain = dynamic_cast<TrevantPluginAudioProcessorEditor&> (*secondEditor).getMainComponent();

        EXPECT_EQ (&firstMain->getLookAndFeel(), &first.getDocument().getLookAndFeel());
        EXPECT_EQ (&secondMain->getLookAndFeel(), &second.getDocument().getLookAndFeel());
        EXPECT_EQ (&firstEditor->getLookAndFeel(), &first.getDocument().getLookAndFeel());
    }

    // The second instance is gone with its look-and-feel; the first still has its own.
    EXPECT_EQ (&firstMain->getLookAndFeel(), &first.getDocument().getLookAndFeel());
    const auto snapshot = firstMain->createComponentSnapshot ({ 0, 0, 880, 600 });
    EXPECT_EQ (snapshot.getPixelAt (10, 595).getARGB(), 0xff212121u);
}

// The windows of an instance's dialogs take the process's default look: one instance's editor
// closing leaves it to the look of an editor still open, never to the framework's own.
TEST (PluginEditor, ClosingOneEditorLeavesTheDefaultLookToAnOpenOne)
{
    TrevantPluginAudioProcessor first, second, third;
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> thirdEditor (third.createEditor());
    const auto defaultLook = [] { return &juce::LookAndFeel::getDefaultLookAndFeel(); };
    EXPECT_EQ (defaultLook(), &third.getDocument().getLookAndFeel());

    secondEditor.reset();
    EXPECT_EQ (defaultLook(), &third.getDocument().getLookAndFeel()) << "another instance's look was left alone";

    thirdEditor.reset();
    EXPECT_EQ (defaultLook(), &first.getDocument().getLookAndFeel());

    firstEditor.reset();
    EXPECT_NE (defaultLook(), &first.getDocument().getLookAndFeel());
}

//==============================================================================
// Through the real bundle, as a host opens, resizes and closes the editor.
TEST (PluginEditor, TheHostOpensItAtTheSongSizeAndReopensItAtTheLastSize)
{
    juce::String error;
    auto plugin = PluginHost::load (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    {
        auto editor = openHostEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 880);
        EXPECT_EQ (editor->getHeight(), 600);

        editor->setSize (1000, 700);
        ASSERT_TRUE (TestWindow::pumpUntil ([&]
        {
            auto song = songOfPlugin (*plugin);
            return song != nullptr && song->getIntAttribute ("mainWindowWidth") == 1000;
        }));
        editor->removeFromDesktop();
    }
    TestWindow::pump (50);

    // Resizing is kept with the song, and alone is no unsaved change.
    const auto chunk = componentStateOf (*plugin);
    auto song = juce::parseXML (songOfChunk (chunk));
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->getIntAttribute ("mainWindowWidth"), 1000);
    EXPECT_EQ (song->getIntAttribute ("mainWindowHeight"), 700);
    EXPECT_FALSE (modifiedFlagOf (chunk));

    auto reopened = openHostEditor (*plugin);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getWidth(), 1000);
    EXPECT_EQ (reopened->getHeight(), 700);
    reopened->removeFromDesktop();
    reopened.reset();
    TestWindow::pump (50);

    // A state from a project saved at another size opens the editor at that size.
    auto restoredSong = songOfPlugin (*plugin);
    restoredSong->setAttribute ("mainWindowWidth", 1200);
    restoredSong->setAttribute ("mainWindowHeight", 800);
    setComponentState (*plugin, makeChunk ("", false, restoredSong->toString()));
    TestWindow::pump (50);

    auto restored = openHostEditor (*plugin);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getWidth(), 1200);
    EXPECT_EQ (restored->getHeight(), 800);
    restored->removeFromDesktop();
}

// A state whose song the plug-in does not take (100,000 empty tracks would need more memory than
// a song may use):
// the editor says above the main component that the song was not read and why, and the host
// is given back the state it gave, until the user changes the song; then the line goes and the
// song is the one given.
TEST (PluginEditor, SaysWhyTheSongOfAStateWasNotReadUntilTheSongIsChanged)
{
    juce::String tracks = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"8\" uuid=\"p\">";
    tracks << juce::String::repeatedString ("<Track/>", 100000) << "</Pattern></Patterns></Tolvane>";
    const auto given = makeChunk ({}, false, tracks);

    TrevantPluginAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* ours = dynamic_cast<TrevantPluginAudioProcessorEditor*> (editor.get());
    ASSERT_NE (ours, nullptr);
    EXPECT_FALSE (ours->getRefusalLine().isVisible());

    processor.setStateInformation (given.getData(), (int) given.getSize());
    TestWindow::pump (50);
    EXPECT_TRUE (ours->getRefusalLine().isVisible());
    EXPECT_TRUE (ours->getRefusalLine().getText().startsWith (
        "The song of the host's project was not read: it would need about "))
        << ours->getRefusalLine().getText();
    EXPECT_EQ (ours->getRefusalLine().getBounds(), juce::Rectangle<int> (0, 0, 880, TrevantPluginAudioProcessorEditor::refusalHeight));
    EXPECT_EQ (ours->getMainComponent()->getBounds(), juce::Rectangle<int> (0, TrevantPluginAudioProcessorEditor::refusalHeight, 880, 600 - TrevantPluginAudioProcessorEditor::refusalHeight));

    // An editor opened later says it too.
    {
        std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
        EXPECT_TRUE (dynamic_cast<TrevantPluginAudioProcessorEditor&> (*second).getRefusalLine().isVisible());
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state, given);

    processor.getDocument().getCurrentPattern()->setName ("Changed");
    processor.getDocument().markChanged();   // the editor hears of it in a message
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return ! ours->getRefusalLine().isVisible(); }));
    EXPECT_EQ (ours->getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 880, 600));

    processor.getStateInformation (state);
    EXPECT_TRUE (songOfChunk (state).contains ("name=\"Changed\""));
}

// The same through the bundle, on the screen: the editor of a plug-in whose state was refused
// shows the line across its top; once a state reads, it is gone.
TEST (PluginEditorBundle, ShowsALineWhileTheSongOfTheStateWasNotRead)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok());

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto good = componentStateOf (*plugin);

    juce::String tracks = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"8\" uuid=\"p\">";
    tracks << juce::String::repeatedString ("<Track/>", 100000) << "</Pattern></Patterns></Tolvane>";
    setComponentState (*plugin, makeChunk ({}, false, tracks));

    auto editor = openHostEditor (*plugin);
    ASSERT_NE (editor, nullptr);

    const auto linePixels = [&] { return refusalLinePixels (person, *editor); };

    TestWindow::pumpUntil ([&] { return linePixels() > 2000; });
    EXPECT_GT (linePixels(), 2000);

    setComponentState (*plugin, good);
    TestWindow::pumpUntil ([&] { return linePixels() == 0; });
    EXPECT_EQ (linePixels(), 0);
}

namespace
{
void doubleClickOn (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    component.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f,
                                                  0.0f, 0.0f, 0.0f, &component, &component, now, centre, now, 2, false));
}
}

// A state the plug-in does not take, whether its song is refused or its text is no song at all,
// is given back to the host as it came, with the reason on the editor's line, however the song
// is looked at meanwhile (a row's height, the compact controls, Ctrl+Z with nothing to undo).
// Each restore starts afresh: a later state with no text gives the song here, a later state that
// does not read is the one given back, with its own reason. An edit ends it.
TEST (PluginEditor, AStateThePluginDoesNotTakeIsGivenBackUntilTheSongIsChanged)
{
    const auto song = silentSong();
    const auto notASong = "it is not a sequence file";
    const std::pair<juce::String, juce::String> cases[] = {
        { song.substring (0, song.length() / 2), notASong },
        { song.substring (0, 100), notASong },
        { "<Other/>", notASong },
        { "hello", notASong },
        { song.replace ("<Notes>", "<Modulators><Modulator name=\"Nope\"/></Modulators><Notes>"),
          "it uses a modifier this version does not know (\"Nope\")" },
    };

    const auto lineFor = [] (const juce::String& reason)
    {
        return "The song of the host's project was not read: " + reason + ". The project keeps it until this song is changed.";
    };

    TrevantPluginAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* ours = dynamic_cast<TrevantPluginAudioProcessorEditor*> (editor.get());
    ASSERT_NE (ours, nullptr);
    auto& document = processor.getDocument();

    const auto stateOf = [&processor]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };
    const auto restore = [&processor] (const juce::MemoryBlock& chunk)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        TestWindow::pump (5);
    };

    for (const auto& [text, reason] : cases)
    {
        SCOPED_TRACE (text.substring (0, 40));
        restore (makeChunk ({}, false, song));
        ASSERT_FALSE (document.shrinkModCtrl);
        const auto given = makeChunk ("/x/y.sng", true, text);

        restore (given);
        EXPECT_EQ (stateOf(), given);
        EXPECT_TRUE (ours->getRefusalLine().isVisible());
        EXPECT_EQ (ours->getRefusalLine().getText(), lineFor (reason));

        auto* panel = ours->getMainComponent()->getPatternView().getTrackPanel (0);
        ASSERT_NE (panel, nullptr);
        ASSERT_FALSE (document.getActionManager().canUndo());

        const std::pair<const char*, std::function<void()>> looks[] = {
            { "row height", [panel] { panel->toggleTrackHeight(); } },
            { "compact controls", [panel] { doubleClickOn (panel->getHeaderGrip()); } },
            { "Ctrl+Z with nothing to undo", [ours] { ours->getMainComponent()->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)); } },
        };

        for (const auto& [name, look] : looks)
        {
            SCOPED_TRACE (name);
            look();
            TestWindow::pump (5);
            EXPECT_EQ (stateOf(), given);
            EXPECT_EQ (ours->getRefusalLine().getText(), lineFor (reason));
            EXPECT_TRUE (ours->getRefusalLine().isVisible());
        }

        EXPECT_TRUE (document.shrinkModCtrl);

        // A state with no text: the song here, and no line.
        restore (makeChunk ({}, false, {}));
        EXPECT_FALSE (ours->getRefusalLine().isVisible());
        EXPECT_EQ (XmlText::parse (songOfChunk (stateOf()))->getStringAttribute ("shrinkModCtrl"), "1");

        // A later state that does not read is the one given back, with its own reason.
        restore (given);
        const auto hello = makeChunk ({}, false, "hello");
        restore (hello);
        EXPECT_EQ (stateOf(), hello);
        EXPECT_EQ (ours->getRefusalLine().getText(), lineFor (notASong));

        // An edit ends it.
        restore (given);
        document.getCurrentPattern()->setName ("Changed");
        document.markChanged();
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return ! ours->getRefusalLine().isVisible(); }));
        EXPECT_TRUE (songOfChunk (stateOf()).contains ("name=\"Changed\""));
    }
}

// A state the plug-in does not take stays the host's however the person looks at the song on
// screen through the editor: every control that only shows the song another way, or picks what
// the next edit works on, leaves the host its chunk byte for byte and the line saying why. Muting
// a track changes what the song plays: then the host gets the song on screen, with what the looks
// left in it.
TEST (PluginEditorBundle, LookingAtTheSongAnotherWayLeavesTheHostTheStateItGave)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok());

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto editor = openHostEditor (*plugin);
    ASSERT_NE (editor, nullptr);

    // A song cut short: the plug-in keeps its new song on screen.
    const auto given = makeChunk ({}, false, silentSong().substring (0, 150));
    const auto refuse = [&]
    {
        setComponentState (*plugin, given);
        TestWindow::pump (20);
    };
    refuse();
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return refusalLinePixels (person, *editor) > 2000; }));

    // As the host gets it: the chunk it gave, then the wrapper's own trailer.
    const auto givenBack = componentStateOf (*plugin);
    ASSERT_GE (givenBack.getSize(), given.getSize());
    ASSERT_EQ (juce::MemoryBlock (givenBack.getData(), given.getSize()), given);

    EditorTwin twin (*editor, TrevantPluginAudioProcessorEditor::refusalHeight);
    auto& main = twin.getMain();
    auto& row = twin.firstRow();
    auto& roll = twin.firstRoll();
    const auto strip = twin.onScreen (row, { 5.0f, 60.0f });
    const auto inRoll = twin.onScreen (roll, { (float) roll.getWidth() - 120.0f, 30.0f });
    const auto edge = twin.centreOf (row.getBottomEdge());
    const auto grip = twin.onScreen (row.getHeaderGrip(), { 2.0f, 10.0f });
    const auto below = [] (juce::Point<int> p, int dy) { return p.translated (0, dy); };
    const auto withControl = [&person] (std::function<void()> act)
    {
        person.controlKey (true);
        act();
        person.controlKey (false);
        TestWindow::pump (60);
    };

    const std::pair<const char*, std::function<void()>> looks[] = {
        { "the piano-roll view", [&] { person.click (twin.cellOf (roll.getViewSelector(), 0, 1)); } },
        { "the step view", [&] { person.click (twin.cellOf (roll.getViewSelector(), 0, 0)); } },
        { "folded", [&] { person.click (twin.centreOf (roll.getFoldToggle())); } },
        { "unfolded", [&] { person.click (twin.centreOf (roll.getFoldToggle())); } },
        { "lanes shown", [&] { person.click (twin.cellOf (roll.getLanesButton(), 0, 0)); } },
        { "lanes hidden", [&] { person.click (twin.cellOf (roll.getLanesButton(), 0, 0)); } },
        { "the track selected", [&] { person.click (strip); } },
        { "the track dropped on its own row", [&] { person.drag ({ strip, below (strip, 10), below (strip, 20) }); } },
        { "the pencil", [&] { person.click (twin.cellOf (main.getPatternUpperBar().getToolSwitch(), 1, 0)); } },
        { "the arrow", [&] { person.click (twin.cellOf (main.getPatternUpperBar().getToolSwitch(), 0, 0)); } },
        { "auto-scroll", [&] { person.click (twin.centreOf (main.getPatternUpperBar().getAutoScrollToggle())); } },
        { "song mode", [&] { person.click (twin.cellOf (main.getUpperBar().getViewSwitch(), 1, 0)); } },
        { "pattern mode", [&] { person.click (twin.cellOf (main.getUpperBar().getViewSwitch(), 0, 0)); } },
        { "a note selected", [&] { person.click (twin.noteCell (0, 36)); } },
        { "notes in a rubber band", [&] { person.drag ({ twin.noteCell (2, 37), twin.noteCell (5, 36), twin.noteCell (9, 35) }); } },
        { "every note selected", [&] { withControl ([&] { person.typeKey ("a"); }); } },
        { "Ctrl+Z with nothing to undo", [&] { withControl ([&] { person.typeKey ("z"); }); } },
        { "Ctrl+Y with nothing to redo", [&] { withControl ([&] { person.typeKey ("y"); }); } },
        { "record arming", [&] { person.click (twin.cellOf (row.getMuteSoloRecButtons(), 2, 0)); } },
        { "a row's height", [&] { person.drag ({ edge, below (edge, 10), below (edge, 20), below (edge, 30) }); } },
        { "lanes by their key", [&] { person.typeKey ("a"); } },
        { "the compact controls", [&] { person.drag ({ grip, grip.translated (-20, 0), grip.translated (-40, 0) }); } },
        { "scrolling", [&] { person.wheel (inRoll, -2); } },
        { "zoom", [&] { withControl ([&] { person.wheel (inRoll, 1); }); } },
    };

    for (const auto& [name, look] : looks)
    {
        SCOPED_TRACE (name);
        refuse();
        look();
        const auto state = componentStateOf (*plugin);
        EXPECT_EQ (state, givenBack) << "the host was given " << state.getSize() << " bytes";
        TestWindow::pump (60);   // a change would take the line away in a message
        EXPECT_GT (refusalLinePixels (person, *editor), 2000);
    }

    refuse();
    person.click (twin.cellOf (row.getMuteSoloRecButtons(), 0, 0));
    const auto state = componentStateOf (*plugin);
    EXPECT_NE (state, givenBack);
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return refusalLinePixels (person, *editor) == 0; }));

    // What the looks left: they reached their controls.
    auto song = XmlText::parse (songOfChunk (state));
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->getStringAttribute ("shrinkModCtrl"), "1");
    EXPECT_EQ (song->getStringAttribute ("viewMode"), "pattern");
    auto* track = song->getChildByName ("Patterns")->getChildByName ("Pattern")->getChildByName ("Track");
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getStringAttribute ("mute"), "1");
    EXPECT_EQ (track->getStringAttribute ("rec"), "0");
    EXPECT_EQ (track->getStringAttribute ("viewType"), "step");
    EXPECT_EQ (track->getStringAttribute ("foldMidiNote"), "0");
    EXPECT_EQ (track->getStringAttribute ("showDetailView"), "1");
    EXPECT_GT (track->getIntAttribute ("trackHeight"), TrackPanel::normalHeight);
    EXPECT_GT (track->getDoubleAttribute ("verticalZoom"), 1.0);

    int selected = 0;
    for (auto* note : track->getChildByName ("Notes")->getChildIterator())
        selected += note->getIntAttribute ("selected");
    EXPECT_EQ (selected, 4);
}
