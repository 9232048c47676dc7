/*
 * Tests DeviceManager against a fake MIDI system that each test plugs, unplugs and inspects. The
 * tests check which devices are listed, when ports are opened and shared, and how hot-plug changes
 * reach tracks, the reserved-event queue and listeners. Each manager comes from makeManager, which
 * wires it to the shared fake backend, the recording receiver and one counting listener on both
 * lists. Hot-plug detection is driven by calling timerCallback directly, except in one test that
 * lets the message loop run the timer. Tests that attach a TrevantDocument set
 * document.deviceManager as needed and clear it again before the manager or the document is
 * destroyed.
 */
#include "core/devices/DeviceManager.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
// Registered for both input and output updates; each counter shows how many refreshes reported a
// change of that list, so a tick with no change must leave both at zero.
struct CountingListener : DeviceManager::InputDeviceUpdateListener,
                          DeviceManager::OutputDeviceUpdateListener
{
    void inputDevicesChanged() override { ++inputCalls; }
    void outputDevicesChanged() override { ++outputCalls; }

    int inputCalls = 0;
    int outputCalls = 0;
};

// Keeps every message the manager forwards from an open input, in arrival order, so a test can
// check delivery right after a fake input plays.
struct RecordingReceiver : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        received.push_back (message);
    }

    std::vector<juce::MidiMessage> received;
};

class DeviceManagerTest : public ::testing::Test
{
protected:
    // Two inputs and two outputs are plugged before any manager exists, so every list starts with
    // these four in plugging order.
    void SetUp() override
    {
        system->plugInput ("Keys", "in-keys");
        system->plugInput ("Pads", "in-pads");
        system->plugOutput ("Synth", "out-synth");
        system->plugOutput ("Drums", "out-drums");
    }

    std::unique_ptr<DeviceManager> makeManager (TrevantDocument* document = nullptr)
    {
        // The receiver gets the messages of opened inputs; the backend comes from the same fake
        // system the test plugs and inspects.
        auto manager = std::make_unique<DeviceManager> (&receiver, system->makeBackend());
        // The default null document lets tests that need no tracks run without one.
        manager->setDocument (document);
        manager->addInputListener (&listener);
        manager->addOutputListener (&listener);
        return manager;
    }

    // Linear search of the current list by identifier; returns -1 when the identifier is not
    // listed.
    static int indexOf (const DeviceManager& manager, bool isInput, const juce::String& identifier)
    {
        auto& list = manager.getDeviceList (isInput);
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->deviceInfo.identifier == identifier)
                return i;
        return -1;
    }

    // Declared first among the members, so it exists when SetUp plugs devices and is destroyed
    // after the receiver and listener.
    std::shared_ptr<FakeMidiSystem> system = FakeMidiSystem::create();
    RecordingReceiver receiver;
    CountingListener listener;
};

// Collects identifiers in list order so a whole list can be compared in one expectation.
juce::StringArray identifiersOf (const DeviceManager::DeviceList& list)
{
    juce::StringArray ids;
    for (auto* entry : list)
        ids.add (entry->deviceInfo.identifier);
    return ids;
}

//==============================================================================
TEST_F (DeviceManagerTest, ListsDevicesInTheSystemsOrderAndRefreshesOnlyOnChange)
{
    auto manager = makeManager();

    // Lists follow the fake system's order, so in-keys comes before in-pads as SetUp plugged them.
    EXPECT_EQ (identifiersOf (manager->getDeviceList (true)), juce::StringArray ({ "in-keys", "in-pads" }));
    EXPECT_EQ (identifiersOf (manager->getDeviceList (false)), juce::StringArray ({ "out-synth", "out-drums" }));
    EXPECT_EQ (manager->getNumInputs(), 2);
    EXPECT_EQ (manager->getInputEntry (1)->deviceInfo.name, "Pads");
    // Index 2 is one past the two inputs and -1 is below them; both give null instead of an entry.
    EXPECT_EQ (manager->getInputEntry (2), nullptr);
    EXPECT_EQ (manager->getInputEntry (-1), nullptr);

    // Kept so the test can later check that a refresh reuses this entry object instead of building
    // a new one.
    auto firstEntry = manager->getDeviceList (false)[0];

    // Two ticks with nothing plugged or unplugged must notify no listener and keep the same
    // entries.
    manager->timerCallback();
    manager->timerCallback();
    EXPECT_EQ (listener.inputCalls, 0);
    EXPECT_EQ (listener.outputCalls, 0);
    EXPECT_EQ (manager->getDeviceList (false)[0], firstEntry);

    system->plugOutput ("Bass", "out-bass");
    // Only the output list changed, so only outputDevicesChanged runs, once, and the new device is
    // appended after the existing two.
    manager->timerCallback();
    EXPECT_EQ (listener.inputCalls, 0);
    EXPECT_EQ (listener.outputCalls, 1);
    EXPECT_EQ (identifiersOf (manager->getDeviceList (false)),
               juce::StringArray ({ "out-synth", "out-drums", "out-bass" }));
    // Entries that stayed are the same objects.
    EXPECT_EQ (manager->getDeviceList (false)[0], firstEntry);
}

