#pragma once

// Song files and MIDI files as the file formats lay them down, written out here by hand, element
// by element and byte by byte, to check what the program writes. Nothing here asks the program's
// own code how it writes: the elements, attributes, their order and their values are those of the
// format; only the XML text layout is the framework's writer (the format names it), and the random
// identifiers are taken, by position, from the file that is checked.

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace HandDerivedSong
{
//==============================================================================
// Song file

// Default colours of a track by its creation number (the sixteen-colour wheel).
inline juce::String trackColourText (int numbering)
{
    static const char* wheel[16] = { "ff2323b2", "ff2359b2", "ff238fb2", "ff23b2a1", "ff23b26b", "ff23b235",
                                     "ff47b223", "ff7db223", "ffb2b223", "ffb27d23", "ffb24723", "ffb22335",
                                     "ffb2236b", "ffb223a1", "ff8f23b2", "ff5923b2" };
    return wheel[((numbering % 16) + 16) % 16];
}

// The velocity of a new note, stored as a float and written widened to a double: 90 of 127, or
// the settings file's "defaultVelocity" (version 2) when a program that ran before wrote one
// there, with six significant digits (0.708661).
inline double defaultVelocity()
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("LUMR AUDIO/Tolvane/ApplicationSetting.xml");
    if (auto root = juce::parseXML (settings))
        if (root->getIntAttribute ("xmlver") != 1)
            if (auto* parameter = root->getChildByName ("Parameter"))
                if (parameter->hasAttribute ("defaultVelocity"))
                    return (double) (float) parameter->getDoubleAttribute ("defaultVelocity");
    return (double) (90.0f / 127.0f);
}

struct Note
{
    int step = 0;
    int noteNo = 0;
    double velocity = defaultVelocity();
    bool selected = false;
    int durationTick = 120;
};

// A track's settings as the song file carries them; the rest are a new track's defaults.
struct Track
{
    juce::String name;
    int numbering = 0;
    int steps = 32;
    int rec = 0;
    bool selected = false;
    bool showDetailView = false;
    std::vector<Note> notes;
    double swingIntensity = 0.0;
};

// The eleven modifiers of a track at their defaults, in chain order (the swing's intensity
// given), each with the identifier at the same place in `uuids`.
inline void addModifiers (juce::XmlElement& modulators, const juce::StringArray& uuids, double swingIntensity)
{
    int index = 0;
    const auto add = [&] (const char* name, int kind, double intensity)
    {
        auto* m = modulators.createNewChildElement ("Modulator");
        m->setAttribute ("name", name);
        m->setAttribute ("uuid", uuids[index++]);
        m->setAttribute ("type", kind);
        m->setAttribute ("intensity", intensity);
        m->setAttribute ("bypassed", "0");
        return m;
    };

    add ("GainVelocity", 2, 0.0);

    auto* accent = add ("AccentModulator", 2, 0.0);
    accent->setAttribute ("interval", 4);
    accent->setAttribute ("offset", 0);
    accent->setAttribute ("interval2", 3);
    accent->setAttribute ("offset2", 0);
    accent->setAttribute ("abmix", 1.0);

    auto* transformVelocity = add ("TransformationVelocity", 2, 0.0);
    transformVelocity->setAttribute ("functype", 1);
    transformVelocity->setAttribute ("interval", 16);
    transformVelocity->setAttribute ("offset", 0);
    transformVelocity->setAttribute ("dutyratio", (double) 0.5f);
    transformVelocity->setAttribute ("constraint", 1);

    add ("HumanizeVelocity", 2, 0.0)->setAttribute ("seed", 0);
    add ("ShiftModulator", 1, 0.0);

    auto* swing = add ("SwingModulator", 1, swingIntensity);
    swing->setAttribute ("interval", 2);
    swing->setAttribute ("applytolowintv", "0");

    auto* transformTiming = add ("TransformationTiming", 1, 0.0);
    transformTiming->setAttribute ("interval", 16);
    transformTiming->setAttribute ("offset", 0);
    transformTiming->setAttribute ("dutyratio", (double) 0.5f);
    transformTiming->setAttribute ("functype", 1);
    transformTiming->setAttribute ("snap", -1);
    transformTiming->setAttribute ("constraint", 1);

    auto* humanizeTiming = add ("HumanizeTiming", 1, 0.0);
    humanizeTiming->setAttribute ("seed", 0);
    humanizeTiming->setAttribute ("noteindependent", "0");

    // A new strum plays downwards; its intensity is its timing slope.
    auto* strum = add ("Strum", 7, 0.0);
    strum->setAttribute ("seed", 0);
    strum->setAttribute ("preserveend", "0");
    strum->setAttribute ("direction", 2);
    strum->setAttribute ("timingslope", 0.0);
    strum->setAttribute ("velocityslope", 0.0);

    // The cycle's intensity is the mean size of its velocity curve; three flat curves of 16 steps
    // looping over the first 8.
    auto* cycle = add ("Cycle", 7, 0.0);
    for (auto* curveName : { "TimingCycle", "VelocityCycle", "DurationCycle" })
    {
        auto* curve = cycle->createNewChildElement (curveName);
        curve->setAttribute ("start", 0);
        curve->setAttribute ("end", 8);
        curve->setAttribute ("size", 16);
        for (int i = 0; i < 16; ++i)
            curve->createNewChildElement ("Step")->setAttribute ("value", 0.0);
    }

    auto* gate = add ("Gate", 7, 0.0);
    gate->setAttribute ("seed", 0);
    gate->setAttribute ("noteindependent", "0");
}

