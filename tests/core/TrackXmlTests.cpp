/*
 * Tests how a Track is written to XML and read back. This covers the attribute list and order of a
 * default track, how notes and their sub-notes are written and ordered, a full round trip of a
 * busy track, and how the modifier chain is rebuilt from any child order. It also covers how
 * missing, malformed or out-of-range values are handled on reading. Tracks are read back through
 * the Track constructor that takes an XmlElement, with parse turning text into elements and
 * failing the current test when it cannot. chainNames fixes the type names and order of the chain
 * that every read track must end up with.
 */
#include "TrackTestSupport.h"

#include "chords/Scale.h"
#include "core/files/XmlText.h"
#include "modifiers/ModulatorFactory.h"

using namespace TrackTest;

namespace
{
using TrackXml = TrackFixture;
using Cells = std::vector<std::pair<int, int>>;

// A null result fails the test and prints the text, but the null is still returned to the caller.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = XmlText::parse (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// The type names of the track's modifiers, in chain order.
juce::StringArray typeNamesOf (const Track& track)
{
    juce::StringArray names;
    for (auto* modulator : track.getModulators())
        names.add (modulator->getTypeName());
    return names;
}

// The eleven type names in ChainIndex order.
const juce::StringArray chainNames { "GainVelocity", "AccentModulator", "TransformationVelocity", "HumanizeVelocity",
                                     "ShiftModulator", "SwingModulator", "TransformationTiming", "HumanizeTiming",
                                     "Strum", "Cycle", "Gate" };
}

TEST_F (TrackXml, ADefaultTrackWritesEveryAttributeInOrder)
{
    // Eight beats at the default subdivision of four give size 32, and numbering 0 yields the
    // colour ff2323b2 written below.
    Track fresh (&document, pattern.get(), 8, "Track1", 0);
    const auto xml = fresh.createXml (false);

    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

    // This comparison pins down the name, value and order of every attribute at once; the uuid is
    // the track's own.
    EXPECT_EQ (names.joinIntoString (" "),
               "uuid=" + fresh.getUuid() + " size=32 subdiv=4 name=Track1 mute=0 solo=0 rec=0 selected=0 midiOutID= "
               "midiOutChannel=1 trackHeight=108 viewType=step verticalZoom=1.0 showDetailView=0 numbering=0 "
               "trackColour=ff2323b2 lockedScaleKey=-1 lockedScale= foldMidiNote=0 bypassVelMod=0 bypassTimMod=0 "
               "bypassGenMod=0 rangeStart=0 rangeEnd=127");

    // Notes is written even when it is empty, and Modulators always holds all eleven modifiers.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Notes");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Modulators");
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 11);

    // Reading the element back restores the uuid, step count, colour, view type and full chain.
    Track read (&document, pattern.get(), *xml);
    EXPECT_EQ (read.getUuid(), fresh.getUuid());
    EXPECT_EQ (read.getNumSteps(), 32);
    EXPECT_EQ (read.trackColour, fresh.trackColour);
    EXPECT_TRUE (read.stepView);
    EXPECT_EQ (typeNamesOf (read), chainNames);
}

