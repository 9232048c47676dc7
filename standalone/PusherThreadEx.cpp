#include "standalone/PusherThreadEx.h"

#include "core/Globals.h"
#include "core/platform/Platform.h"

#include <cmath>

namespace
{
constexpr int samplesPerMs = 48;
constexpr double counterRange = 4294967296.0;   // the millisecond counter wraps here
}

PusherThreadEx::PusherThreadEx (MidiProcessor& midiProcessor, PlayHead& transport,
                                CounterSource counterSource, Sleeper sleeper)
    : juce::Thread ("PusherThread"),
      playHead (&transport),
      processor (&midiProcessor),
      readCounter (std::move (counterSource)),
      sleep (std::move (sleeper)),
      audioBuffer (0, 0)
{
    if (! readCounter)
        readCounter = [] { return Platform::getMillisecondCounter(); };

    if (! sleep)
        sleep = [this] (int milliseconds) { wait (milliseconds); };

    // Steady blocks reuse these and allocate nothing.
    outputPairs.reserve (10);
    inputBuffer.ensureSize ((size_t) inputQueueCapacity * 16);
    inputQueue.resize ((size_t) inputQueueCapacity);
}

PusherThreadEx::~PusherThreadEx()
{
    // The owner stops the thread before deleting it; this only covers an owner that forgot.
    stopThread (5000);
}

void PusherThreadEx::run()
{
    while (! threadShouldExit())
    {
        runDueBlocks();
        sleep (wakeUpIntervalMs);
    }
}

void PusherThreadEx::runDueBlocks()
{
    // Tempo and transport state hold for every block of this wake-up.
    const double blockBpm = PlayHead::sanitiseBpm (playHead->bpm.load());
    const bool isPlaying = playHead->playing.load() != 0;

    const uint32_t counter = readCounter();
    const bool firstWakeUp = ! clockStarted;

    if (firstWakeUp)
        clockNowMs = (int64_t) counter;
    else
        clockNowMs += juce::jmax (0, (int) Platform::elapsedMs (lastCounter, counter));

    clockStarted = true;
    lastCounter = counter;

    // The clock's time scale starts with this thread, so its first wake-up always starts it
    // afresh, even when a reset was not asked for.
    if (playHead->resetRequested.exchange (false) || firstWakeUp)
    {
        const double start = playHead->startBeat.load();
        playHead->startTimeMs = clockNowMs;
        playHead->samplePosition = 0;
        playHead->setPosition (start);
        playHead->audiblePosition.store (start);
    }

    const int64_t target = (clockNowMs - playHead->startTimeMs) * samplesPerMs;

    // A late wake-up runs every overdue block back to back, each with its own time stamp.
    while (playHead->samplePosition <= target && ! threadShouldExit())
        runBlock (blockBpm, isPlaying);
}

void PusherThreadEx::runBlock (double blockBpm, bool isPlaying)
{
    const double blockStartMs = (double) playHead->samplePosition * 1000.0 / sampleRate
                                + (double) playHead->startTimeMs;
    const double sendAtMs = blockStartMs + outputLeadMs;

    MidiProcessor* engine = nullptr;
    {
        const juce::ScopedLock lock (inputLock);
        engine = processor;
        collectInput (blockStartMs);
    }

    if (engine != nullptr)
    {
        // The block's messages go out before the engine's model lock is released: an output is
        // deleted only after the device manager has cleared every reference to it under this
        // lock, so no pair can name an output that was deleted meanwhile.
        const EngineModelLock engineLock (engine->getModelLock());

        outputPairs.clear();
        engine->processBlock (audioBuffer, inputBuffer, outputPairs);

        for (auto& pair : outputPairs)
            if (pair.first != nullptr)
                pair.first->sendBlockOfMessages (pair.second, stampFor (pair.second, sendAtMs), sampleRate);

        outputPairs.clear();
    }

    if (isPlaying)
    {
        playHead->advancePosition (blockBpm * (blockLength / sampleRate) / 60.0);
        playHead->advancePosition (playHead->pendingJump.exchange (0.0));

        const double lead = blockBpm / 60.0 / 1000.0 * outputLeadMs;
        const double heard = playHead->getPosition() - lead;

        if (heard > playHead->audiblePosition.load())
            playHead->audiblePosition.store (heard);
    }

    playHead->samplePosition += blockLength;
}

// A JUCE output thread silently drops a message more than 200 ms late when it gets to it.
// After a stall of the clock the overdue blocks' messages would be that late, and a note-off
// could be lost after its note-on went out. So no message is stamped earlier than half that
// window before now: it still goes out at once, and since every stamp is max (its own time,
// the same floor), the messages keep their order. A pair holds one message.
double PusherThreadEx::stampFor (const juce::MidiBuffer& buffer, double blockSendAtMs) const noexcept
{
    const int firstSample = buffer.isEmpty() ? 0 : (*buffer.begin()).samplePosition;
    const double floorMs = (double) clockNowMs - outputDropWindowMs / 2;
    const double startMs = juce::jmax (blockSendAtMs, floorMs - firstSample * 1000.0 / sampleRate);

    // Back on the wrapping counter that the outputs' own threads compare against.
    return std::fmod (startMs, counterRange);
}

// inputLock held. Each message lands where it arrived relative to the block's start, one
// block late: a message that came 50 ms before the start is at sample 2400.
void PusherThreadEx::collectInput (double blockStartMs)
{
    inputBuffer.clear();

    for (int i = 0; i < inputCount; ++i)
    {
        const auto& entry = inputQueue[(size_t) ((inputHead + i) % inputQueueCapacity)];
        const double arrivalMs = (double) toClockTime (entry.arrivalMs);
        const double position = blockLength - (blockStartMs - arrivalMs) * samplesPerMs;
        const int offset = position <= 0.0 ? 0
                         : position >= blockLength - 1 ? blockLength - 1
                         : (int) position;

        inputBuffer.addEvent (entry.message, offset);
    }

    inputHead = 0;
    inputCount = 0;
}

int64_t PusherThreadEx::toClockTime (uint32_t counterValue) const noexcept
{
    return clockNowMs - Platform::elapsedMs (counterValue, lastCounter);
}

void PusherThreadEx::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const uint32_t arrival = readCounter();

    const juce::ScopedLock lock (inputLock);

    if (processor == nullptr)
        return;

    processor->handleIncomingMidi (message);

    // A full queue drops the newest message rather than grow on this thread.
    if (inputCount == inputQueueCapacity)
        return;

    auto& slot = inputQueue[(size_t) ((inputHead + inputCount) % inputQueueCapacity)];
    slot.arrivalMs = arrival;
    slot.message = message;
    ++inputCount;
}

void PusherThreadEx::detachProcessor()
{
    const juce::ScopedLock lock (inputLock);
    processor = nullptr;
}
