// The "Track" element of the song file and of the undo snapshots: writer and reader.
//
// Values read from outside that the track could not use (an index outside the grid, a zero
// step count, a key outside the octave, a number that is not finite) are refused and the
// default is kept.

#include "core/model/Track.h"

#include "chords/Scale.h"
#include "core/devices/DeviceManager.h"
#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/model/Uuid.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"
#include "core/files/XmlTextWriter.h"
#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/ModulatorFactory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
template <typename Element>
int intInRange (const Element& element, const char* name, int fallback, int low, int high)
{
    const int value = XmlText::getInt (element, name, fallback);
    return value >= low && value <= high ? value : fallback;
}

// As C's atoi reads text (our strict reader); a value beyond an int reads as missing.
template <typename Element>
int atoiOf (const Element& element, const char* name, int missing)
{
    return XmlText::getInt (element, name, missing);
}
}

namespace
{
// The attributes of a "Note" element in the order they are written, to whoever takes them: a
// tree's element or the text writer.
template <typename Put>
void putNoteAttributes (int step, int note, const NoteEvent& cell, Put&& put)
{
    put ("Index", step);
    put ("NoteNo", note);
    put ("DurationTick", cell.durationTick);
    put ("Velocity", (double) cell.velocity);
    put ("SubstepDiv", cell.substepDiv);
    put ("ssDivMethod", cell.ssDivMethod ? 1 : 0);
    put ("selected", cell.selected ? 1 : 0);
    put ("muted", cell.muted ? 1 : 0);
    put ("Probability", (double) cell.probability);
}

// The identity a snapshot's note names; 0 for none (or anything but a plain number).
uint32_t noteIdentityOf (const juce::XmlElement& noteXml)
{
    const auto text = noteXml.getStringAttribute (Track::noteIdentityAttribute);

    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return 0;

    uint64_t identity = 0;

    for (auto c : text)
        identity = identity * 10 + (uint64_t) (c - '0');

    return identity <= std::numeric_limits<uint32_t>::max() ? (uint32_t) identity : 0;
}

int subNotesToWrite (const NoteEvent& cell)
{
    return juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv);
}

void writeNoteXml (XmlTextWriter& writer, int step, int note, const NoteEvent& cell)
{
    writer.startElement ("Note");
    putNoteAttributes (step, note, cell, [&writer] (const char* attributeName, const auto& value) { writer.attribute (attributeName, value); });

    for (int j = 0; j < subNotesToWrite (cell); ++j)
    {
        writer.startElement ("SubNote");
        writer.attribute ("DeltaVelRelAdditive", (double) cell.deltaVelRelAdditive[j]);
        writer.endElement();
    }

    writer.endElement();
}
}

template <typename Put>
void Track::putAttributes (Put&& put) const
{
    put ("uuid", uuid);
    put ("size", getNumSteps());
    put ("subdiv", getSubdiv());
    put ("name", name);
    put ("mute", mute.load());
    put ("solo", solo.load());
    put ("rec", rec.load());
    put ("selected", selected ? 1 : 0);
    put ("midiOutID", midiOutID);
    put ("midiOutChannel", midiOutChannel.load());
    put ("trackHeight", trackHeight);
    put ("viewType", stepView ? "step" : "pianoroll");
    put ("verticalZoom", verticalZoom);
    put ("showDetailView", showDetailView ? 1 : 0);
    put ("numbering", numbering);
    put ("trackColour", juce::String::toHexString ((juce::uint32) trackColour.getARGB()));
    put ("lockedScaleKey", lockedScaleKey);
    put ("lockedScale", lockedScale != nullptr ? lockedScale->name : juce::String());
    put ("foldMidiNote", foldMidiNote ? 1 : 0);
    put ("bypassVelMod", bypassVelMod ? 1 : 0);
    put ("bypassTimMod", bypassTimMod ? 1 : 0);
    put ("bypassGenMod", bypassGenMod ? 1 : 0);
    put ("rangeStart", getRangeStart());
    put ("rangeEnd", getRangeEnd());
}

