// The "Track" element of the song file and of the undo snapshots: writer and reader.
//
// Values read from outside that the track could not use (an index outside the grid, a zero
// step count, a key outside the octave, a number that is not finite) are refused and the
// default is kept.

#include "core/Track.h"

#include "chords/Scale.h"
#include "core/DeviceManager.h"
#include "core/Pattern.h"
#include "core/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/XmlText.h"
#include "modifiers/ModulatorFactory.h"

#include <cmath>
#include <limits>

namespace
{
int intInRange (const juce::XmlElement& element, const char* name, int fallback, int low, int high)
{
    const int value = XmlText::getInt (element, name, fallback);
    return value >= low && value <= high ? value : fallback;
}

// As C's atoi reads text (our strict reader); a value beyond an int reads as missing.
int atoiOf (const juce::XmlElement& element, const char* name, int missing)
{
    return XmlText::getInt (element, name, missing);
}
}

std::unique_ptr<juce::XmlElement> Track::createXml (bool withoutNotes) const
{
    auto xml = std::make_unique<juce::XmlElement> ("Track");
    xml->setAttribute ("uuid", uuid);
    xml->setAttribute ("size", getNumSteps());
    xml->setAttribute ("subdiv", getSubdiv());
    xml->setAttribute ("name", name);
    xml->setAttribute ("mute", mute.load());
    xml->setAttribute ("solo", solo.load());
    xml->setAttribute ("rec", rec.load());
    xml->setAttribute ("selected", selected ? 1 : 0);
    xml->setAttribute ("midiOutID", midiOutID);
    xml->setAttribute ("midiOutChannel", midiOutChannel.load());
    xml->setAttribute ("trackHeight", trackHeight);
    xml->setAttribute ("viewType", stepView ? "step" : "pianoroll");
    xml->setAttribute ("verticalZoom", verticalZoom);
    xml->setAttribute ("showDetailView", showDetailView ? 1 : 0);
    xml->setAttribute ("numbering", numbering);
    xml->setAttribute ("trackColour", juce::String::toHexString ((juce::uint32) trackColour.getARGB()));
    xml->setAttribute ("lockedScaleKey", lockedScaleKey);
    xml->setAttribute ("lockedScale", lockedScale != nullptr ? lockedScale->name : juce::String());
    xml->setAttribute ("foldMidiNote", foldMidiNote ? 1 : 0);
    xml->setAttribute ("bypassVelMod", bypassVelMod ? 1 : 0);
    xml->setAttribute ("bypassTimMod", bypassTimMod ? 1 : 0);
    xml->setAttribute ("bypassGenMod", bypassGenMod ? 1 : 0);
    xml->setAttribute ("rangeStart", getRangeStart());
    xml->setAttribute ("rangeEnd", getRangeEnd());

    auto* notesXml = xml->createNewChildElement ("Notes");

    if (! withoutNotes)
    {
        // Built from the last note back and prepended: appending walks the whole list of
        // children each time, which made a snapshot of a busy track take tenths of a second.
        for (auto step = noteGrid.getSteps().rbegin(); step != noteGrid.getSteps().rend(); ++step)
        {
            const int s = step->first;

            for (auto stored = step->second.cells.rbegin(); stored != step->second.cells.rend(); ++stored)
            {
                const int n = stored->first;
                const auto& cell = stored->second;

                if (! cell.present)
                    continue;

                auto* noteXml = new juce::XmlElement ("Note");
                notesXml->prependChildElement (noteXml);
                noteXml->setAttribute ("Index", s);
                noteXml->setAttribute ("NoteNo", n);
                noteXml->setAttribute ("DurationTick", cell.durationTick);
                noteXml->setAttribute ("Velocity", (double) cell.velocity);
                noteXml->setAttribute ("SubstepDiv", cell.substepDiv);
                noteXml->setAttribute ("ssDivMethod", cell.ssDivMethod ? 1 : 0);
                noteXml->setAttribute ("selected", cell.selected ? 1 : 0);
                noteXml->setAttribute ("muted", cell.muted ? 1 : 0);
                noteXml->setAttribute ("Probability", (double) cell.probability);

                const int subNotes = juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv);
                for (int j = 0; j < subNotes; ++j)
                    noteXml->createNewChildElement ("SubNote")
                        ->setAttribute ("DeltaVelRelAdditive", (double) cell.deltaVelRelAdditive[j]);
            }
        }
    }

    XmlText::ChildAppender modulatorsXml (*xml->createNewChildElement ("Modulators"));

    for (auto* modulator : modulators)
        if (auto state = modulator->createXml())
            modulatorsXml.add (std::move (state));

    modulatorsXml.link();

    return xml;
}

//==============================================================================
int Track::stepsToRead (const juce::XmlElement& element, int patternBeats)
{
    // A grid without steps, or too large to hold, takes the pattern's length instead.
    const int size = XmlText::getInt (element, "size", 0);

    if (size >= 1 && size <= maxSteps)
        return size;

    const int perBeat = intInRange (element, "subdiv", defaultSubdiv, 1, maxSubdiv);
    const int beats = patternBeats >= 1 && patternBeats <= Pattern::maxNumBeats ? patternBeats : Pattern::defaultNumBeats;
    return beats * perBeat;
}

