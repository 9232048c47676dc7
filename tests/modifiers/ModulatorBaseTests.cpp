/*
 * Checks the behaviour every modifier shares through its base class: names, kind and intensity
 * range per type, fresh UUIDs, rejection of out-of-range intensities, all-or-nothing setValues,
 * and the listener list. The listener tests use recorders that log each callback in arrival order
 * into a vector of Call. They also use a variant that unregisters itself, and optionally another
 * listener, from inside a callback. This checks that a notification tolerates the list changing
 * while it is sent, and that the destructor reports deletion only to listeners still registered.
 */
#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ModulatorFactory.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <vector>

namespace
{
    // One logged callback. For a state change, a and b hold the flags and phase; for cycle markers
    // they hold offset and interval. For deleted and touched both stay 0 and only the modulator is
    // set.
    struct Call
    {
        juce::String what;
        Modulator* modulator = nullptr;
        int a = 0;
        int b = 0;
    };

    // Overrides all four callbacks, so the tests can check the order, the arguments and the
    // sending modulator of each one.
    struct RecordingListener : ModulatorChangeStateListener
    {
        void modulatorStateChanged (Modulator* m, int flags, int phase) override  { calls.push_back ({ "changed", m, flags, phase }); }
        void modulatorDeleted (Modulator* m) override                            { calls.push_back ({ "deleted", m }); }
        void modulatorTouched (Modulator* m) override                            { calls.push_back ({ "touched", m }); }
        void showCycleMarkers (int offset, int interval) override                { calls.push_back ({ "markers", nullptr, offset, interval }); }

        std::vector<Call> calls;
    };

    // Only the two required operations: the defaults of the other two must do nothing.
    struct MinimalListener : ModulatorChangeStateListener
    {
        void modulatorStateChanged (Modulator*, int, int) override { ++changes; }
        void modulatorDeleted (Modulator*) override { ++deletions; }
        int changes = 0;
        int deletions = 0;
    };

    // Leaves the list while it is being told, as a modifier button does.
    struct SelfRemovingListener : RecordingListener
    {
        // Records the deletion first, then unregisters while the destructor is still walking the
        // list; the destructor test expects exactly one deleted call here.
        void modulatorDeleted (Modulator* m) override
        {
            RecordingListener::modulatorDeleted (m);
            m->removeListener (this);
        }

        // Removes itself, and other if set, during the first state change.
        // AListenerMayRemoveItselfOrAnotherWhileBeingTold shows that a listener removed this way
        // is skipped for the rest of that same notification.
        void modulatorStateChanged (Modulator* m, int flags, int phase) override
        {
            RecordingListener::modulatorStateChanged (m, flags, phase);
            m->removeListener (this);

            if (other != nullptr)
                m->removeListener (other);
        }

        // Extra listener to drop from inside modulatorStateChanged; when null, only this listener
        // leaves.
        ModulatorChangeStateListener* other = nullptr;
    };
}