void Track::putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide) const
{
    static const juce::StringArray outsideUndo { "name", "mute", "solo", "rec", "selected", "trackHeight", "viewType",
                                                 "verticalZoom", "showDetailView", "foldMidiNote", "lockedScaleKey",
                                                 "lockedScale" };

    putAttributes ([&element, otherSide] (const char* attributeName, const auto& value)
    {
        if (outsideUndo.contains (attributeName))
            XmlText::setUnlessChanged (element, otherSide, attributeName, value);
    });

    // Which notes are selected is no undo step either: a note the track holds now keeps its
    // flag, on both sides, unless the step itself changed it; a note the step adds, removes or
    // moves comes back as it was when it went. A note is matched as itself where it stands: the
    // note a move brought onto a place is not the one that left it.
    const auto notesOf = [] (juce::XmlElement* side) { return side != nullptr ? side->getChildByName ("Notes") : nullptr; };

    XmlText::setChildrenUnlessChanged (notesOf (&element), notesOf (otherSide), "selected",
        [] (const juce::XmlElement& noteXml)
        {
            return std::make_tuple (noteIdentityOf (noteXml), noteXml.getIntAttribute ("Index", -1), noteXml.getIntAttribute ("NoteNo", -1));
        },
        [this] (const juce::XmlElement& noteXml) -> std::optional<int>
        {
            const auto& cell = getNoteEvent (noteXml.getIntAttribute ("Index", -1), noteXml.getIntAttribute ("NoteNo", -1));
            const auto identity = noteIdentityOf (noteXml);

            if (! cell.present || (identity != 0 && identity != cell.getIdentity()))
                return std::nullopt;

            return cell.selected ? 1 : 0;
        });
}

std::unique_ptr<juce::XmlElement> Track::createXml (bool withoutNotes, bool withNoteIdentities) const
{
    auto xml = std::make_unique<juce::XmlElement> ("Track");
    putAttributes ([&xml] (const char* attributeName, const auto& value) { xml->setAttribute (attributeName, value); });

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
                const auto& cell = stored->second;

                if (! cell.present)
                    continue;

                auto* noteXml = new juce::XmlElement ("Note");
                notesXml->prependChildElement (noteXml);
                putNoteAttributes (s, stored->first, cell,
                                   [noteXml] (const char* attributeName, const auto& value) { noteXml->setAttribute (attributeName, value); });

                if (withNoteIdentities)
                    noteXml->setAttribute (noteIdentityAttribute, juce::String ((juce::int64) cell.getIdentity()));

                for (int j = 0; j < subNotesToWrite (cell); ++j)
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

void Track::writeXml (XmlTextWriter& writer) const
{
    writer.startElement ("Track");
    putAttributes ([&writer] (const char* attributeName, const auto& value) { writer.attribute (attributeName, value); });

    writer.startElement ("Notes");

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (auto& [note, cell] : step.cells)
        {
            if (! cell.present)
                continue;

            writeNoteXml (writer, s, note, cell);
        }
    }

    writer.endElement();
    writer.startElement ("Modulators");

    for (auto* modulator : modulators)
        if (auto state = modulator->createXml())
            writer.element (*state);

    writer.endElement();
    writer.endElement();
}

namespace
{
// Where tracks stand in a song file: Tolvane, Patterns, Pattern, then the track; its notes and
// modifiers two levels further in.
constexpr int trackIndentation = 6;
constexpr int noteIndentation = trackIndentation + 4;
constexpr int modulatorIndentation = trackIndentation + 4;

constexpr size_t longestNumberText = Track::longestNumberText;

// The attributes of one element as XmlTextWriter writes them: a new line, indented under the
// first attribute, before any attribute that comes once the line is past 60 characters.
struct AttributeLine
{
    int attributeIndentation;
    int lineLength = 0;
    size_t bytes = 0;

