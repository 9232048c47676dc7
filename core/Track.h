#pragma once

#include "core/ReservedEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <memory>
#include <vector>

class TrevantDocument;
class Pattern;
class MidiOutputPort;

// What the engine hands a track for one block.
struct TrackBlockContext
{
    uint64_t blockCounter = 0;
    int positionCode = 3;           // 0 exact, 1 small forward drift, 2 small backward drift, 3 jump
    bool on = true;
    bool plays = false;
    bool records = false;
    bool playing = false;
    bool record = false;
    double sampleRate = 48000.0;
    double startPosition = 0.0;     // beats, not wrapped
    int64_t samplePosition = 0;
    int blockSize = 0;
    double bpm = 60.0;
    const juce::MidiBuffer* input = nullptr;
    bool hold = false;
    bool songMode = false;
    double startOffset = 0.0;       // beats
    double loopLength = 0.0;        // beats
    double lastRenderedPosition = 0.0;
};

// One MIDI voice of a pattern.
class Track
{
public:
    Track (TrevantDocument* document, Pattern* pattern, const juce::String& name, int numBeats, int numbering = 1);
    virtual ~Track();

    const juce::String& getUuid() const noexcept { return uuid; }
    const juce::String& getName() const noexcept { return name; }
    Pattern* getPattern() const noexcept { return pattern; }
    TrevantDocument* getDocument() const noexcept { return document; }

    int getSubdiv() const noexcept { return subdiv; }
    int getNumSteps() const noexcept { return numSteps; }

    // Steps / steps per beat; 0 when the grid has no steps.
    double getLengthInBeats() const noexcept;

    // Soloed, or no track of the pattern soloed and this one not muted.
    bool isAudible() const noexcept;

    MidiOutputPort* getMidiOutput() const noexcept { return midiOutput.load(); }

    // Message thread. A new identifier marks the document changed.
    void setMidiOutput (const juce::String& identifier, MidiOutputPort* output);
    juce::String getMidiOutID() const { return midiOutID; }

    // Engine thread, modelLock held: records and picks the block's notes into the queue.
    void processBlock (const TrackBlockContext& context, ReservedEventQueue& queue);

    //==============================================================================
    // Hand audition.

    // A set of notes to sound or release by hand.
    struct MonitorEntry
    {
        int count = 0;          // 0..128
        float velocity = 0.0f;  // 0.7 for sets made by auditionNotes
        int notes[128] = {};
    };

    // Message thread: sounds the notes (velocity 0.7) after releasing the set sounding now;
    // nothing for an empty list or the set already sounding.
    void auditionNotes (const std::vector<int>& notes);

    // Message thread: releases the set sounding now.
    void stopAudition();

    // Plug-in audio thread: adds the audition note-offs and note-ons asked for since the last
    // block at sample 0, in the order they were asked for, so a note shared by the old and the
    // new set keeps sounding.
    void renderAuditionMidi (juce::MidiBuffer& out);

    // Copies of a spin-locked entry, taken and stored whole under its lock word.
    static MonitorEntry readAuditionSlot (std::atomic<int>& lock, const MonitorEntry& entry) noexcept;
    static void writeAuditionSlot (std::atomic<int>& lock, MonitorEntry& entry, const MonitorEntry& value) noexcept;

    MonitorEntry getSoundingAudition() noexcept { return readAuditionSlot (soundingAuditionLock, soundingAudition); }

    bool selected = false;
    std::atomic<int> mute { 0 };
    std::atomic<int> solo { 0 };
    std::atomic<int> rec { 0 };
    std::atomic<int> anySolo { 0 };
    std::atomic<int> midiOutChannel { 1 };

private:
    juce::String uuid;
    juce::String name;
    TrevantDocument* document = nullptr;
    Pattern* pattern = nullptr;
    int subdiv = 4;
    int numSteps = 0;
    int numbering = 1;
    // What the user hears by hand (message thread only, under its lock word), and the sets to
    // sound or release on the audio thread, in the order they were asked for (plug-in only).
    struct AuditionChange
    {
        bool sound = false;
        MonitorEntry entry;
    };
    std::atomic<int> soundingAuditionLock { 0 };
    MonitorEntry soundingAudition;
    moodycamel::ConcurrentQueue<AuditionChange> auditionChanges;

    juce::String midiOutID;
    std::atomic<MidiOutputPort*> midiOutput { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};

// A fresh identifier: 32 lowercase hexadecimal digits.
juce::String makeUuid();
