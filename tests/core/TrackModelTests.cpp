/*
 * Checks a Track's state just after construction and its derived colour and uuid. It also covers
 * how solo, mute and any-solo decide audibility, the order and removal of info listeners, flash
 * and marker timing, and destruction during a modifier gesture. Tests use TrackFixture's document,
 * pattern and track, and the TrackTest helpers.
 */
#include "TrackTestSupport.h"

#include "core/model/TrackActions.h"
#include "core/platform/Platform.h"

using namespace TrackTest;

namespace
{
using TrackModel = TrackFixture;
}

TEST_F (TrackModel, ANewTrackHasAnEmptyGridAndTheElevenModifiersInChainOrder)
{
    // A track of 8 beats at 4 steps per beat has 32 steps. The new grid holds no notes and no
    // schedule, and covers the full key range 0 to 127.
    Track fresh (&document, pattern.get(), 8, "Track1", 0);

    EXPECT_EQ (fresh.getNumSteps(), 32);
    EXPECT_EQ (fresh.getSubdiv(), 4);
    EXPECT_DOUBLE_EQ (fresh.getLengthInBeats(), 8.0);
    EXPECT_TRUE (presentNotes (fresh).empty());
    EXPECT_EQ (fresh.getScheduleSize(), 0);
    EXPECT_TRUE (fresh.getUsedNotes().isEmpty());
    EXPECT_EQ (fresh.getName(), "Track1");
    EXPECT_EQ (fresh.getMidiOutChannel(), 1);
    EXPECT_EQ (fresh.getRangeStart(), 0);
    EXPECT_EQ (fresh.getRangeEnd(), 127);
    EXPECT_EQ (fresh.getLockedScaleKey(), -1);
    EXPECT_EQ (fresh.trackHeight, 108);
    EXPECT_TRUE (fresh.stepView);

    // The last step on the highest key holds the default cell, which is absent with zero velocity
    // and probability 1.
    const auto& cell = fresh.getNoteEvent (31, 127);
    EXPECT_FALSE (cell.present);
    EXPECT_EQ (cell.velocity, 0.0f);
    EXPECT_EQ (cell.durationTick, 0);
    EXPECT_EQ (cell.substepDiv, 1);
    EXPECT_EQ (cell.probability, 1.0f);
    EXPECT_EQ (cell.modulatedVelocity, 1.0f);
    EXPECT_EQ (cell.modulatedDuration, 120);

    // The modifiers run in this order, and each has the new track as its only listener.
    const juce::StringArray expected { "GainVelocity", "AccentModulator", "TransformationVelocity",
                                       "HumanizeVelocity", "ShiftModulator", "SwingModulator",
                                       "TransformationTiming", "HumanizeTiming", "Strum", "Cycle", "Gate" };
    ASSERT_EQ (fresh.getModulators().size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        auto* modulator = fresh.getModulators()[i];
        EXPECT_EQ (modulator->getTypeName(), expected[i]);
        EXPECT_EQ (modulator->getListeners().size(), 1);
        EXPECT_EQ (modulator->getListeners()[0], &fresh);
    }

    // Building a track does not count as an edit to the document.
    EXPECT_FALSE (document.isModified());
}

TEST_F (TrackModel, DefaultColoursFollowTheNumberingAroundTheHueWheel)
{
    const juce::uint32 expected[16] = { 0xff2323b2, 0xff2359b2, 0xff238fb2, 0xff23b2a1, 0xff23b26b, 0xff23b235,
                                        0xff47b223, 0xff7db223, 0xffb2b223, 0xffb27d23, 0xffb24723, 0xffb22335,
                                        0xffb2236b, 0xffb223a1, 0xff8f23b2, 0xff5923b2 };

    // The constructor's colour must match hueWheelColour for the same numbering over all sixteen
    // slots.
    for (int numbering = 0; numbering < 16; ++numbering)
    {
        EXPECT_EQ (hueWheelColour (numbering, 0, 16).getARGB(), expected[numbering]) << numbering;
        EXPECT_EQ (Track (&document, nullptr, 1, "T", numbering).trackColour.getARGB(), expected[numbering]);
    }

    // Numbering wraps modulo sixteen, so 16 gives slot 0.
    EXPECT_EQ (Track (&document, nullptr, 1, "T", 16).trackColour.getARGB(), expected[0]);
    // A negative numbering still picks one of the sixteen: -3 is 13 around the wheel.
    EXPECT_EQ (Track (&document, nullptr, 1, "T", -3).trackColour.getARGB(), expected[13]);
}