TEST_F (TrackXml, NotesAreWrittenWithTheirSubNotesAndLeftOutOnRequest)
{
    // Velocity 90/127 is written as the float's double value, 0.7086614370346069.
    track->setNote (0, 36, noteData (90.0f / 127.0f, 120), false);
    auto data = noteData (0.7f, 480);
    data.substepDiv = 2;
    data.ssDivMethod = true;
    data.deltaVelRelAdditive[1] = -0.25f;
    data.probability = 0.5f;
    track->setNote (3, 37, data, false);

    const auto xml = track->createXml (false);
    const auto* notes = xml->getChildByName ("Notes");
    ASSERT_EQ (notes->getNumChildElements(), 2);

    // A single-line format without a header lets each Note element be compared as one string.
    juce::XmlElement::TextFormat singleLine;
    singleLine.newLineChars = nullptr;
    singleLine.addDefaultHeader = false;

    // A note with a substep division of 1 still writes one SubNote, and floats are written at
    // double precision, so 0.7f appears as 0.699999988079071.
    EXPECT_EQ (notes->getChildElement (0)->toString (singleLine),
               "<Note Index=\"0\" NoteNo=\"36\" DurationTick=\"120\" Velocity=\"0.7086614370346069\" SubstepDiv=\"1\" "
               "ssDivMethod=\"0\" selected=\"0\" muted=\"0\" Probability=\"1.0\"><SubNote DeltaVelRelAdditive=\"0.0\"/></Note>");
    // SubstepDiv 2 writes two SubNote children, each holding its own delta.
    EXPECT_EQ (notes->getChildElement (1)->toString (singleLine),
               "<Note Index=\"3\" NoteNo=\"37\" DurationTick=\"480\" Velocity=\"0.699999988079071\" SubstepDiv=\"2\" "
               "ssDivMethod=\"1\" selected=\"0\" muted=\"0\" Probability=\"0.5\"><SubNote DeltaVelRelAdditive=\"0.0\"/>"
               "<SubNote DeltaVelRelAdditive=\"-0.25\"/></Note>");

    // With true the Notes element is still written, but it is empty and still comes before
    // Modulators.
    const auto withoutNotes = track->createXml (true);
    EXPECT_EQ (withoutNotes->getChildElement (0)->getTagName(), "Notes");
    EXPECT_EQ (withoutNotes->getChildElement (0)->getNumChildElements(), 0);
    EXPECT_EQ (withoutNotes->getChildElement (1)->getTagName(), "Modulators");
}

TEST_F (TrackXml, NotesAreListedByStepThenByNote)
{
    // The notes are set in mixed order, so the check below shows that the written order comes from
    // the grid.
    for (auto [step, note] : { std::pair { 5, 40 }, { 0, 64 }, { 5, 30 }, { 0, 36 }, { 2, 50 } })
        track->setNote (step, note, noteData (0.5f, 120), false);

    const auto xml = track->createXml (false);
    std::vector<std::pair<int, int>> listed;
    for (auto* note : xml->getChildByName ("Notes")->getChildIterator())
        listed.emplace_back (note->getIntAttribute ("Index"), note->getIntAttribute ("NoteNo"));

    EXPECT_EQ (listed, (std::vector<std::pair<int, int>> { { 0, 36 }, { 0, 64 }, { 2, 50 }, { 5, 30 }, { 5, 40 } }));
}

TEST_F (TrackXml, ABusyTrackReadsBackToTheSameText)
{
    auto& t = *track;
    // The name holds characters that are special in XML, so the round trip also covers escaping.
    t.setName ("Lead <1> & \"2\"");
    // Storing directly bypasses the channel setter.
    t.midiOutChannel.store (7);
    t.setMute (1);
    t.setSolo (1);
    t.setRec (1);
    t.setSelected (true);
    t.trackHeight = 200;
    t.stepView = false;
    t.verticalZoom = 1.25;
    t.showDetailView = true;
    t.foldMidiNote = true;
    t.setMidiOutput ("port-7", nullptr);
    t.lockScale (9, *ScaleMananger::getInstance().findScale ("Dorian"), false);
    t.setBypassGroup (1, true, false);
    t.getModulators()[gain]->setIntensity (-0.3);
    t.getModulators()[swing]->setIntensity (0.6);
    t.getModulators()[gate]->setIntensity (0.2);
    t.getModulators()[strum]->setBypassed (true);

    auto data = noteData (0.33f, 700);
    data.substepDiv = 7;
    data.probability = 0.125f;
    // Seven sub-notes get deltas from -0.1 to 0.2 in steps of 0.05.
    for (int j = 0; j < 7; ++j)
        data.deltaVelRelAdditive[j] = 0.05f * (float) j - 0.1f;
    t.setNote (2, 64, data, false);

    // A negative duration and a muted, selected note on the lowest note, plus a zero velocity and
    // duration on the highest, test the extremes.
    auto muted = noteData (1.0f, -20);
    muted.muted = true;
    muted.selected = true;
    t.setNote (15, 0, muted, false);
    t.setNote (7, 127, noteData (0.0f, 0), false);
    t.setNoteRange (1, 126);    // notes 0 and 127 are hidden, and still written

    const auto first = XmlText::toText (*t.createXml (false));
    EXPECT_TRUE (first.contains ("NoteNo=\"127\""));

    Track read (&document, pattern.get(), *parse (first));
    const auto second = XmlText::toText (*read.createXml (false));
    // Writing the read track again gives the same text, so every attribute, modifier and note
    // survives the round trip.
    EXPECT_EQ (second, first);

    // The range is read back too, so only note 64 is listed, while the hidden notes are still
    // present.
    EXPECT_EQ (listedNotes (read), (Cells { { 2, 64 } }));
    EXPECT_EQ (presentNotes (read), (Cells { { 2, 64 }, { 7, 127 }, { 15, 0 } }));
}