    void add (size_t nameLength, size_t valueLength)
    {
        if (lineLength > 60)
        {
            bytes += 2 + (size_t) attributeIndentation;
            lineLength = 0;
        }

        const auto length = 1 + nameLength + 2 + valueLength + 1;
        bytes += length;
        lineLength += (int) length;
    }

    // At least what add gives, whatever came before: a line of its own.
    void addOnItsLine (size_t nameLength, size_t valueLength)
    {
        bytes += 2 + (size_t) attributeIndentation + 1 + nameLength + 2 + valueLength + 1;
    }
};

size_t digitsOf (int value)
{
    size_t digits = value < 0 ? 2 : 1;
    auto rest = value < 0 ? -(juce::int64) value : (juce::int64) value;

    while (rest >= 10)
    {
        rest /= 10;
        ++digits;
    }

    return digits;
}

// Text escaped as the writer escapes it takes at most eight bytes for each of its own: a byte
// that is no UTF-8 is written as a reference to the character it reads as ("&#56572;").
size_t escapedBound (size_t utf8Bytes)
{
    return 8 * utf8Bytes;
}

size_t modulatorTextBound (const Modulator& modulator)
{
    constexpr auto length = [] (const char* text) { return std::char_traits<char>::length (text); };
    constexpr int attributeIndentation = modulatorIndentation + 10;

    AttributeLine line { attributeIndentation };

    for (size_t i = 0; i < Track::maxModulatorAttributes; ++i)
        line.addOnItsLine (Track::longestModulatorAttributeName, longestNumberText);

    line.addOnItsLine (Track::longestModulatorAttributeName, escapedBound ((size_t) modulator.getUuid().getNumBytesAsUTF8()));

    size_t bytes = 2 + modulatorIndentation + length ("<Modulator") + line.bytes + 2
                 + 2 + modulatorIndentation + length ("</Modulator>");

    // The cycle's curves: an element each, holding a "Step" a value.
    if (auto* cycle = dynamic_cast<const ArbitralDrawModulator*> (&modulator))
    {
        constexpr int curveIndentation = modulatorIndentation + 2, stepIndentation = curveIndentation + 2;
        AttributeLine curveLine { curveIndentation + 14 }, stepLine { stepIndentation + 5 };

        for (int i = 0; i < 3; ++i)
            curveLine.addOnItsLine (5, longestNumberText);

        stepLine.addOnItsLine (5, longestNumberText);

        bytes += 3 * (2 + curveIndentation + length ("<DurationCycle") + curveLine.bytes + 1
                      + 2 + curveIndentation + length ("</DurationCycle>"))
               + (size_t) cycle->getNumCurveValues() * (2 + stepIndentation + length ("<Step") + stepLine.bytes + 2);
    }

    return bytes;
}
}

size_t Track::NumberTextLengths::of (double value)
{
    juce::uint64 bits;
    std::memcpy (&bits, &value, sizeof (bits));

    if (auto found = lengths.find (bits); found != lengths.end())
        return found->second;

    if (lengths.size() >= 4096)
        lengths.clear();

    // The text XmlTextWriter gives a double.
    const auto length = (size_t) juce::var (value).toString().getNumBytesAsUTF8();
    lengths.emplace (bits, length);
    return length;
}