inline std::unique_ptr<juce::XmlElement> trackElement (const Track& t, const juce::String& uuid,
                                                       const juce::StringArray& modifierUuids)
{
    auto e = std::make_unique<juce::XmlElement> ("Track");
    e->setAttribute ("uuid", uuid);
    e->setAttribute ("size", t.steps);
    e->setAttribute ("subdiv", 4);
    e->setAttribute ("name", t.name);
    e->setAttribute ("mute", 0);
    e->setAttribute ("solo", 0);
    e->setAttribute ("rec", t.rec);
    e->setAttribute ("selected", t.selected ? "1" : "0");
    e->setAttribute ("midiOutID", "");
    e->setAttribute ("midiOutChannel", 1);
    e->setAttribute ("trackHeight", 108);
    e->setAttribute ("viewType", "step");
    e->setAttribute ("verticalZoom", 1.0);
    e->setAttribute ("showDetailView", t.showDetailView ? "1" : "0");
    e->setAttribute ("numbering", t.numbering);
    e->setAttribute ("trackColour", trackColourText (t.numbering));
    e->setAttribute ("lockedScaleKey", -1);
    e->setAttribute ("lockedScale", "");
    e->setAttribute ("foldMidiNote", "0");
    e->setAttribute ("bypassVelMod", "0");
    e->setAttribute ("bypassTimMod", "0");
    e->setAttribute ("bypassGenMod", "0");
    e->setAttribute ("rangeStart", 0);
    e->setAttribute ("rangeEnd", 127);

    // Notes by step, then by note number.
    auto notes = t.notes;
    std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b)
    {
        return a.step != b.step ? a.step < b.step : a.noteNo < b.noteNo;
    });

    auto* notesXml = e->createNewChildElement ("Notes");
    for (auto& n : notes)
    {
        auto* note = notesXml->createNewChildElement ("Note");
        note->setAttribute ("Index", n.step);
        note->setAttribute ("NoteNo", n.noteNo);
        note->setAttribute ("DurationTick", n.durationTick);
        note->setAttribute ("Velocity", n.velocity);
        note->setAttribute ("SubstepDiv", 1);
        note->setAttribute ("ssDivMethod", "0");
        note->setAttribute ("selected", n.selected ? "1" : "0");
        note->setAttribute ("muted", "0");
        note->setAttribute ("Probability", 1.0);
        note->createNewChildElement ("SubNote")->setAttribute ("DeltaVelRelAdditive", 0.0);
    }

    addModifiers (*e->createNewChildElement ("Modulators"), modifierUuids, t.swingIntensity);
    return e;
}