TEST_F (DeviceManagerTest, TimerRefreshesTheListsOnTheMessageThread)
{
    auto manager = makeManager();

    // Nothing calls timerCallback here: the manager's own timer has to notice the new input while
    // the dispatch loop runs.
    system->plugInput ("Wind", "in-wind");
    // The timer's tick comes within half a second; a loaded machine may take far longer.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Polls in 10 ms slices until the first notification, with a 20-second cap so a stuck timer
    // fails the test instead of hanging it.
    while (listener.inputCalls == 0 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);   // a later tick changes nothing

    // Three inputs and exactly one notification: the later tick reports nothing new.
    EXPECT_EQ (manager->getNumInputs(), 3);
    EXPECT_EQ (listener.inputCalls, 1);
}

TEST_F (DeviceManagerTest, TwoDevicesWithOneNameAreTwoEntries)
{
    // Plugged before the manager is made, so the first list already holds two outputs named Synth.
    system->plugOutput ("Synth", "out-synth-2");
    auto manager = makeManager();

    ASSERT_EQ (manager->getDeviceList (false).size(), 3);
    // findDevice matches name and identifier together, and only in the requested direction: the
    // right identifier under another name, or the output looked up as an input, gives null.
    auto first = manager->findDevice ({ "Synth", "out-synth" }, false);
    auto second = manager->findDevice ({ "Synth", "out-synth-2" }, false);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (manager->findDevice ({ "Other", "out-synth" }, false), nullptr);
    EXPECT_EQ (manager->findDevice ({ "Synth", "out-synth" }, true), nullptr);

    // Each identifier gets its own port even though the two names are equal.
    EXPECT_NE (manager->getOutputDevice ("out-synth"), manager->getOutputDevice ("out-synth-2"));
}

TEST_F (DeviceManagerTest, AnOutputOpensOnceAndIsShared)
{
    auto manager = makeManager();

    // The fake's openOutput reports the port currently open for an identifier; null here shows
    // that the manager opens nothing until asked.
    EXPECT_EQ (system->openOutput ("out-synth"), nullptr);

    auto* first = manager->getOutputDevice ("out-synth");
    // The second request returns the same port, and the fake counts a single open for out-synth.
    auto* second = manager->getOutputDevice ("out-synth");

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first, system->openOutput ("out-synth"));
    EXPECT_EQ (system->outputOpens["out-synth"], 1);
    EXPECT_EQ (first->getIdentifier(), "out-synth");
    EXPECT_EQ (first->getName(), "Synth");
}

TEST_F (DeviceManagerTest, UnknownOrUnopenableDevicesGiveNull)
{
    // The fake refuses to open these identifiers, although both are listed.
    system->refusing.add ("out-drums");
    system->refusing.add ("in-pads");
    auto manager = makeManager();

    // Unknown or empty identifiers give null, and no open attempt reaches the fake system.
    EXPECT_EQ (manager->getOutputDevice ("out-nothing"), nullptr);
    EXPECT_EQ (manager->getOutputDevice (""), nullptr);
    EXPECT_EQ (manager->getInputDevice ("in-nothing"), nullptr);
    EXPECT_EQ (system->outputOpens.count ("out-nothing"), 0u);

    // A listed output that fails to open gives null and leaves its entry without a port; index 1
    // is out-drums.
    EXPECT_EQ (manager->getOutputDevice ("out-drums"), nullptr);
    EXPECT_EQ (manager->getDeviceList (false)[1]->outDevice, nullptr);

    // A refused input is not recorded as enabled, and with nothing else opened the set stays
    // empty.
    EXPECT_EQ (manager->getInputDevice ("in-pads"), nullptr);
    EXPECT_FALSE (manager->getEnabledInputs().contains ("in-pads"));
    EXPECT_TRUE (manager->getEnabledInputs().isEmpty());
}