TEST (ModulatorBase, EveryModifierReportsItsNamesKindAndRanges)
{
    // One expected row per modifier. Kind uses the ModulatorKind values checked at the end of
    // NotificationsCarryTheKindUnlessFlagsAreNamed: 1 timing, 2 velocity, 7 generic.
    struct Row
    {
        const char* typeName;
        const char* displayName;
        const char* shortName;
        int kind;
        double min, max;
        bool fixed;
        int valueCount;
    };

    // The rows must be in the same order as both the chain vector below and
    // getModulatorChainTypeNames, because the loop compares index i across all three.
    const Row rows[] = {
        { "GainVelocity",           "Gain Modifier",                    "Gain",      2, -1.0, 1.0, false, 1 },
        { "AccentModulator",        "Accent Modifier",                  "Accent",    2, -1.0, 1.0, false, 1 },
        { "TransformationVelocity", "Velocity Transformation Modifier", "Transform", 2, -1.0, 1.0, false, 1 },
        { "HumanizeVelocity",       "Velocity Humanize Modifier",       "Humanize",  2,  0.0, 1.0, false, 1 },
        { "ShiftModulator",         "Shift Modifier",                   "Shift",     1, -1.0, 1.0, false, 1 },
        { "SwingModulator",         "Swing Modifier",                   "Swing",     1, -1.0, 1.0, false, 1 },
        { "TransformationTiming",   "Timing Transformation Modifier",   "Transform", 1, -1.0, 1.0, false, 1 },
        { "HumanizeTiming",         "Timing Humanize Modifier",         "Humanize",  1,  0.0, 1.0, false, 1 },
        { "Strum",                  "Strumming Modifier",               "Strum",     7, -1.0, 1.0, true,  2 },
        { "Cycle",                  "Cycle Modifier",                   "Cycle",     7,  0.0, 1.0, true,  3 },
        { "Gate",                   "Gate Modifier",                    "Gate",      7,  0.0, 1.0, false, 1 },
    };

    std::vector<std::unique_ptr<Modulator>> chain;
    chain.push_back (std::make_unique<GainVelocity>());
    chain.push_back (std::make_unique<AccentModulator>());
    // The class name and the reported type name differ here: LargeFluctuationVelocity reports
    // TransformationVelocity. The same holds for LargeFluctuationTiming, StrummingTiming (Strum),
    // ArbitralDrawModulator (Cycle) and ProbabilityGate (Gate).
    chain.push_back (std::make_unique<LargeFluctuationVelocity>());
    chain.push_back (std::make_unique<HumanizeVelocity>());
    chain.push_back (std::make_unique<ShiftModulator>());
    chain.push_back (std::make_unique<SwingModulator>());
    chain.push_back (std::make_unique<LargeFluctuationTiming>());
    chain.push_back (std::make_unique<HumanizeTiming>());
    chain.push_back (std::make_unique<StrummingTiming>());
    chain.push_back (std::make_unique<ArbitralDrawModulator>());
    chain.push_back (std::make_unique<ProbabilityGate>());

    // Stops the test when the table, the vector and the factory list differ in length, since the
    // loop indexes all three with the same i.
    ASSERT_EQ (chain.size(), std::size (rows));
    ASSERT_EQ (getModulatorChainTypeNames().size(), (int) std::size (rows));

    for (size_t i = 0; i < chain.size(); ++i)
    {
        const auto& m = *chain[i];
        const auto& row = rows[i];
        SCOPED_TRACE (row.typeName);

        EXPECT_EQ (m.getTypeName(), row.typeName);
        EXPECT_EQ (getModulatorChainTypeNames()[(int) i], row.typeName);
        EXPECT_EQ (m.getDisplayName(), row.displayName);
        EXPECT_EQ (m.getShortName(), row.shortName);
        EXPECT_EQ (m.getKind(), row.kind);
        EXPECT_EQ (m.getIntensityMin(), row.min);
        EXPECT_EQ (m.getIntensityMax(), row.max);
        EXPECT_EQ (m.getIntensityStep(), 0.01);
        // Every modifier starts at intensity 0, not bypassed, with a step of 0.01, whatever its
        // range.
        EXPECT_EQ (m.getIntensityDefault(), 0.0);
        EXPECT_EQ (m.isIntensityFixed(), row.fixed);
        EXPECT_EQ (m.getValueCount(), row.valueCount);
        EXPECT_EQ (m.getIntensity(), 0.0);
        EXPECT_FALSE (m.isBypassed());
        // Each modifier must be usable as a GenericModulator. Its editor must point back at that
        // same object; the ternary avoids dereferencing an editor that the EXPECT above found
        // null.
        EXPECT_NE (chain[i]->asGenericModulator(), nullptr);
        const std::unique_ptr<ModulatorComponent> editor (chain[i]->createEditor());
        EXPECT_NE (editor, nullptr);
        EXPECT_EQ (editor != nullptr ? editor->getModulator() : nullptr, chain[i]->asGenericModulator());
    }
}

TEST (ModulatorBase, UuidsAreFreshLowercaseHex)
{
    // Exactly 32 lowercase hex digits. The set must end with 50 entries, so no two of the 50
    // instances share a UUID.
    const std::regex pattern ("^[0-9a-f]{32}$");
    std::set<juce::String> seen;

    for (int i = 0; i < 50; ++i)
    {
        GainVelocity gain;
        EXPECT_TRUE (std::regex_match (gain.getUuid().toStdString(), pattern)) << gain.getUuid();
        seen.insert (gain.getUuid());
    }

    EXPECT_EQ (seen.size(), 50u);
}