size_t Track::estimateBytes (size_t storedSteps, size_t notes, size_t entries, size_t numModulators)
{
    // A node of a map or a set as the allocator hands it out: the payload, the tree's links and
    // the allocator's header, in 16-byte units.
    constexpr auto nodeBytes = [] (size_t payload) { return (payload + 32 + 8 + 15) / 16 * 16; };
    // A modifier of the chain with its parameters and listener list (the random tables they
    // share are counted apart, once for each seed).
    constexpr size_t modulatorBytes = 512;

    // The track with its record queue and its chain; an empty step costs nothing; a step that
    // stores notes is a node holding its cells, a note a cell in it, and every sub-note of a
    // note an entry of the schedule and the cell's reference to it.
    return sizeof (Track) + (size_t) recordQueueSize * sizeof (RecordedNote)
         + juce::jmax ((size_t) getModulatorChainTypeNames().size(), numModulators) * modulatorBytes
         + storedSteps * nodeBytes (sizeof (NoteGrid::Steps::value_type))
         + notes * nodeBytes (sizeof (NoteGrid::Cells::value_type))
         + entries * (nodeBytes (sizeof (ScheduledNote)) + 2 * sizeof (ScheduledNoteSet::iterator));
}

namespace
{
// A modifier's seed, when it has one: the same seed makes the same table, shared.
void addSeed (const juce::XmlElement& state, std::set<int>& seeds)
{
    if (state.hasAttribute ("seed"))
        seeds.insert (XmlText::getInt (state, "seed", 0));
}

// The sub-notes of a note as the reader takes them.
int subNotesToRead (int substepDiv)
{
    return substepDiv >= 1 && substepDiv <= NoteData::maxSubNotes ? substepDiv : 1;
}
}

size_t Track::bytesToRead (const juce::XmlElement& element, std::set<int>& seeds)
{
    size_t notes = 0, entries = 0, storedSteps = 0, numModulators = 0;

    if (auto* notesXml = XmlText::findChildIgnoringCase (element, "Notes"))
    {
        // Whatever the grid's length, a note's step is one of the longest grid's.
        std::vector<bool> stepStores;

        for (auto* noteXml : notesXml->getChildIterator())
        {
            const int step = atoiOf (*noteXml, "Index", 0);

            if (! juce::isPositiveAndBelow (step, maxSteps) || ! juce::isPositiveAndBelow (atoiOf (*noteXml, "NoteNo", 0), numNotes))
                continue;

            if (stepStores.empty())
                stepStores.resize ((size_t) maxSteps);

            if (! stepStores[(size_t) step])
            {
                stepStores[(size_t) step] = true;
                ++storedSteps;
            }

            ++notes;
            entries += (size_t) subNotesToRead (atoiOf (*noteXml, "SubstepDiv", 1));
        }
    }

    if (auto* modulatorsXml = XmlText::findChildIgnoringCase (element, "Modulators"))
    {
        for (auto* state : modulatorsXml->getChildIterator())
        {
            ++numModulators;
            addSeed (*state, seeds);
        }
    }

    return estimateBytes (storedSteps, notes, entries, numModulators);
}

size_t Track::bytesToKeep (std::set<int>& seeds) const
{
    size_t notes = 0, entries = 0, storedSteps = 0;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        size_t present = 0;

        for (auto& [note, cell] : step.cells)
        {
            if (cell.present)
            {
                ++present;
                entries += (size_t) subNotesToRead (cell.substepDiv);
            }
        }

        notes += present;
        storedSteps += present > 0 ? 1 : 0;
    }

    for (auto* modulator : modulators)
        if (const auto state = modulator->createXml())
            addSeed (*state, seeds);

    return estimateBytes (storedSteps, notes, entries, (size_t) modulators.size());
}