//==============================================================================
TEST_F (DeviceManagerTest, UnpluggedOutputLeavesEveryTrackAndTheQueue)
{
    // The manager is given the document so that output changes reach every track in it and its
    // reserved events.
    TrevantDocument document;
    auto manager = makeManager (&document);

    auto shown = document.getCurrentPattern();
    auto& t1 = *shown->getTracks()[0];
    auto t2 = shown->findTrackByUuid (shown->addNewTrack ("Second").first);
    auto t3 = shown->findTrackByUuid (shown->addNewTrack ("Third").first);

    // A pattern reached only through the song, as a pattern whose view is not shown.
    auto hidden = std::make_shared<Pattern> (&document, "Hidden");
    auto t4 = hidden->findTrackByUuid (hidden->addNewTrack ("Hidden track").first);
    // Appended at the song's end, so t4 belongs to the document only through the song.
    document.getSong().insertInstance (document.getSong().getNumInstances(), hidden);

    auto* synth = manager->getOutputDevice ("out-synth");
    auto* drums = manager->getOutputDevice ("out-drums");
    // Three tracks across both patterns share the synth port; t3 alone uses drums.
    t1.setMidiOutput ("out-synth", synth);
    t2->setMidiOutput ("out-synth", synth);
    t3->setMidiOutput ("out-drums", drums);
    t4->setMidiOutput ("out-synth", synth);

    // Pushes a note-60 event, owned by a track and aimed at a port, straight onto the document's
    // reserved queue.
    auto queue = [&] (Track& owner, MidiOutputPort* output, bool noteOn)
    {
        ReservedEvent event;
        event.isNoteOn = noteOn;
        event.note = 60;
        event.owner = &owner;
        event.output = output;
        document.reservedEvents.pushBack (event);
    };
    queue (t1, synth, true);
    queue (*t3, drums, true);
    queue (*t4, synth, false);
    queue (*t3, drums, false);

    // Unplugging alone changes nothing; the tick that follows finds the output gone and acts on
    // it.
    system->unplugOutput ("out-synth");
    manager->timerCallback();

    // The port was closed exactly once, and the fake no longer reports it open.
    EXPECT_EQ (system->closedOutputs["out-synth"], 1);
    EXPECT_EQ (system->openOutput ("out-synth"), nullptr);
    EXPECT_EQ (listener.outputCalls, 1);

    // Every track that used the synth, in the shown pattern and in the song-only pattern, loses
    // the port pointer but keeps its identifier.
    for (auto* track : { &t1, t2.get(), t4.get() })
    {
        EXPECT_EQ (track->getMidiOutput(), nullptr);
        EXPECT_EQ (track->getMidiOutID(), "out-synth");   // kept for the device's return
    }

    EXPECT_EQ (t3->getMidiOutput(), drums);
    // Of the four queued events only the two aimed at drums remain; the two aimed at the closed
    // port are gone.
    ASSERT_EQ (document.reservedEvents.size(), 2);
    for (auto& event : document.reservedEvents)
        EXPECT_EQ (event.output, drums);

    // Back again: every track naming it gets the new output.
    system->plugOutput ("Synth", "out-synth");
    // The tick opens out-synth again because tracks still name it, which makes a second open on
    // the fake.
    manager->timerCallback();

    auto* reopened = system->openOutput ("out-synth");
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (system->outputOpens["out-synth"], 2);
    // The manager hands out the reopened port, and each track that named out-synth points at it
    // again while t3 keeps drums.
    EXPECT_EQ (manager->getOutputDevice ("out-synth"), reopened);
    for (auto* track : { &t1, t2.get(), t4.get() })
        EXPECT_EQ (track->getMidiOutput(), reopened);
    EXPECT_EQ (t3->getMidiOutput(), drums);
    EXPECT_EQ (listener.outputCalls, 2);

    // Destroying the manager takes its port from every track, drums included.
    manager.reset();
    EXPECT_EQ (t1.getMidiOutput(), nullptr);
    EXPECT_EQ (t3->getMidiOutput(), nullptr);
}

