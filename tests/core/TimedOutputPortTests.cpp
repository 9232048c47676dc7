#include "core/engine/TimedOutputPort.h"

#include <gtest/gtest.h>

#include <cmath>

// The standalone program's output: the engine's blocks come well ahead of their time, the notes
// sounded by hand for now. They go to the device in time order, and every note keeps to what
// sounds on its key whoever sent it.

namespace
{
struct Delivered
{
    bool on;
    int note;
    int velocity;

    bool operator== (const Delivered& other) const { return on == other.on && note == other.note && velocity == other.velocity; }
};

std::ostream& operator<< (std::ostream& os, const Delivered& d)
{
    return os << (d.on ? "on " : "off ") << d.note << " v" << d.velocity;
}

using DeliveredList = std::vector<Delivered>;

// The device: what reached it, in order.
class DeliveringPort final : public TimedOutputPort
{
public:
    ~DeliveringPort() override { stopSending(); }

    juce::String getIdentifier() const override { return "device"; }
    juce::String getName() const override { return "Device"; }
    void sendMessageNow (const juce::MidiMessage& message) override { sendToDevice (message); }

    DeliveredList delivered;
    std::vector<juce::MidiMessage> others;

private:
    void sendToDevice (const juce::MidiMessage& m) override
    {
        if (m.isNoteOnOrOff())
            delivered.push_back ({ m.isNoteOn(), m.getNoteNumber(), m.getVelocity() });
        else
            others.push_back (m);
    }
};

// One message timed in milliseconds from a start, as the engine or a hand sends it.
void sendAt (DeliveringPort& port, double ms, const juce::MidiMessage& message, const void* hand = nullptr)
{
    juce::MidiBuffer buffer;
    buffer.addEvent (message, 0);

    if (hand == nullptr)
        port.sendBlockOfMessages (buffer, ms, 1000.0);
    else
        port.sendHandBlock (buffer, ms, 1000.0, hand);
}

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0); }
}

TEST (TimedOutputPort, TheEnginesAndTheHandsNotesGoInTimeOrderKeepingToWhatSounds)
{
    // From the start of the counter, and from just before it wraps.
    for (const double start : { 1000.0, 4294967296.0 - 1500.0 })
    {
        SCOPED_TRACE (start);
        DeliveringPort port;
        const int hand = 0, otherHand = 0;
        const auto at = [start] (double ms) { return std::fmod (start + ms, 4294967296.0); };

        // The engine's notes, sent ahead: key 60 from 0 to 2000 ms, key 61 from 1000 to 1500,
        // key 62 struck again while it sounds (its end and strike at 1800, as the engine sends
        // a strike of a key that sounds).
        sendAt (port, at (0), on (60, 100));
        sendAt (port, at (1000), on (61, 100));
        sendAt (port, at (1500), off (61));
        sendAt (port, at (1700), on (62, 100));
        sendAt (port, at (1800), off (62));
        sendAt (port, at (1800), on (62, 100));
        sendAt (port, at (1900), off (62));
        sendAt (port, at (2000), off (60));

        // By hand, later but for earlier times: key 60 struck over the engine's note and let go
        // before the engine's end; key 61 held over the engine's strike and let go after it; two
        // hands on key 63 at once.
        sendAt (port, at (200), on (60, 89), &hand);
        sendAt (port, at (400), off (60), &hand);
        sendAt (port, at (800), on (61, 89), &hand);
        sendAt (port, at (1200), off (61), &hand);
        sendAt (port, at (1000), on (63, 89), &hand);
        sendAt (port, at (1100), on (63, 89), &otherHand);
        sendAt (port, at (1150), off (63), &hand);
        sendAt (port, at (1250), off (63), &otherHand);

        // Nothing before its time; the next is due 200 ms on.
        EXPECT_EQ (port.sendDue ((uint32_t) at (-10)), 10);
        EXPECT_TRUE (port.delivered.empty());
        EXPECT_EQ (port.sendDue ((uint32_t) at (0)), 200);
        EXPECT_EQ (port.delivered, (DeliveredList { { true, 60, 100 } }));

        EXPECT_EQ (port.sendDue ((uint32_t) at (5000)), -1);
        EXPECT_EQ (port.delivered, (DeliveredList { { true, 60, 100 },
                                                    { false, 60, 0 }, { true, 60, 89 }, { false, 60, 0 },
                                                    { true, 61, 89 },
                                                    { false, 61, 0 }, { true, 61, 100 },
                                                    { true, 63, 89 },
                                                    { false, 63, 0 }, { true, 63, 89 },
                                                    { false, 63, 0 },
                                                    { false, 61, 0 },
                                                    { true, 62, 100 }, { false, 62, 0 }, { true, 62, 100 }, { false, 62, 0 } }));
    }
}

TEST (TimedOutputPort, MessagesOfOneTimeKeepTheirOrderAndOthersThanNotesGoAsTheyAre)
{
    DeliveringPort port;
    const int hand = 0;

    sendAt (port, 100.0, juce::MidiMessage::controllerEvent (1, 7, 100));
    sendAt (port, 100.0, on (60, 100));
    sendAt (port, 100.0, on (64, 89), &hand);
    sendAt (port, 100.0, juce::MidiMessage::controllerEvent (1, 7, 90));

    EXPECT_EQ (port.sendDue (100), -1);
    EXPECT_EQ (port.delivered, (DeliveredList { { true, 60, 100 }, { true, 64, 89 } }));
    ASSERT_EQ (port.others.size(), 2u);
    EXPECT_EQ (port.others[0].getControllerValue(), 100);
    EXPECT_EQ (port.others[1].getControllerValue(), 90);
}
