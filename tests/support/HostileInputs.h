/*
 * Builds XML texts of a chosen size for the tests and benchmarks. allKinds gives each Kind a
 * display name and says whether its text is a settings file or a song. make writes a fixed head,
 * appends one element unit until the text reaches the requested size, then closes the open
 * elements. Song kinds share one head and end with a Songs element; the two settings kinds start
 * from their own root.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Files from strangers, made to size: one element kind repeated until the text has about the
// bytes asked for. The tests read them at two sizes; the benchmarks at 1, 10 and 50 MB.
namespace HostileInputs
{
enum class Kind
{
    memoReferences,     // a memo of character references
    notes,              // notes of one track
    instances,          // pattern instances of the song
    patterns,           // patterns without tracks
    modifiers,          // modifiers of one track
    tracks,             // tracks of one step
    settingsEntries,    // remembered MIDI inputs of the settings file
    markupMemo,         // a memo of text and empty elements, "x<a/>" repeated
    markupSettings      // the same in the settings file
};

// One row of allKinds; isSettings is true for texts in the settings file's form (root with xmlver
// 2, no song head) and false for songs.
struct KindInfo
{
    Kind kind;
    const char* name;
    bool isSettings;
};

inline const std::vector<KindInfo>& allKinds()
{
    // Built once on the first call, with one row per Kind in the enum's order.
    static const std::vector<KindInfo> kinds {
        { Kind::memoReferences, "memo references", false },
        { Kind::notes, "notes", false },
        { Kind::instances, "instances", false },
        { Kind::patterns, "patterns", false },
        { Kind::modifiers, "modifiers", false },
        { Kind::tracks, "tracks", false },
        { Kind::settingsEntries, "settings entries", true },
        { Kind::markupMemo, "markup memo", false },
        { Kind::markupSettings, "markup settings", true },
    };
    return kinds;
}

// The text, built in one buffer.
inline std::string make (Kind kind, size_t bytes)
{
    std::string text;
    // The extra 512 bytes leave room for the last unit's overshoot and the closing elements that
    // follow the loop.
    text.reserve (bytes + 512);

    // Appends whole units while the text is shorter than asked, so it ends less than one unit past
    // the target: with "x<a/>" and 1000 bytes, a text of 999 bytes gets one more unit and ends at
    // 1004. When the head alone already reaches the target, no unit is added.
    const auto repeat = [&] (const std::string& unit)
    {
        while (text.size() < bytes)
            text += unit;
    };

    const std::string songHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<Tolvane on=\"1\" bpm=\"120.0\" bypassAllMod=\"0\" xmlver=\"1\" viewMode=\"pattern\">";
    const std::string onePattern = "<Pattern numBeats=\"4\" uuid=\"p\" name=\"P\"><Track uuid=\"t\" size=\"16\" subdiv=\"4\"/></Pattern>";

    switch (kind)
    {
        case Kind::memoReferences:
            // Each unit holds a decimal, a hexadecimal and a named character reference.
            text = songHead + "<Memo>";
            repeat ("&#65;&#x3042;&amp;");
            text += "</Memo><Patterns>" + onePattern + "</Patterns><Songs><Song/></Songs></Tolvane>";
            break;

        case Kind::notes:
        {
            text = songHead + "<Memo/><Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\">"
                            "<Track uuid=\"t\" size=\"16\" subdiv=\"4\"><Notes>";
            // Index cycles through 0 to 15, within the track's size of 16, and NoteNo through 0 to
            // 127; the 18th note (i = 17) gets Index 1 and NoteNo 17.
            for (int i = 0; text.size() < bytes; ++i)
                text += "<Note Index=\"" + std::to_string (i % 16) + "\" NoteNo=\"" + std::to_string (i % 128)
                      + "\" DurationTick=\"120\" Velocity=\"0.5\" SubstepDiv=\"1\"><SubNote DeltaVelRelAdditive=\"0.0\"/></Note>";
            text += "</Notes></Track></Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
            break;
        }

        case Kind::instances:
            text = songHead + "<Memo/><Patterns>" + onePattern + "</Patterns><Songs><Song loop=\"1\">";
            // Every instance names the same pattern and carries the same instanceUuid.
            repeat ("<PatternInstance patternUuid=\"p\" instanceUuid=\"0123456789abcdef0123456789abcdef\" selected=\"0\"/>");
            text += "</Song></Songs></Tolvane>";
            break;

        case Kind::patterns:
        {
            text = songHead + "<Memo/><Patterns>";
            // Patterns get distinct uuids p0, p1, p2 and so on, and no Track child.
            for (int i = 0; text.size() < bytes; ++i)
                text += "<Pattern numBeats=\"4\" uuid=\"p" + std::to_string (i) + "\" name=\"P\"/>";
            text += "</Patterns><Songs><Song/></Songs></Tolvane>";
            break;
        }

        case Kind::modifiers:
            text = songHead + "<Memo/><Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\">"
                            "<Track uuid=\"t\" size=\"16\" subdiv=\"4\"><Notes/><Modulators>";
            // Every modifier repeats the uuid "m".
            repeat ("<Modulator name=\"HumanizeVelocity\" uuid=\"m\" type=\"2\" intensity=\"0.5\" bypassed=\"0\"/>");
            text += "</Modulators></Track></Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
            break;

        case Kind::tracks:
            text = songHead + "<Memo/><Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\">";
            // These tracks carry no uuid attribute.
            repeat ("<Track size=\"1\" subdiv=\"4\"/>");
            text += "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
            break;

        case Kind::settingsEntries:
            // Settings kinds use their own root, with xmlver 2 and no song head.
            text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tolvane xmlver=\"2\"><Device><InputMidiDevices>";
            repeat ("<InputMidiDevice id=\"an input that is not there\"/>");
            text += "</InputMidiDevices></Device><Parameter defaultVelocity=\"0.5\" centreNoteNo=\"48\"/></Tolvane>";
            break;

        case Kind::markupMemo:
            text = songHead + "<Memo>";
            repeat ("x<a/>");
            text += "</Memo><Patterns>" + onePattern + "</Patterns><Songs><Song/></Songs></Tolvane>";
            break;

        case Kind::markupSettings:
            text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tolvane xmlver=\"2\"><Notes>";
            repeat ("x<a/>");
            text += "</Notes><Parameter defaultVelocity=\"0.5\" centreNoteNo=\"48\"/></Tolvane>";
            break;
    }

    return text;
}
}