TEST_F (DeviceManagerTest, AnOutputNoTrackNamesIsNotOpenedWhenItArrives)
{
    TrevantDocument document;
    auto manager = makeManager (&document);
    auto& track = *document.getCurrentPattern()->getTracks()[0];
    // The track names a device that is not plugged yet, so it has no port.
    track.setMidiOutput ("out-later", nullptr);

    system->plugOutput ("Other", "out-other");
    // No track names out-other, so its arrival opens nothing.
    manager->timerCallback();
    EXPECT_EQ (system->outputOpens.count ("out-other"), 0u);

    // A song that named a device absent at start plays once the device appears.
    system->plugOutput ("Later", "out-later");
    // Once out-later appears, the tick opens it and gives it to the track that named it.
    manager->timerCallback();
    EXPECT_NE (track.getMidiOutput(), nullptr);
    EXPECT_EQ (track.getMidiOutput(), system->openOutput ("out-later"));
}

//==============================================================================
TEST_F (DeviceManagerTest, InputsOpenStartedAndDeliverToTheReceiver)
{
    auto manager = makeManager();

    // openDevice takes a list index, looked up here by identifier; afterwards the fake input must
    // be open and started.
    manager->openDevice (true, indexOf (*manager, true, "in-pads"));
    auto* input = system->openInput ("in-pads");
    ASSERT_NE (input, nullptr);
    EXPECT_TRUE (input->started);
    EXPECT_TRUE (manager->getEnabledInputs().contains ("in-pads"));
    EXPECT_EQ (manager->getInputDevice ("in-pads"), input);

    // A message played on the fake input reaches the receiver before play returns, so it can be
    // checked at once.
    input->play (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    ASSERT_EQ (receiver.received.size(), 1u);
    EXPECT_EQ (receiver.received[0].getNoteNumber(), 64);

    // Opening an open device again keeps the one that is open.
    manager->openDevice (true, indexOf (*manager, true, "in-pads"));
    // There is one open call in total: the second request keeps the port that is already open.
    EXPECT_EQ (system->inputOpens["in-pads"], 1);

    // Index 99 is past the list; the test only needs both calls to return quietly.
    manager->openDevice (true, 99);
    manager->closeDevice (true, 99, true);
}

TEST_F (DeviceManagerTest, DisablingAnInputForgetsItUnpluggingKeepsIt)
{
    auto manager = makeManager();
    manager->openDevice (true, indexOf (*manager, true, "in-keys"));
    manager->openDevice (true, indexOf (*manager, true, "in-pads"));

    // Closing with the last argument true disables the input: it is closed and dropped from the
    // enabled set.
    manager->closeDevice (true, indexOf (*manager, true, "in-keys"), true);
    EXPECT_EQ (system->openInput ("in-keys"), nullptr);
    EXPECT_FALSE (manager->getEnabledInputs().contains ("in-keys"));

    system->unplugInput ("in-pads");
    // Unplugging differs from disabling: the tick closes in-pads and removes its entry, but
    // in-pads stays enabled so it can come back.
    manager->timerCallback();
    EXPECT_EQ (system->openInput ("in-pads"), nullptr);
    EXPECT_EQ (manager->getNumInputs(), 1);
    EXPECT_TRUE (manager->getEnabledInputs().contains ("in-pads"));
    EXPECT_EQ (listener.inputCalls, 1);

    system->plugInput ("Pads", "in-pads");
    // The returning device is reopened and started without any openDevice call, and the input
    // listener hears a second change.
    manager->timerCallback();
    auto* back = system->openInput ("in-pads");
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->started);
    EXPECT_EQ (listener.inputCalls, 2);

    // The input that was disabled stays closed.
    EXPECT_EQ (system->openInput ("in-keys"), nullptr);
}