size_t Track::textBytesBound (NumberTextLengths& lengths) const
{
    constexpr auto length = [] (const char* text) { return std::char_traits<char>::length (text); };

    // The track's line and attributes, each as long as its value can be written.
    AttributeLine trackLine { trackIndentation + 6 };
    putAttributes ([&trackLine, &lengths] (const char* attributeName, const auto& value)
    {
        using Value = std::decay_t<decltype (value)>;
        const auto nameLength = std::strlen (attributeName);

        if constexpr (std::is_same_v<Value, double>)
            trackLine.addOnItsLine (nameLength, lengths.of (value));
        else if constexpr (std::is_same_v<Value, int>)
            trackLine.addOnItsLine (nameLength, digitsOf (value));
        else if constexpr (std::is_same_v<Value, juce::String>)
            trackLine.addOnItsLine (nameLength, escapedBound ((size_t) value.getNumBytesAsUTF8()));
        else
            trackLine.addOnItsLine (nameLength, escapedBound (std::strlen (value)));
    });

    size_t bytes = 2 + trackIndentation + length ("<Track") + trackLine.bytes + 1
                 + 2 + trackIndentation + length ("</Track>");

    // Each note as writeNoteXml writes it: its line, its attributes, its sub-notes and its end.
    // Then the notes' element, which holds them or closes at once.
    constexpr size_t noteFrame = 2 + noteIndentation + std::char_traits<char>::length ("<Note") + 1
                               + 2 + noteIndentation + std::char_traits<char>::length ("</Note>");
    constexpr size_t subNoteFrame = 2 + (noteIndentation + 2) + std::char_traits<char>::length ("<SubNote") + 2;
    constexpr auto subNoteName = std::char_traits<char>::length ("DeltaVelRelAdditive");

    bytes += 2 + (noteIndentation - 2) + length ("<Notes>") + 2 + (noteIndentation - 2) + length ("</Notes>");

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (auto& [note, cell] : step.cells)
        {
            if (! cell.present)
                continue;

            AttributeLine noteLine { noteIndentation + 5 };
            putNoteAttributes (s, note, cell, [&noteLine, &lengths] (const char* attributeName, const auto& value)
            {
                if constexpr (std::is_same_v<std::decay_t<decltype (value)>, double>)
                    noteLine.add (std::strlen (attributeName), lengths.of (value));
                else
                    noteLine.add (std::strlen (attributeName), digitsOf (value));
            });

            bytes += noteFrame + noteLine.bytes;

            for (int j = 0; j < subNotesToWrite (cell); ++j)
            {
                AttributeLine subNoteLine { noteIndentation + 2 + 8 };
                subNoteLine.add (subNoteName, lengths.of ((double) cell.deltaVelRelAdditive[j]));
                bytes += subNoteFrame + subNoteLine.bytes;
            }
        }
    }

    // The modifiers' element and each modifier.
    bytes += 2 + (modulatorIndentation - 2) + length ("<Modulators>") + 2 + (modulatorIndentation - 2) + length ("</Modulators>");

    for (auto* modulator : modulators)
        bytes += modulatorTextBound (*modulator);

    return bytes;
}

juce::int64 Track::smallestNoteText()
{
    // A note of the shortest values (one-digit numbers, "0.0" for every real number, one
    // sub-note) written where notes stand in a song file, five elements down, once and twice:
    // the second is what every further note adds at the least. Longer values only add to it,
    // and the attributes of any note wrap onto a second line at least once, as these do.
    static const juce::int64 bytes = []
    {
        const auto written = [] (int notes)
        {
            NoteEvent cell;
            cell.present = true;
            cell.probability = 0.0f;

            CountingOutputStream counter;
            XmlTextWriter writer (counter);

            for (auto* tag : { "Tolvane", "Patterns", "Pattern", "Track", "Notes" })
                writer.startElement (tag);

            for (int i = 0; i < notes; ++i)
                writeNoteXml (writer, i, 0, cell);

            for (int level = 0; level < 5; ++level)
                writer.endElement();

            [[maybe_unused]] const bool counted = writer.finish();   // a counter takes everything
            return counter.getPosition();
        };

        return written (2) - written (1);
    }();

    return bytes;
}