TEST_F (TrackModel, UuidsAreFreshLowercaseHexadecimal)
{
    Track a (&document, nullptr, 1, "A", 0), b (&document, nullptr, 1, "B", 0);

    for (auto* t : { &a, &b })
    {
        // A uuid is 32 lowercase hex digits, and two tracks never share one here.
        EXPECT_EQ (t->getUuid().length(), 32);
        EXPECT_TRUE (t->getUuid().containsOnly ("0123456789abcdef"));
    }

    EXPECT_NE (a.getUuid(), b.getUuid());
}

TEST_F (TrackModel, AudibilityFollowsSoloAndMute)
{
    struct Case { int solo, mute, anySolo; bool audible; };
    const Case cases[] = {
        { 1, 1, 1, true }, { 0, 0, 1, false }, { 0, 0, 0, true }, { 0, 1, 0, false }, { 1, 0, 1, true },
    };

    // The cases reuse one track, setting all three flags each time. Solo makes a track audible
    // even when muted, any solo elsewhere silences an unsoloed track, and mute alone silences it.
    for (auto& c : cases)
    {
        track->setSolo (c.solo);
        track->setMute (c.mute);
        track->setAnySolo (c.anySolo);
        EXPECT_EQ (track->isAudible(), c.audible) << c.solo << c.mute << c.anySolo;
    }
}

TEST_F (TrackModel, ListenersAreCalledInOrderAndRemovedByEveryOccurrence)
{
    RecordingTrackListener a, b;
    track->addInfoListener (&a);
    track->addInfoListener (&b);
    track->addInfoListener (&a);

    // a was added twice, so it hears every notification twice, in the order listeners were added.
    track->notifyInfoListeners (2);
    EXPECT_EQ (a.calls, (std::vector<int> { 2, 2 }));
    EXPECT_EQ (b.calls, (std::vector<int> { 2 }));

    // Removing a takes out both of its entries.
    track->removeInfoListener (&a);
    track->notifyInfoListeners (8);
    EXPECT_EQ (a.calls.size(), 2u);
    EXPECT_EQ (b.calls.back(), 8);

    track->clearInfoListeners();
    track->notifyInfoListeners (1);
    EXPECT_EQ (b.calls.size(), 2u);
}

TEST_F (TrackModel, ALaneFlashLastsTwoSecondsThenTheMarkersAge)
{
    track->getModulators()[gain]->notifyTouched();
    ASSERT_TRUE (track->isLaneFlashActive());
    EXPECT_EQ (track->getFlashedLane(), 0);

    // start is stamped after the touch, so the flash began slightly earlier. The 1990 ms check
    // leaves room for that.
    const auto start = Platform::currentTimeMillis();
    track->showCycleMarkers (1, 4);
    EXPECT_TRUE (track->areCycleMarkersActive());

    // Allow for the milliseconds between the two stamps and the reading above.
    EXPECT_FALSE (track->updateFlashState (start + 1990));
    EXPECT_TRUE (track->isLaneFlashActive());

    // At 2100 ms the flash ends and the call reports a change, but the markers stay until the
    // following call clears them. A call with nothing left to change returns false.
    EXPECT_TRUE (track->updateFlashState (start + 2100));
    EXPECT_FALSE (track->isLaneFlashActive());
    EXPECT_TRUE (track->areCycleMarkersActive());   // the markers wait for the next call

    EXPECT_TRUE (track->updateFlashState (start + 2100));
    EXPECT_FALSE (track->areCycleMarkersActive());
    EXPECT_FALSE (track->updateFlashState (start + 2200));
}

TEST_F (TrackModel, DestroyingATrackMidGestureDropsThePendingActionAndCallsNoListener)
{
    auto doomed = std::make_unique<Track> (&document, pattern.get(), 4, "D", 5);
    RecordingTrackListener listener;
    doomed->addInfoListener (&listener);

    auto* gateModifier = doomed->getModulators()[gate];
    // The gesture is left open while intensity changes. Destroying the track must then call no
    // listener and record no action in the document's action manager.
    gateModifier->notifyGestureBegin();
    gateModifier->setIntensity (0.5);

    doomed.reset();
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}