TEST_F (DeviceManagerTest, RestoringEnabledInputsOpensThePresentOnesOnly)
{
    auto manager = makeManager();
    // in-keys is already enabled before the restore.
    manager->openDevice (true, indexOf (*manager, true, "in-keys"));

    // Only InputMidiDevice children with an id are considered: in-gone is not plugged, and both
    // the Whatever element and the element without an id are passed over.
    auto device = juce::parseXML ("<Device><InputMidiDevices>"
                                  "<InputMidiDevice id=\"in-pads\"/>"
                                  "<InputMidiDevice id=\"in-gone\"/>"
                                  "<Whatever id=\"in-keys\"/>"
                                  "<InputMidiDevice/>"
                                  "</InputMidiDevices></Device>");
    ASSERT_NE (device, nullptr);
    manager->restoreEnabledInputs (*device);

    // Two inputs are enabled: in-pads from the XML, now open, and in-keys, which was enabled
    // beforehand.
    EXPECT_EQ (manager->getEnabledInputs().size(), 2);
    EXPECT_TRUE (manager->getEnabledInputs().contains ("in-pads"));
    EXPECT_TRUE (manager->getEnabledInputs().contains ("in-keys"));
    EXPECT_FALSE (manager->getEnabledInputs().contains ("in-gone"));
    EXPECT_NE (system->openInput ("in-pads"), nullptr);

    // A Device element without an InputMidiDevices child ends with no enabled inputs.
    auto withoutList = juce::parseXML ("<Device/>");
    manager->restoreEnabledInputs (*withoutList);
    EXPECT_TRUE (manager->getEnabledInputs().isEmpty());
}