// The kick that every new song and every new pattern starts with: note 36 on beats 0, 2, 4 and 6.
inline std::vector<Note> starterKick()
{
    return { { 0, 36 }, { 8, 36 }, { 16, 36 }, { 24, 36 } };
}

struct Pattern
{
    juce::String name;
    int numBeats = 8;
    juce::String lastSelectedTrackName;
    std::vector<Track> tracks;
    // The uuid itself, when the last selected track is no longer in the pattern (undone).
    juce::String lastSelectedUuid = {};
};

struct Instance
{
    int patternIndex = 0;
    bool selected = false;
};

struct Song
{
    double bpm = 80.0;
    bool patternMode = true;
    std::vector<Pattern> patterns;
    std::vector<Instance> instances;
};

// The random identifiers of a song file, by position: per pattern its own and its tracks', per
// track its modifiers', and the instances'.
struct Identifiers
{
    juce::StringArray patterns;
    std::vector<juce::StringArray> tracks;                   // per pattern
    std::vector<std::vector<juce::StringArray>> modifiers;   // per pattern, per track
    juce::StringArray instances;

    static Identifiers of (const juce::XmlElement& root)
    {
        Identifiers ids;
        if (auto* patterns = root.getChildByName ("Patterns"))
            for (auto* p : patterns->getChildIterator())
            {
                ids.patterns.add (p->getStringAttribute ("uuid"));
                ids.tracks.emplace_back();
                ids.modifiers.emplace_back();
                for (auto* t : p->getChildIterator())
                {
                    ids.tracks.back().add (t->getStringAttribute ("uuid"));
                    ids.modifiers.back().emplace_back();
                    if (auto* ms = t->getChildByName ("Modulators"))
                        for (auto* m : ms->getChildIterator())
                            ids.modifiers.back().back().add (m->getStringAttribute ("uuid"));
                }
            }

        if (auto* songs = root.getChildByName ("Songs"))
            if (auto* song = songs->getFirstChildElement())
                for (auto* i : song->getChildIterator())
                    ids.instances.add (i->getStringAttribute ("instanceUuid"));
        return ids;
    }

    // Identifiers are 32 lowercase hexadecimal digits, each one different.
    juce::StringArray problems() const
    {
        juce::StringArray all (patterns);
        for (auto& list : tracks)
            all.addArray (list);
        for (auto& perPattern : modifiers)
            for (auto& list : perPattern)
                all.addArray (list);
        all.addArray (instances);

        juce::StringArray found;
        for (auto& id : all)
            if (id.length() != 32 || ! id.containsOnly ("0123456789abcdef"))
                found.add ("not an identifier: \"" + id + "\"");
        // Track identifiers need only be unique within their pattern; these songs make none twice.
        juce::StringArray unique (all);
        unique.removeDuplicates (false);
        if (unique.size() != all.size())
            found.add ("an identifier is used twice");
        return found;
    }
};