Track::Track (TrevantDocument* doc, Pattern* owner, const juce::XmlElement& element)
    : noteRange ((int64_t) ((uint64_t) 127 << 32)),
      recordQueue ((size_t) recordQueueSize),
      document (doc),
      pattern (owner)
{
    probabilityDraws.fill (1);

    uuid = element.getStringAttribute ("uuid");
    if (uuid.isEmpty())
        uuid = makeUuid();

    subdiv.store (intInRange (element, "subdiv", defaultSubdiv, 1, maxSubdiv));
    const int size = stepsToRead (element, pattern != nullptr ? pattern->getNumBeats() : 0);

    name = element.getStringAttribute ("name");
    mute.store (XmlText::getInt (element, "mute", 0));
    solo.store (XmlText::getInt (element, "solo", 0));
    rec.store (XmlText::getInt (element, "rec", 0));
    selected = XmlText::getInt (element, "selected", 0) != 0;
    midiOutID = element.getStringAttribute ("midiOutID");

    // The standalone program plays to the device the track names, when it is there; undo,
    // song reading and track replacement all come through here.
    if (document != nullptr && ! document->hosted && document->deviceManager != nullptr && midiOutID.isNotEmpty())
        midiOutput.store (document->deviceManager->getOutputDevice (midiOutID));
    // 0 (a file without the attribute) plays on channel 1; values no channel can have are refused.
    midiOutChannel.store (intInRange (element, "midiOutChannel", 1, 0, 16));
    if (! element.hasAttribute ("midiOutChannel"))
        midiOutChannel.store (0);
    trackHeight = XmlText::getInt (element, "trackHeight", 108);
    stepView = element.getStringAttribute ("viewType", "step") == "step";
    verticalZoom = XmlText::getDouble (element, "verticalZoom", 1.0);
    showDetailView = element.getBoolAttribute ("showDetailView", false);

    // Kept as read, whatever its value: it only picks the default colour (any value picks one
    // of the sixteen) and numbers the tracks added later, which saturates.
    numbering = element.hasAttribute ("numbering") ? XmlText::getInt (element, "numbering", 0)
                                                   : (pattern != nullptr ? pattern->getNextTrackNumbering() : 0);

    const auto colour = (juce::uint32) element.getStringAttribute ("trackColour", "0").getHexValue32();
    trackColour = colour == 0 ? defaultTrackColour (numbering) : juce::Colour (colour);

    const int key = XmlText::getInt (element, "lockedScaleKey", -1);
    const auto* scale = ScaleMananger::getInstance().findScale (element.getStringAttribute ("lockedScale"));
    if (juce::isPositiveAndBelow (key, 12) && scale != nullptr)
    {
        lockedScaleKey = key;
        lockedScale = std::make_unique<Scale> (*scale);
    }

    foldMidiNote = element.getBoolAttribute ("foldMidiNote", false);
    bypassVelMod = element.getBoolAttribute ("bypassVelMod", false);
    bypassTimMod = element.getBoolAttribute ("bypassTimMod", false);
    bypassGenMod = element.getBoolAttribute ("bypassGenMod", false);

    const int rangeStart = intInRange (element, "rangeStart", 0, 0, numNotes - 1);
    const int rangeEnd = intInRange (element, "rangeEnd", numNotes - 1, 0, numNotes - 1);
    noteRange.exchange ((int64_t) (((uint64_t) (uint32_t) rangeEnd << 32) | (uint64_t) (uint32_t) rangeStart));

    resizeGrid (size);

    // The chain: as stored, then put into canonical order with missing types added.
    if (auto* modulatorsXml = XmlText::findChildIgnoringCase (element, "Modulators"))
    {
        for (auto* state : modulatorsXml->getChildIterator())
        {
            auto modulator = createModulator (state->getStringAttribute ("name"), state);
            modulators.add (modulator.get());
            modulator.release();
        }
    }

    const auto& typeNames = getModulatorChainTypeNames();

    for (int i = 0; i < typeNames.size(); ++i)
    {
        int found = -1;

        for (int j = i; j < modulators.size() && found < 0; ++j)
            if (modulators[j]->getTypeName() == typeNames[i])
                found = j;

        if (found >= 0)
        {
            modulators.swap (i, found);
        }
        else
        {
            auto modulator = createModulator (typeNames[i], nullptr);
            modulators.insert (i, modulator.get());
            modulator.release();
        }
    }

    listenToModulators();

    if (auto* notesXml = XmlText::findChildIgnoringCase (element, "Notes"))
    {
        for (auto* noteXml : notesXml->getChildIterator())
        {
            const int step = atoiOf (*noteXml, "Index", 0);
            const int note = atoiOf (*noteXml, "NoteNo", 0);

            if (! juce::isPositiveAndBelow (step, size) || ! juce::isPositiveAndBelow (note, numNotes))
                continue;

            NoteData data;
            data.durationTick = atoiOf (*noteXml, "DurationTick", 0);
            data.velocity = XmlText::getFloat (*noteXml, "Velocity", 0.0f);

            const int subNotes = atoiOf (*noteXml, "SubstepDiv", 1);
            data.substepDiv = subNotes >= 1 && subNotes <= NoteData::maxSubNotes ? subNotes : 1;
            data.ssDivMethod = atoiOf (*noteXml, "ssDivMethod", 0) == 1;
            data.selected = noteXml->getBoolAttribute ("selected", false);
            data.muted = noteXml->getBoolAttribute ("muted", false);
            data.probability = XmlText::getFloat (*noteXml, "Probability", 1.0f);

            for (int i = 0; i < data.substepDiv; ++i)
                if (auto* subNote = noteXml->getChildElement (i))
                    data.deltaVelRelAdditive[i] = XmlText::getFloat (*subNote, "DeltaVelRelAdditive", 0.0f);

            writeCell (step, note, data);
        }
    }

    // One build over every note read gives the schedule one build per note would.
    updateSchedule (true);
}