TEST_F (TrackXml, ModifiersArePutIntoChainOrderAndCompleted)
{
    // Gate comes before gain here, the reverse of chain order; the VolumeVelocity modifier reads
    // into slot 0 as GainVelocity.
    auto gate = createModulator ("Gate", nullptr);
    gate->setIntensity (0.7);
    auto gain = createModulator ("VolumeVelocity", nullptr);
    gain->setIntensity (0.4);

    juce::XmlElement element ("Track");
    element.setAttribute ("size", 16);
    element.setAttribute ("subdiv", 4);
    auto* modulators = element.createNewChildElement ("Modulators");
    modulators->addChildElement (gate->createXml().release());
    modulators->addChildElement (gain->createXml().release());

    // Reading sorts the modifiers into chain order, keeps their uuids and intensities, and fills
    // missing ones such as swing with intensity 0; each modifier ends up with exactly one
    // listener.
    Track read (&document, pattern.get(), element);
    EXPECT_EQ (typeNamesOf (read), chainNames);
    EXPECT_DOUBLE_EQ (read.getModulators()[0]->getIntensity(), 0.4);
    EXPECT_EQ (read.getModulators()[0]->getUuid(), gain->getUuid());
    EXPECT_DOUBLE_EQ (read.getModulators()[10]->getIntensity(), 0.7);
    EXPECT_DOUBLE_EQ (read.getModulators()[5]->getIntensity(), 0.0);
    for (auto* modulator : read.getModulators())
        EXPECT_EQ (modulator->getListeners().size(), 1);

    // A chain holds each modifier once: of two gates, the first is the one read.
    auto second = createModulator ("Gate", nullptr);
    second->setIntensity (0.2);
    // The third child is a second Gate, after the first one and the gain.
    modulators->addChildElement (second->createXml().release());
    Track twoGates (&document, pattern.get(), element);
    EXPECT_EQ (typeNamesOf (twoGates), chainNames);
    EXPECT_DOUBLE_EQ (twoGates.getModulators()[10]->getIntensity(), 0.7);
    EXPECT_EQ (twoGates.getModulators()[10]->getUuid(), gate->getUuid());

    // A Track element with no attributes or children still gets the full chain and no notes.
    juce::XmlElement bare ("Track");
    Track withoutChildren (&document, pattern.get(), bare);
    EXPECT_EQ (typeNamesOf (withoutChildren), chainNames);
    EXPECT_TRUE (presentNotes (withoutChildren).empty());
}

TEST_F (TrackXml, AnUnknownModifierTypeRaisesAndBuildsNothing)
{
    // A valid modifier comes before the unknown Wobble, so the error arises part way through the
    // chain.
    const auto xml = parse (R"(<Track size="16" subdiv="4"><Notes/><Modulators>
                                 <Modulator name="GainVelocity"/><Modulator name="Wobble"/></Modulators></Track>)");
    EXPECT_THROW (Track (&document, pattern.get(), *xml), InvalidModulatorError);

    try
    {
        Track t (&document, pattern.get(), *xml);
    }
    catch (const std::exception& e)
    {
        // The exception is caught through std::exception, so its message is checked as
        // std::exception::what reports it.
        EXPECT_STREQ (e.what(), "Invalid modulator detected");
    }
}