// The whole song file text as the format lays it down.
inline juce::String songFileText (const Song& song, const Identifiers& ids)
{
    juce::XmlElement root ("Tolvane");
    root.setAttribute ("on", "1");
    root.setAttribute ("bpm", song.bpm);
    root.setAttribute ("bypassAllMod", "0");
    root.setAttribute ("xmlver", 1);
    root.setAttribute ("mainWindowWidth", 880);
    root.setAttribute ("mainWindowHeight", 600);
    root.setAttribute ("shiftPpq", 0.0);
    root.setAttribute ("viewMode", song.patternMode ? "pattern" : "song");
    root.setAttribute ("shrinkModCtrl", "0");
    root.createNewChildElement ("Memo")->addTextElement ({});

    auto* patterns = root.createNewChildElement ("Patterns");
    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        auto& pattern = song.patterns[p];
        auto* e = patterns->createNewChildElement ("Pattern");
        e->setAttribute ("numBeats", pattern.numBeats);
        e->setAttribute ("uuid", ids.patterns[(int) p]);
        e->setAttribute ("name", pattern.name);

        juce::String lastSelected = pattern.lastSelectedUuid;
        for (size_t t = 0; t < pattern.tracks.size(); ++t)
            if (pattern.tracks[t].name == pattern.lastSelectedTrackName)
                lastSelected = ids.tracks[p][(int) t];
        e->setAttribute ("lastSelectedTrack", lastSelected);

        for (size_t t = 0; t < pattern.tracks.size(); ++t)
            e->addChildElement (trackElement (pattern.tracks[t], ids.tracks[p][(int) t], ids.modifiers[p][t]).release());
    }

    auto* songXml = root.createNewChildElement ("Songs")->createNewChildElement ("Song");
    songXml->setAttribute ("loop", "1");
    for (size_t i = 0; i < song.instances.size(); ++i)
    {
        auto* e = songXml->createNewChildElement ("PatternInstance");
        e->setAttribute ("patternUuid", ids.patterns[song.instances[i].patternIndex]);
        e->setAttribute ("instanceUuid", ids.instances[(int) i]);
        e->setAttribute ("selected", song.instances[i].selected ? "1" : "0");
    }

    // The framework's writer with its default layout: declaration, lines wrapped after 60
    // characters, CR LF line ends.
    return root.toString();
}

//==============================================================================
// Standard MIDI file

struct MidiEvent
{
    juce::int64 tick = 0;
    std::vector<juce::uint8> bytes;   // status and data, as sent
};

// A format-0 file of one track, 960 ticks per quarter note: the events in the order given, with
// variable-length delta times and running status (a channel status equal to the one before is
// left out), ending with the end-of-track event.
inline juce::MemoryBlock midiFileBytes (const std::vector<MidiEvent>& events)
{
    std::vector<juce::uint8> track;
    const auto varLength = [&track] (juce::uint32 value)
    {
        juce::uint8 groups[5];
        int n = 0;
        do
        {
            groups[n++] = (juce::uint8) (value & 0x7f);
            value >>= 7;
        } while (value != 0);
        while (n-- > 0)
            track.push_back ((juce::uint8) (groups[n] | (n > 0 ? 0x80 : 0)));
    };

    juce::int64 last = 0;
    juce::uint8 lastStatus = 0;
    for (auto& e : events)
    {
        varLength ((juce::uint32) (e.tick - last));
        last = e.tick;
        const auto status = e.bytes.front();
        const bool running = status == lastStatus && (status & 0xf0) != 0xf0;
        track.insert (track.end(), e.bytes.begin() + (running ? 1 : 0), e.bytes.end());
        lastStatus = status;
    }
    track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });

    std::vector<juce::uint8> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k' };
    const auto size = (juce::uint32) track.size();
    file.insert (file.end(), { (juce::uint8) (size >> 24), (juce::uint8) (size >> 16), (juce::uint8) (size >> 8),
                               (juce::uint8) size });
    file.insert (file.end(), track.begin(), track.end());
    return juce::MemoryBlock (file.data(), file.size());
}

// The sequence name, "Tolvane", at tick 0.
inline MidiEvent nameEvent()
{
    return { 0, { 0xff, 0x03, 7, 'T', 'o', 'l', 'v', 'a', 'n', 'e' } };
}

// A note on channel 1 as two events: on with its velocity, off with velocity 0.
inline std::vector<MidiEvent> note (juce::int64 onTick, juce::int64 offTick, int noteNo, int velocity)
{
    return { { onTick, { 0x90, (juce::uint8) noteNo, (juce::uint8) velocity } },
             { offTick, { 0x80, (juce::uint8) noteNo, 0 } } };
}

// Events added one after another keep their order among events of the same tick: each goes after
// every event whose tick is earlier or equal.
inline void addInTimeOrder (std::vector<MidiEvent>& sequence, const std::vector<MidiEvent>& added)
{
    for (auto& e : added)
    {
        auto place = std::find_if (sequence.begin(), sequence.end(), [&e] (const MidiEvent& x) { return x.tick > e.tick; });
        sequence.insert (place, e);
    }
}
}
