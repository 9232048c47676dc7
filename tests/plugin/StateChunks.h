#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

// The plug-in's state chunk as a JUCE host carries it, and songs to load through it.

// The plug-in's own chunk inside a JUCE host's state ("VST3PluginState", the component's state
// in base64, followed by the wrapper's private trailer).
inline juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr || xml->getTagName() != "VST3PluginState")
        return {};

    juce::MemoryBlock component;
    if (auto* child = xml->getChildByName ("IComponent"))
        component.fromBase64Encoding (child->getAllSubText());
    return component;
}

inline void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

inline juce::MemoryBlock makeChunk (const juce::String& path, bool modified, const juce::String& song)
{
    juce::MemoryOutputStream out;
    out.writeString (path);
    out.writeBool (modified);
    out << song;
    return out.getMemoryBlock();
}

// A chunk whose path is the given bytes, as a host may hand them over whatever they are.
inline juce::MemoryBlock makeChunkWithPathBytes (const std::string& path, bool modified, const juce::String& song)
{
    juce::MemoryOutputStream out;
    out.write (path.data(), path.size());
    out.writeByte (0);
    out.writeBool (modified);
    out << song;
    return out.getMemoryBlock();
}

// The song text of a chunk: from after the path and flag up to the first zero byte.
inline juce::String songOfChunk (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* end = bytes + chunk.getSize();
    const auto* pathEnd = std::find (bytes, end, 0);
    if (end - pathEnd < 2)
        return {};
    const auto* song = pathEnd + 2;
    return juce::String::fromUTF8 (song, (int) (std::find (song, end, 0) - song));
}

// One pattern of four beats at 120 bpm in pattern mode, with one record-armed track on channel
// 1 and the given "Note" elements (none: a song that plays nothing of its own).
inline juce::String songWithNotes (const juce::String& notes, int channel = 1)
{
    return "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
           "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
           "<Track uuid=\"t1\" size=\"16\" subdiv=\"4\" name=\"T1\" rec=\"1\" selected=\"1\" midiOutChannel=\""
           + juce::String (channel) + "\"><Notes>" + notes + "</Notes></Track></Pattern></Patterns>"
           "<Songs><Song/></Songs></Tolvane>";
}

inline juce::String silentSong() { return songWithNotes ({}); }

// A "Note" element: step (4 per beat), note number, length in ticks (960 per beat), velocity.
inline juce::String noteAt (int step, int note, int ticks, double velocity)
{
    return "<Note Index=\"" + juce::String (step) + "\" NoteNo=\"" + juce::String (note) + "\" DurationTick=\""
           + juce::String (ticks) + "\" Velocity=\"" + juce::String (velocity) + "\" SubstepDiv=\"1\"/>";
}