TEST_F (TrackXml, AttributeReadingRules)
{
    struct Case { const char* attributes; std::function<void (const Track&)> check; };
    // Numbering 8 gives colour ffb2b223, and a colour of 0, the unparsable zz or a missing colour
    // all fall back to it, while a nonzero colour keeps its alpha. viewType is matched
    // case-sensitively. An unknown scale leaves the key at -1, and key -1 keeps no scale. Any
    // nonzero selected, as well as yes and true, read as true. An empty uuid gets a new
    // 32-character one. A missing channel reads as 0.
    const Case cases[] = {
        { R"(trackColour="0" numbering="8")", [] (const Track& t) { EXPECT_EQ (t.trackColour.getARGB(), 0xffb2b223u); } },
        { R"(trackColour="zz" numbering="8")", [] (const Track& t) { EXPECT_EQ (t.trackColour.getARGB(), 0xffb2b223u); } },
        { R"(numbering="8")", [] (const Track& t) { EXPECT_EQ (t.trackColour.getARGB(), 0xffb2b223u); } },
        { R"(trackColour="80ff0000")", [] (const Track& t) { EXPECT_EQ (t.trackColour.getARGB(), 0x80ff0000u); } },
        { R"(viewType="Step")", [] (const Track& t) { EXPECT_FALSE (t.stepView); } },
        { R"(viewType="step")", [] (const Track& t) { EXPECT_TRUE (t.stepView); } },
        { R"(lockedScaleKey="2" lockedScale="No Such Scale")", [] (const Track& t) { EXPECT_EQ (t.getLockedScaleKey(), -1); } },
        { R"(lockedScaleKey="-1" lockedScale="Dorian")", [] (const Track& t) { EXPECT_EQ (t.getLockedScale(), nullptr); } },
        { R"(lockedScaleKey="4" lockedScale="Dorian")", [] (const Track& t) { EXPECT_EQ (t.getLockedScaleKey(), 4); } },
        { R"(selected="7")", [] (const Track& t) { EXPECT_TRUE (t.isSelected()); } },
        { R"(showDetailView="yes" foldMidiNote="true" bypassGenMod="1")", [] (const Track& t)
          { EXPECT_TRUE (t.showDetailView); EXPECT_TRUE (t.foldMidiNote); EXPECT_TRUE (t.getBypassGroup (2)); } },
        { R"(uuid="")", [] (const Track& t) { EXPECT_EQ (t.getUuid().length(), 32); } },
        { "", [] (const Track& t) { EXPECT_EQ (t.getMidiOutChannel(), 0); EXPECT_EQ (t.getName(), ""); } },
    };

    for (auto& c : cases)
    {
        // Each case adds its attributes after a fixed size and subdivision; the trace labels
        // failures with the attributes under test.
        const auto xml = parse (juce::String ("<Track size=\"16\" subdiv=\"4\" ") + c.attributes + "/>");
        Track t (&document, pattern.get(), *xml);
        SCOPED_TRACE (c.attributes);
        c.check (t);
    }
}

TEST_F (TrackXml, NoteReadingRules)
{
    // rangeEnd 99 hides note 100. ssDivMethod 2 reads as false, while 1 reads as true. Index "
    // 2abc" reads as step 2, and the Thing element is read as a note despite its tag.
    const auto xml = parse (R"(<Track size="16" subdiv="4" rangeEnd="99"><Notes>
        <Note Index="1" NoteNo="60" DurationTick="240" Velocity="0.5" SubstepDiv="3" ssDivMethod="2"><SubNote DeltaVelRelAdditive="0.25"/></Note>
        <Note Index=" 2abc" NoteNo="61" SubstepDiv="2" ssDivMethod="1" selected="1" muted="t"/>
        <Thing Index="3" NoteNo="100" Velocity="0.5"/>
        </Notes></Track>)");
    Track t (&document, pattern.get(), *xml);

    EXPECT_EQ (presentNotes (t), (Cells { { 1, 60 }, { 2, 61 }, { 3, 100 } }));
    EXPECT_EQ (listedNotes (t), (Cells { { 1, 60 }, { 2, 61 } }));

    // The first sub-note takes the written delta, the second keeps 0, and a missing probability
    // reads as 1.
    const auto& first = t.getNoteEvent (1, 60);
    EXPECT_EQ (first.substepDiv, 3);
    EXPECT_FALSE (first.ssDivMethod);
    EXPECT_FLOAT_EQ (first.deltaVelRelAdditive[0], 0.25f);
    EXPECT_FLOAT_EQ (first.deltaVelRelAdditive[1], 0.0f);
    EXPECT_FLOAT_EQ (first.probability, 1.0f);

    // muted="t" reads as true, and a missing duration and velocity read as 0.
    const auto& second = t.getNoteEvent (2, 61);
    EXPECT_TRUE (second.ssDivMethod);
    EXPECT_TRUE (second.selected);
    EXPECT_TRUE (second.muted);
    EXPECT_EQ (second.durationTick, 0);
    EXPECT_FLOAT_EQ (second.velocity, 0.0f);

    // Hidden by the range, and written again on the next save.
    EXPECT_TRUE (XmlText::toText (*t.createXml (false)).contains ("NoteNo=\"100\""));
    EXPECT_EQ (t.getScheduleSize(), 3);     // 60 in three sub-notes; 61 is muted
}