namespace
{
// The length of an attribute written on the element's line, at the least: no wrapping.
juce::int64 attributeText (size_t nameLength, size_t valueLength)
{
    return (juce::int64) (1 + nameLength + 2 + valueLength + 1);
}

// What every track's text holds whatever its element, and what each modifier of the chain adds.
struct TrackTextFloor
{
    // The track's lines and the elements of its notes and modifiers (its attributes apart).
    juce::int64 frame = 0;
    size_t newUuidBytes = 0;
    // A modifier of each type of the chain, as a new one is written, and the least one of
    // that type read from a file is (its tag and attributes, no value but its type's name).
    std::vector<juce::int64> newModulator, readModulator;
};

const TrackTextFloor& trackTextFloor()
{
    static const TrackTextFloor floor = []
    {
        constexpr auto length = [] (const char* text) { return (juce::int64) std::char_traits<char>::length (text); };
        TrackTextFloor f;
        f.newUuidBytes = (size_t) makeUuid().getNumBytesAsUTF8();

        f.frame = 2 + trackIndentation + length ("<Track") + 1 + 2 + trackIndentation + length ("</Track>")
                + 2 + (noteIndentation - 2) + length ("<Notes/>")
                + 2 + (modulatorIndentation - 2) + length ("<Modulators>") + 2 + (modulatorIndentation - 2) + length ("</Modulators>");

        for (const auto& typeName : getModulatorChainTypeNames())
        {
            const auto state = createModulator (typeName, nullptr)->createXml();

            if (state == nullptr)
            {
                f.newModulator.push_back (0);
                f.readModulator.push_back (0);
                continue;
            }

            // Written where modifiers stand: the difference between two and one of them.
            const auto written = [&state] (int count)
            {
                CountingOutputStream counter;
                XmlTextWriter writer (counter);

                for (auto* tag : { "Tolvane", "Patterns", "Pattern", "Track", "Modulators" })
                    writer.startElement (tag);

                for (int i = 0; i < count; ++i)
                    writer.element (*state);

                for (int level = 0; level < 5; ++level)
                    writer.endElement();

                [[maybe_unused]] const bool counted = writer.finish();   // a counter takes everything
                return counter.getPosition();
            };

            f.newModulator.push_back (written (2) - written (1));

            auto least = 2 + modulatorIndentation + length ("<Modulator") + length ("/>");

            for (int i = 0; i < state->getNumAttributes(); ++i)
            {
                const auto name = state->getAttributeName (i);
                least += attributeText ((size_t) name.getNumBytesAsUTF8(),
                                        name == "name" ? (size_t) typeName.getNumBytesAsUTF8() : 0);
            }

            f.readModulator.push_back (least);
        }

        return f;
    }();

    return floor;
}
}

template <typename Element>
juce::int64 Track::smallestTextToRead (const Element& element)
{
    // The track's attributes as putAttributes writes them, each with the shortest value it can
    // be written with (a number one digit, a real number "0.0", a text nothing, the viewType
    // "step"), its uuid and name apart.
    static const juce::int64 attributes = []
    {
        juce::int64 total = 0;
        const Track probe (nullptr, nullptr, juce::XmlElement ("Track"));
        probe.putAttributes ([&total] (const char* attributeName, const auto& value)
        {
            using Value = std::decay_t<decltype (value)>;
            const auto nameLength = std::strlen (attributeName);

            if constexpr (std::is_same_v<Value, double>)
                total += attributeText (nameLength, 3);
            else if constexpr (std::is_same_v<Value, juce::String>)
                total += attributeText (nameLength, 0);
            else if constexpr (std::is_same_v<Value, const char*> || std::is_same_v<Value, char*>)
                total += attributeText (nameLength, std::strlen (value));
            else
                total += attributeText (nameLength, 1);
        });
        return total;
    }();

    const auto& floor = trackTextFloor();
    auto bytes = floor.frame + attributes;

    // Escaped text is never shorter than its bytes; a missing uuid is made anew.
    const auto uuidBytes = (size_t) element.getStringAttribute ("uuid").getNumBytesAsUTF8();
    bytes += (juce::int64) (uuidBytes > 0 ? uuidBytes : floor.newUuidBytes);
    bytes += (juce::int64) element.getStringAttribute ("name").getNumBytesAsUTF8();

    // Each modifier of the chain: read (the first element of its type) or made anew.
    std::vector<bool> read (floor.newModulator.size());

    if (auto* modulatorsXml = XmlText::findChildIgnoringCase (element, "Modulators"))
    {
        for (auto* state : modulatorsXml->getChildIterator())
        {
            const int position = getModulatorChainPosition (state->getStringAttribute ("name"));

            if (juce::isPositiveAndBelow (position, (int) read.size()))
                read[(size_t) position] = true;
        }
    }

    for (size_t i = 0; i < read.size(); ++i)
        bytes += read[i] ? floor.readModulator[i] : floor.newModulator[i];

    return bytes;
}

