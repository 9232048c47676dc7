#include "core/engine/TimedOutputPort.h"

#include "core/platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double counterRange = 4294967296.0;   // the millisecond counter wraps here

// How far a time on the wrapping counter lies after another, valid while they lie less than
// 2^31 ms apart.
double msAfter (double time, double reference) noexcept
{
    return std::remainder (time - reference, counterRange);
}
}

class TimedOutputPort::Sender final : public juce::Thread
{
public:
    explicit Sender (TimedOutputPort& p) : juce::Thread ("MidiOutputSender"), port (p) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            const int next = port.sendDue (Platform::getMillisecondCounter());
            wait (next < 0 ? 500 : juce::jmax (1, next));
        }
    }

private:
    TimedOutputPort& port;
};

TimedOutputPort::TimedOutputPort() = default;

TimedOutputPort::~TimedOutputPort()
{
    stopSending();
}

void TimedOutputPort::startSending()
{
    if (sender == nullptr)
        sender = std::make_unique<Sender> (*this);

    sender->startThread (juce::Thread::Priority::high);
}

void TimedOutputPort::stopSending()
{
    if (sender != nullptr)
        sender->stopThread (5000);
}

void TimedOutputPort::sendBlockOfMessages (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                                           double samplesPerSecond)
{
    add (buffer, millisecondCounterToStartAt, samplesPerSecond, this);
}

void TimedOutputPort::sendHandBlock (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                                     double samplesPerSecond, const void* hand)
{
    add (buffer, millisecondCounterToStartAt, samplesPerSecond, hand);
}

void TimedOutputPort::add (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond, const void* source)
{
    if (buffer.isEmpty() || ! (samplesPerSecond > 0.0))
        return;

    {
        const juce::ScopedLock hold (lock);

        for (const auto metadata : buffer)
        {
            const double due = startMs + metadata.samplePosition * 1000.0 / samplesPerSecond;

            // After everything due by then, so a time's messages keep the order they came in.
            // Most come after all that waits.
            auto place = waiting.end();
            while (place != waiting.begin() && msAfter (std::prev (place)->dueMs, due) > 0.0)
                --place;

            waiting.insert (place, { due, source, metadata.getMessage() });
        }
    }

    if (sender != nullptr)
        sender->notify();
}

int TimedOutputPort::sendDue (uint32_t nowMs)
{
    for (;;)
    {
        Waiting next;

        {
            const juce::ScopedLock hold (lock);

            if (waiting.empty())
                return -1;

            // Due within the millisecond the counter is in.
            const double wait = msAfter (waiting.front().dueMs, (double) nowMs);
            if (wait >= 1.0)
                return (int) wait;

            next = std::move (waiting.front());
            waiting.pop_front();
        }

        send (next);
    }
}

void TimedOutputPort::send (const Waiting& w)
{
    const auto& message = w.message;

    if (! message.isNoteOnOrOff())
    {
        sendToDevice (message);
        return;
    }

    const int channel = message.getChannel();
    const int note = message.getNoteNumber();
    auto& owner = sounding[(size_t) ((channel - 1) * 128 + note)];

    if (message.isNoteOn())
    {
        // A strike of a key that sounds: that note ends first.
        if (owner != nullptr)
            sendToDevice (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));

        owner = w.source;
        sendToDevice (message);
        return;
    }

    // The end of a note that something else ended since ends nothing.
    if (owner != w.source)
        return;

    owner = nullptr;
    sendToDevice (message);
}