// Values that would index outside the grid, divide by zero or turn NaN into an integer are
// refused: the note is skipped or the attribute keeps its default.
TEST_F (TrackXml, BadValuesAreRefused)
{
    // Each case gives the track's attributes, the attributes of one note (empty for none) and a
    // check.
    struct Case { const char* track; const char* note; std::function<void (const Track&)> check; };
    // Indexes outside the grid and notes outside 0 to 127 are skipped, and an index too large for
    // an int leaves at most one note. Substep divisions of 9 or 0 become 1. NaN velocity becomes 0
    // and infinite probability becomes 1. Subdivisions of 0, 11 or none become 4. A missing, zero
    // or huge size gives eight beats. Keys 12 and -7 leave no lock, channels 99 and -2 become 1,
    // NaN zoom becomes 1.0, and the range is clamped to 0 to 127.
    const Case cases[] = {
        { R"(size="16" subdiv="4")", R"(Index="-1" NoteNo="60")", [] (const Track& t) { EXPECT_TRUE (presentNotes (t).empty()); } },
        { R"(size="16" subdiv="4")", R"(Index="16" NoteNo="60")", [] (const Track& t) { EXPECT_TRUE (presentNotes (t).empty()); } },
        { R"(size="16" subdiv="4")", R"(Index="0" NoteNo="128")", [] (const Track& t) { EXPECT_TRUE (presentNotes (t).empty()); } },
        { R"(size="16" subdiv="4")", R"(Index="0" NoteNo="-1")", [] (const Track& t) { EXPECT_TRUE (presentNotes (t).empty()); } },
        { R"(size="16" subdiv="4")", R"(Index="99999999999" NoteNo="60")", [] (const Track& t) { EXPECT_LE (presentNotes (t).size(), 1u); } },
        { R"(size="16" subdiv="4")", R"(Index="0" NoteNo="60" SubstepDiv="9")",
          [] (const Track& t) { EXPECT_EQ (t.getNoteEvent (0, 60).substepDiv, 1); } },
        { R"(size="16" subdiv="4")", R"(Index="0" NoteNo="60" SubstepDiv="0")",
          [] (const Track& t) { EXPECT_EQ (t.getNoteEvent (0, 60).substepDiv, 1); } },
        { R"(size="16" subdiv="4")", R"(Index="0" NoteNo="60" Velocity="nan" Probability="inf")", [] (const Track& t)
          { EXPECT_FLOAT_EQ (t.getNoteEvent (0, 60).velocity, 0.0f); EXPECT_FLOAT_EQ (t.getNoteEvent (0, 60).probability, 1.0f); } },
        { R"(size="16" subdiv="0")", "", [] (const Track& t) { EXPECT_EQ (t.getSubdiv(), 4); } },
        { R"(size="16")", "", [] (const Track& t) { EXPECT_EQ (t.getSubdiv(), 4); } },
        { R"(size="16" subdiv="11")", "", [] (const Track& t) { EXPECT_EQ (t.getSubdiv(), 4); } },
        { R"(subdiv="4")", "", [] (const Track& t) { EXPECT_EQ (t.getNumSteps(), 32); } },
        { R"(size="0" subdiv="2")", "", [] (const Track& t) { EXPECT_EQ (t.getNumSteps(), 16); } },
        { R"(size="999999999" subdiv="4")", "", [] (const Track& t) { EXPECT_EQ (t.getNumSteps(), 32); } },
        { R"(size="16" lockedScaleKey="12" lockedScale="Dorian")", "", [] (const Track& t) { EXPECT_EQ (t.getLockedScaleKey(), -1); } },
        { R"(size="16" lockedScaleKey="-7" lockedScale="Dorian")", "", [] (const Track& t) { EXPECT_EQ (t.getLockedScaleKey(), -1); } },
        { R"(size="16" midiOutChannel="99")", "", [] (const Track& t) { EXPECT_EQ (t.getMidiOutChannel(), 1); } },
        { R"(size="16" midiOutChannel="-2")", "", [] (const Track& t) { EXPECT_EQ (t.getMidiOutChannel(), 1); } },
        { R"(size="16" verticalZoom="nan")", "", [] (const Track& t) { EXPECT_DOUBLE_EQ (t.verticalZoom, 1.0); } },
        { R"(size="16" rangeStart="-5" rangeEnd="200")", "", [] (const Track& t)
          { EXPECT_EQ (t.getRangeStart(), 0); EXPECT_EQ (t.getRangeEnd(), 127); } },
        // Kept as read; a negative one still picks one of the sixteen colours (-3 as 13).
        { R"(size="16" numbering="-3")", "", [] (const Track& t)
          { EXPECT_EQ (t.getNumbering(), -3); EXPECT_EQ (t.trackColour, hueWheelColour (13, 0, 16)); } },
        { R"(size="16" numbering="2147483647")", "", [] (const Track& t) { EXPECT_EQ (t.getNumbering(), 2147483647); } },
    };

    for (auto& c : cases)
    {
        // Builds a Track element holding either one Note child or none.
        const auto text = juce::String ("<Track ") + c.track + "><Notes>"
                        + (juce::String (c.note).isEmpty() ? juce::String() : "<Note " + juce::String (c.note) + "/>")
                        + "</Notes></Track>";
        SCOPED_TRACE (text);
        Track t (&document, pattern.get(), *parse (text));
        c.check (t);
        // After each check, scheduling, resampling and clearing run on the read track, so every
        // refused value must still leave a grid these calls can work on.
        t.updateSchedule (true);
        t.setSubdivision (3);
        t.clearSteps (0, -1);
    }
}