template <typename Element>
size_t Track::notesToRead (const Element& element, int patternBeats)
{
    // The cells the reader fills: inside the grid, each once however often it is named.
    const auto* notesXml = XmlText::findChildIgnoringCase (element, "Notes");

    if (notesXml == nullptr)
        return 0;

    const int steps = stepsToRead (element, patternBeats);
    std::vector<bool> filled;
    size_t count = 0;

    for (auto* noteXml : notesXml->getChildIterator())
    {
        const int step = atoiOf (*noteXml, "Index", 0);
        const int note = atoiOf (*noteXml, "NoteNo", 0);

        if (! juce::isPositiveAndBelow (step, steps) || ! juce::isPositiveAndBelow (note, numNotes))
            continue;

        if (filled.empty())
            filled.resize ((size_t) steps * numNotes);

        const auto cell = (size_t) step * numNotes + (size_t) note;

        if (! filled[cell])
        {
            filled[cell] = true;
            ++count;
        }
    }

    return count;
}

//==============================================================================
template <typename Element>
int Track::stepsToRead (const Element& element, int patternBeats)
{
    // A grid without steps, or too large to hold, takes the pattern's length instead.
    const int size = XmlText::getInt (element, "size", 0);

    if (size >= 1 && size <= maxSteps)
        return size;

    const int perBeat = intInRange (element, "subdiv", defaultSubdiv, 1, maxSubdiv);
    const int beats = patternBeats >= 1 && patternBeats <= Pattern::maxNumBeats ? patternBeats : Pattern::defaultNumBeats;
    return beats * perBeat;
}

size_t Track::estimateBytes (size_t storedSteps, size_t notes, size_t entries, size_t numModulators, size_t curveValues)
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
         + ArbitralDrawModulator::curveBytes (curveValues)
         + storedSteps * nodeBytes (sizeof (NoteGrid::Steps::value_type))
         + notes * nodeBytes (sizeof (NoteGrid::Cells::value_type))
         + entries * (nodeBytes (sizeof (ScheduledNote)) + 2 * sizeof (ScheduledNoteSet::iterator));
}

namespace
{
// A modifier's seed, when it has one: the same seed makes the same table, shared.
template <typename Element>
void addSeed (const Element& state, std::set<int>& seeds)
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

template <typename Element>
size_t Track::bytesToRead (const Element& element, std::set<int>& seeds)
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

    size_t curveValues = 0;

    if (auto* modulatorsXml = XmlText::findChildIgnoringCase (element, "Modulators"))
    {
        // What the constructor reads: the first element of each type.
        std::vector<bool> placed ((size_t) getModulatorChainTypeNames().size());

        for (auto* state : modulatorsXml->getChildIterator())
        {
            const auto typeName = state->getStringAttribute ("name");
            const int position = getModulatorChainPosition (typeName);

            if (position < 0 || placed[(size_t) position])
                continue;

            placed[(size_t) position] = true;
            ++numModulators;
            addSeed (*state, seeds);

            if (typeName == "Cycle" || typeName == "Arbitral")
                curveValues += ArbitralDrawModulator::curveValuesToRead (*state);
        }
    }

    return estimateBytes (storedSteps, notes, entries, numModulators, curveValues);
}