TEST (ModulatorBase, IntensityOutsideTheRangeIsIgnored)
{
    GainVelocity gain;          // -1..1
    HumanizeTiming humanize;    // 0..1

    // Bounds are inclusive: 1 and -1 pass for gain, while 1.0000001, NaN and both infinities fail.
    // Humanize rejects negatives because its range starts at 0.
    struct Case { Modulator* m; double x; bool accepted; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { &gain, 1.0, true }, { &gain, -1.0, true }, { &gain, 1.0000001, false }, { &gain, -1.0000001, false },
        { &gain, nan, false }, { &gain, inf, false }, { &gain, -inf, false },
        { &humanize, -0.5, false }, { &humanize, 0.0, true }, { &humanize, 0.75, true }, { &humanize, 1.5, false },
    };

    for (auto& c : cases)
    {
        // Sets 0.25 first, a value both ranges accept, so a rejected call can be seen to leave the
        // previous intensity in place.
        c.m->setIntensity (0.25);
        EXPECT_EQ (c.m->setIntensity (c.x), c.accepted) << c.x;
        EXPECT_EQ (c.m->getIntensity(), c.accepted ? c.x : 0.25) << c.x;
    }
}

TEST (ModulatorBase, SetIntensityClearsTheOtherValuesAndSetValuesIsAllOrNothing)
{
    StrummingTiming strum;
    ASSERT_TRUE (strum.setValues (0.5, -0.25, 0.125));
    EXPECT_EQ (strum.getValues(), (std::array<double, 3> { 0.5, -0.25, 0.125 }));

    // setIntensity writes the first value and zeroes the other two, so (0.5, -0.25, 0.125) becomes
    // (0.75, 0, 0).
    ASSERT_TRUE (strum.setIntensity (0.75));
    EXPECT_EQ (strum.getValues(), (std::array<double, 3> { 0.75, 0.0, 0.0 }));

    ASSERT_TRUE (strum.setValues (0.5, -0.25, 0.125));
    // One bad value, 2.0 out of range or a NaN, rejects the whole call, and the earlier triple
    // survives unchanged.
    EXPECT_FALSE (strum.setValues (0.1, 2.0, 0.0));
    EXPECT_FALSE (strum.setValues (0.1, 0.2, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ (strum.getValues(), (std::array<double, 3> { 0.5, -0.25, 0.125 }));
}

TEST (ModulatorBase, NotificationsCarryTheKindUnlessFlagsAreNamed)
{
    GainVelocity gain;
    ShiftModulator shift;
    ProbabilityGate gate;
    RecordingListener listener;

    for (Modulator* m : std::initializer_list<Modulator*> { &gain, &shift, &gate })
    {
        listener.calls.clear();
        m->addListener (&listener);

        // Begin and changing carry the modulator's own kind as flags. GestureEnd is given 4
        // explicitly, and that 4 arrives in place of the kind.
        m->notifyGestureBegin();
        m->notifyValueChanging (0);
        m->notifyGestureEnd (4);
        m->notifyTouched();
        m->notifyCycleMarkers (3, 5);

        // One call per notify, in the order sent.
        ASSERT_EQ (listener.calls.size(), 5u);
        const int kind = m->getKind();

        EXPECT_EQ (listener.calls[0].what, "changed");
        EXPECT_EQ (listener.calls[0].modulator, m);
        EXPECT_EQ (listener.calls[0].a, kind);
        EXPECT_EQ (listener.calls[0].b, ModulatorChangePhase::GestureBegin);

        EXPECT_EQ (listener.calls[1].a, kind);
        EXPECT_EQ (listener.calls[1].b, ModulatorChangePhase::ValueChanging);

        EXPECT_EQ (listener.calls[2].a, 4);
        EXPECT_EQ (listener.calls[2].b, ModulatorChangePhase::GestureEnd);

        EXPECT_EQ (listener.calls[3].what, "touched");
        EXPECT_EQ (listener.calls[3].modulator, m);

        EXPECT_EQ (listener.calls[4].what, "markers");
        EXPECT_EQ (listener.calls[4].a, 3);
        EXPECT_EQ (listener.calls[4].b, 5);

        m->removeListener (&listener);
    }

    EXPECT_EQ (ModulatorKind::Timing, 1);
    EXPECT_EQ (ModulatorKind::Velocity, 2);
    EXPECT_EQ (ModulatorKind::Generic, 7);
    EXPECT_EQ (ModulatorChangePhase::GestureBegin, 0);
    EXPECT_EQ (ModulatorChangePhase::GestureEnd, 2);
    EXPECT_EQ (ModulatorChangePhase::ValueChanging, 3);
}

TEST (ModulatorBase, TouchAndMarkersDoNothingByDefault)
{
    GainVelocity gain;
    MinimalListener listener;
    gain.addListener (&listener);

    // MinimalListener does not override touched or markers, so these two reach only the base
    // defaults and must not count. Only notifyValueChanging increments changes, giving 1.
    gain.notifyTouched();
    gain.notifyCycleMarkers (0, 4);
    gain.notifyValueChanging();
    EXPECT_EQ (listener.changes, 1);

    gain.removeListener (&listener);
}

TEST (ModulatorBase, ListenerListKeepsDuplicatesAndRemovesEveryOccurrence)
{
    GainVelocity gain;
    RecordingListener a, b;

    gain.addListener (&a);
    gain.addListener (&b);
    // Adding a twice stores it twice, so each notification reaches a twice: a gets 2 calls, b gets
    // 1.
    gain.addListener (&a);
    EXPECT_EQ (gain.getListeners().size(), 3);

    gain.notifyValueChanging();
    EXPECT_EQ (a.calls.size(), 2u);
    EXPECT_EQ (b.calls.size(), 1u);

    RecordingListener absent;
    // Removing a listener that was never added changes nothing.
    gain.removeListener (&absent);
    EXPECT_EQ (gain.getListeners().size(), 3);

    // Removes every copy of a, so 3 entries fall to 1 and only b is left.
    gain.removeListener (&a);
    EXPECT_EQ (gain.getListeners().size(), 1);
    EXPECT_EQ (gain.getListeners()[0], &b);

    gain.notifyValueChanging();
    EXPECT_EQ (a.calls.size(), 2u);
    EXPECT_EQ (b.calls.size(), 2u);

    gain.removeListener (&b);
}

TEST (ModulatorBase, DestructorTellsTheListenersStillRegistered)
{
    RecordingListener stays, leaves;
    SelfRemovingListener removesItself;
    Modulator* address = nullptr;

    {
        // Leaving this scope destroys the gate while stays is registered twice, removesItself
        // once, and leaves is already removed.
        auto gate = std::make_unique<ProbabilityGate>();
        address = gate.get();
        gate->addListener (&stays);
        gate->addListener (&leaves);
        gate->addListener (&removesItself);
        gate->addListener (&stays);
        gate->removeListener (&leaves);
    }

    // stays hears about the deletion once per registration, so twice. removesItself unregisters
    // during the destructor's walk and still gets exactly one call.
    ASSERT_EQ (stays.calls.size(), 2u);
    EXPECT_EQ (stays.calls[0].what, "deleted");
    EXPECT_EQ (stays.calls[0].modulator, address);
    EXPECT_TRUE (leaves.calls.empty());
    ASSERT_EQ (removesItself.calls.size(), 1u);
    EXPECT_EQ (removesItself.calls[0].what, "deleted");
}

TEST (ModulatorBase, AListenerMayRemoveItselfOrAnotherWhileBeingTold)
{
    ShiftModulator shift;
    SelfRemovingListener first;
    RecordingListener second, third;
    first.other = &second;

    shift.addListener (&first);
    shift.addListener (&second);
    shift.addListener (&third);

    // Listeners are told in the order they were added. first removes itself and second, so second
    // is skipped, third is still reached, and only third stays registered.
    shift.notifyValueChanging();

    EXPECT_EQ (first.calls.size(), 1u);
    EXPECT_TRUE (second.calls.empty());     // removed before its turn
    EXPECT_EQ (third.calls.size(), 1u);
    EXPECT_EQ (shift.getListeners().size(), 1);

    shift.removeListener (&third);
}

TEST (ModulatorBase, BypassFlag)
{
    SwingModulator swing;
    swing.setBypassed (true);
    EXPECT_TRUE (swing.isBypassed());
    swing.setBypassed (false);
    EXPECT_FALSE (swing.isBypassed());
}