TEST_F (TrackXml, AMissingNumberingFollowsThePatternsHighest)
{
    const auto xml = parse (R"(<Track size="16" subdiv="4"/>)");
    Track t (&document, pattern.get(), *xml);
    // A track read into a pattern takes one more than the pattern's highest numbering, while one
    // read without a pattern takes 0.
    EXPECT_EQ (t.getNumbering(), pattern->getMaxTrackNumbering() + 1);

    Track orphan (&document, nullptr, *xml);
    EXPECT_EQ (orphan.getNumbering(), 0);
}

// Numberings are kept as read; the tracks added after the largest one never overflow it.
TEST_F (TrackXml, TracksAddedAfterTheLargestNumberingDoNotOverflow)
{
    // The first track carries the largest int, and the second has no numbering at all.
    const auto xml = parse (R"(<Pattern numBeats="4" uuid="p"><Track size="16" numbering="2147483647"/><Track size="16"/></Pattern>)");
    Pattern read (&document, *xml);
    ASSERT_EQ (read.getTracks().size(), 2u);
    EXPECT_EQ (read.getTracks()[0]->getNumbering(), 2147483647);
    // The second track would take one more than the highest, yet it stays at 2147483647 instead of
    // overflowing.
    EXPECT_EQ (read.getTracks()[1]->getNumbering(), 2147483647);

    const auto [uuid, following] = read.addNewTrack ({});
    const auto added = read.findTrackByUuid (uuid);
    EXPECT_EQ (added->getNumbering(), 2147483647);
    // The name's number runs one past the numbering, 2147483648, while the numbering written back
    // stays at the largest int.
    EXPECT_EQ (added->getName(), "Track2147483648");
    EXPECT_EQ (added->createXml (false)->getIntAttribute ("numbering"), 2147483647);
}