template int Track::stepsToRead (const juce::XmlElement&, int);
template int Track::stepsToRead (const ReadTree::Element&, int);
template size_t Track::bytesToRead (const juce::XmlElement&, std::set<int>&);
template size_t Track::bytesToRead (const ReadTree::Element&, std::set<int>&);
template size_t Track::notesToRead (const juce::XmlElement&, int);
template size_t Track::notesToRead (const ReadTree::Element&, int);
template juce::int64 Track::smallestTextToRead (const juce::XmlElement&);
template juce::int64 Track::smallestTextToRead (const ReadTree::Element&);

size_t Track::bytesToKeep (std::set<int>* seeds) const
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

    size_t curveValues = 0;

    for (auto* modulator : modulators)
    {
        if (seeds != nullptr)
            if (const auto state = modulator->createXml())
                addSeed (*state, *seeds);

        if (auto* cycle = dynamic_cast<const ArbitralDrawModulator*> (modulator))
            curveValues += cycle->getNumCurveValues();
    }

    return estimateBytes (storedSteps, notes, entries, (size_t) modulators.size(), curveValues);
}

Track::Track (TrevantDocument* doc, Pattern* owner, const juce::XmlElement& element)
    : Track (Reading(), doc, owner, element, XmlText::findChildIgnoringCase (element, "Notes"))
{
}

Track::Track (TrevantDocument* doc, Pattern* owner, const juce::XmlElement& settings, const ReadTree::Element* notes)
    : Track (Reading(), doc, owner, settings, notes)
{
}

template <typename Notes>
Track::Track (Reading, TrevantDocument* doc, Pattern* owner, const juce::XmlElement& element, const Notes* notesXml)
    : noteRange ((int64_t) ((uint64_t) 127 << 32)),
      recordQueue ((size_t) recordQueueSize),
      document (doc),
      pattern (owner)
{
    probabilityDraws.fill (1);

    uuid = XmlText::getOwnString (element, "uuid");
    if (uuid.isEmpty())
        uuid = makeUuid();

    subdiv.store (intInRange (element, "subdiv", defaultSubdiv, 1, maxSubdiv));
    const int size = stepsToRead (element, pattern != nullptr ? pattern->getNumBeats() : 0);

    name = XmlText::getOwnString (element, "name");
    mute.store (XmlText::getInt (element, "mute", 0));
    solo.store (XmlText::getInt (element, "solo", 0));
    rec.store (XmlText::getInt (element, "rec", 0));
    selected = XmlText::getInt (element, "selected", 0) != 0;
    midiOutID = XmlText::getOwnString (element, "midiOutID");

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

    const auto& typeNames = getModulatorChainTypeNames();

    // The chain: as stored, then put into canonical order with missing types added. It holds
    // each modifier once: the first element of a type is the one read and a repeat of it is
    // passed over (every note would go through each copy, however many a file names).
    if (auto* modulatorsXml = XmlText::findChildIgnoringCase (element, "Modulators"))
    {
        std::vector<bool> placed ((size_t) typeNames.size());

        for (auto* state : modulatorsXml->getChildIterator())
        {
            const auto typeName = state->getStringAttribute ("name");
            const int position = getModulatorChainPosition (typeName);

            if (position < 0)
                throw InvalidModulatorError (typeName);

            if (placed[(size_t) position])
                continue;

            placed[(size_t) position] = true;
            auto modulator = createModulator (typeName, state);
            modulators.add (modulator.get());
            modulator.release();
        }
    }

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

    if (notesXml != nullptr)
        readNotes (*notesXml, size);

    // One build over every note read gives the schedule one build per note would.
    updateSchedule (true);
}

template <typename Notes>
void Track::readNotes (const Notes& notesXml, int size)
{
    for (auto* noteXml : notesXml.getChildIterator())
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

        // Only a snapshot's element names identities; a file's notes get new ones.
        uint32_t identity = 0;

        if constexpr (std::is_same_v<Notes, juce::XmlElement>)
            identity = noteIdentityOf (*noteXml);

        writeCell (step, note, data, identity);
    }
}