TEST_F (DeviceManagerTest, WritesEnabledInputsInTheSetsOrder)
{
    auto manager = makeManager();
    // in-pads is opened before in-keys, yet the XML lists in-keys first, following the set's order
    // and not the opening order.
    manager->openDevice (true, indexOf (*manager, true, "in-pads"));
    manager->openDevice (true, indexOf (*manager, true, "in-keys"));

    juce::XmlElement device ("Device");
    manager->writeEnabledInputs (device);

    EXPECT_EQ (device.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<Device><InputMidiDevices><InputMidiDevice id=\"in-keys\"/>"
               "<InputMidiDevice id=\"in-pads\"/></InputMidiDevices></Device>");

    juce::XmlElement empty ("Device");
    // A manager with nothing enabled still writes an empty InputMidiDevices element.
    makeManager()->writeEnabledInputs (empty);
    EXPECT_EQ (empty.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<Device><InputMidiDevices/></Device>");
}

TEST_F (DeviceManagerTest, SettingsFileKeepsTheEnabledInputs)
{
    {
        // Here the document is constructed before the manager, so the manager is destroyed first;
        // the pointer is cleared before that happens.
        TrevantDocument document;
        auto manager = makeManager (&document);
        document.deviceManager = manager.get();
        manager->openDevice (true, indexOf (*manager, true, "in-keys"));
        // The enabled input, in-keys, goes into the settings file, which the second block reads
        // back.
        document.writeSettings();
        document.deviceManager = nullptr;
    }

    auto manager = makeManager();
    TrevantDocument document;
    document.deviceManager = manager.get();
    // Reading the settings through a fresh manager reopens in-keys and enables it alone.
    document.readSettings();
    EXPECT_NE (system->openInput ("in-keys"), nullptr);
    EXPECT_EQ (manager->getEnabledInputs().size(), 1);
    document.deviceManager = nullptr;
}

//==============================================================================
TEST_F (DeviceManagerTest, ListenersAreToldInOrderAndCanLeaveDuringACall)
{
    auto manager = makeManager();
    // The counting listener is taken off, so only the three recorders below hear output changes.
    manager->removeOutputListener (&listener);

    std::vector<int> calls;
    struct Recorder : DeviceManager::OutputDeviceUpdateListener
    {
        std::function<void()> onChange;
        void outputDevicesChanged() override { onChange(); }
    } first, second, third;

    // The first recorder removes the second one while the walk is still running.
    first.onChange = [&] { calls.push_back (1); manager->removeOutputListener (&second); };
    second.onChange = [&] { calls.push_back (2); };
    third.onChange = [&] { calls.push_back (3); };

    manager->addOutputListener (&first);
    manager->addOutputListener (&second);
    manager->addOutputListener (&third);
    // third is registered twice and so is called twice for each change.
    manager->addOutputListener (&third);

    system->unplugOutput ("out-drums");
    manager->timerCallback();
    // second was removed before its turn and is skipped, and third runs once per registration.
    EXPECT_EQ (calls, (std::vector<int> { 1, 3, 3 }));

    // A single remove takes away both registrations of third, so only first remains.
    manager->removeOutputListener (&third);
    calls.clear();
    system->plugOutput ("Drums", "out-drums");
    manager->timerCallback();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
}

TEST_F (DeviceManagerTest, DestructionClosesEveryDeviceAndCallsNobody)
{
    auto manager = makeManager();
    // Input 0 is in-keys; out-drums is opened by requesting its port.
    manager->openDevice (true, 0);
    manager->getOutputDevice ("out-drums");
    // The entry is held beyond the manager's lifetime to check that its input pointer is cleared.
    auto entry = manager->getInputEntry (0);

    // No tick sees this unplug before destruction, and destruction must not report it to any
    // listener.
    system->unplugOutput ("out-drums");
    manager.reset();

    EXPECT_EQ (system->openInput ("in-keys"), nullptr);
    EXPECT_EQ (system->openOutput ("out-drums"), nullptr);
    EXPECT_EQ (entry->inDevice, nullptr);
    EXPECT_EQ (listener.inputCalls + listener.outputCalls, 0);
}

TEST_F (DeviceManagerTest, AnUnpluggedOutputIsDeletedOnlyOnceTheEngineLetsGoOfModelLock)
{
    TrevantDocument document;
    auto manager = makeManager (&document);
    auto& track = *document.getCurrentPattern()->getTracks()[0];
    track.setMidiOutput ("out-synth", manager->getOutputDevice ("out-synth"));

    // Fulfilled once the engine thread holds modelLock, so the unplug and the tick below happen
    // while the lock is held.
    std::promise<void> locked;
    std::atomic<bool> stillOpenWhileLocked { false };
    std::thread engine ([&]
    {
        const juce::ScopedLock lock (document.modelLock);
        locked.set_value();
        // While it still holds the lock after 200 ms, the thread checks that the port is open and
        // that the track still has it.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        stillOpenWhileLocked = system->openOutput ("out-synth") != nullptr
                                && track.getMidiOutput() != nullptr;
    });

    locked.get_future().wait();
    system->unplugOutput ("out-synth");
    // The expectations below require the tick neither to close the port nor to clear the track
    // while modelLock is held, and to have done both once it is released.
    manager->timerCallback();
    engine.join();

    EXPECT_TRUE (stillOpenWhileLocked);
    EXPECT_EQ (system->openOutput ("out-synth"), nullptr);
    EXPECT_EQ (track.getMidiOutput(), nullptr);
}

TEST_F (DeviceManagerTest, TracksReadFromXmlPlayToTheDeviceTheyName)
{
    TrevantDocument document;
    auto manager = makeManager (&document);
    document.deviceManager = manager.get();

    auto pattern = document.getCurrentPattern();
    auto original = pattern->getTracks().front();
    // The document's deviceManager is set, and the XML constructor uses it to look up the named
    // output.
    original->setMidiOutput ("out-synth", manager->getOutputDevice ("out-synth"));
    auto xml = original->createXml (false);

    // Undo, song reading and replacement rebuild tracks from their element.
    Track rebuilt (&document, pattern.get(), *xml);
    // A track rebuilt from the element points at the same open port.
    EXPECT_EQ (rebuilt.getMidiOutput(), manager->getOutputDevice ("out-synth"));

    xml->setAttribute ("midiOutID", "out-gone");
    // An identifier with no device gives no port, but the identifier is kept so the device can be
    // assigned later.
    Track orphan (&document, pattern.get(), *xml);
    EXPECT_EQ (orphan.getMidiOutput(), nullptr);
    EXPECT_EQ (orphan.getMidiOutID(), "out-gone");

    document.deviceManager = nullptr;
}
}
