#pragma once

#include "core/TrevantDocument.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace TrackTest
{
// The sample rate and tempo the engine tests run at: one beat is 24000 samples.
inline constexpr double rate = 48000.0;
inline constexpr double bpm = 120.0;

// Positions of the eleven modifiers in a track's chain.
enum ChainIndex
{
    gain = 0, accent, velocityWave, velocityHumanize, shift, swing, timingWave, timingHumanize,
    strum, cycle, gate
};

inline NoteData noteData (float velocity = 0.5f, int durationTick = 120)
{
    NoteData data;
    data.velocity = velocity;
    data.durationTick = durationTick;
    return data;
}

inline NoteData selectedNote (float velocity = 0.5f, int durationTick = 120)
{
    auto data = noteData (velocity, durationTick);
    data.selected = true;
    return data;
}

// (step, note) of every present cell, in step then note order.
inline std::vector<std::pair<int, int>> presentNotes (const Track& track)
{
    std::vector<std::pair<int, int>> result;
    for (int s = 0; s < track.getNumSteps(); ++s)
        for (int n = 0; n < Track::numNotes; ++n)
            if (track.getNoteEvent (s, n).present)
                result.emplace_back (s, n);
    return result;
}

// (step, note) of every listed note.
inline std::vector<std::pair<int, int>> listedNotes (const Track& track)
{
    std::vector<std::pair<int, int>> result;
    for (int s = 0; s < track.getNumSteps(); ++s)
        for (int n : track.getStepNotes (s))
            result.emplace_back (s, n);
    return result;
}

inline std::vector<int> usedNotesOf (const Track& track)
{
    std::vector<int> result;
    for (int n : track.getUsedNotes())
        result.push_back (n);
    return result;
}

// (time, note) of every schedule entry, in schedule order.
inline std::vector<std::pair<double, int>> scheduledTimes (const Track& track)
{
    std::vector<std::pair<double, int>> result;
    for (auto& entry : track.getScheduleCopy())
        result.emplace_back (entry.time, entry.note);
    return result;
}

// Counts the calls of trackInfoUpdated by flags.
struct RecordingTrackListener : public TrackInfoUpdateListener
{
    void trackInfoUpdated (int flags) override { calls.push_back (flags); }
    std::vector<int> calls;
};

// Counts the calls of docInfoUpdated by flags.
struct RecordingDocListener : public DocInfoUpdateListener
{
    explicit RecordingDocListener (TrevantDocument& d) : document (d) { document.addDocInfoListener (this); }
    ~RecordingDocListener() override { document.removeDocInfoListener (this); }
    void docInfoUpdated (int flags) override { calls.push_back (flags); }

    TrevantDocument& document;
    std::vector<int> calls;
};

inline void pumpMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The first alert window on the desktop, if one is open.
inline juce::AlertWindow* findAlert()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}

// Closes every alert window left open, then lets the message loop run for a while.
inline void dismissAlerts (int pumpMs)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alert->exitModalState (0);
    pumpMessages (pumpMs);
}

// A string array of the items, in order.
inline juce::StringArray list (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (auto* item : items)
        result.add (item);
    return result;
}

// A fresh, unmodified document; track is an empty track of 4 beats appended to its current
// pattern without marking the document changed.
class TrackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        track = addTrack (4);
        ASSERT_FALSE (document.isModified());
    }

    std::shared_ptr<Track> addTrack (int beats, const juce::String& name = "T")
    {
        auto t = std::make_shared<Track> (&document, pattern.get(), beats, name, pattern->getMaxTrackNumbering() + 1);
        pattern->appendTrack (t);
        return t;
    }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
};
}
