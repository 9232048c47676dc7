/*
 * Builds Standard MIDI File bytes directly, so tests can produce both valid files and files that
 * break the format in chosen ways. file writes the MThd header (length 6, format, track count,
 * division) and then one MTrk chunk for each track; each event is written as its variable-length
 * delta followed by its bytes exactly as given, and an end-of-track meta event is appended to
 * every track. The event helpers only pack bytes and check nothing, so values out of MIDI's range
 * go into the file as they are. write saves the result to disk and returns the file, so the calls
 * can be chained.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <vector>

// Standard MIDI Files byte by byte, so tests can also make the broken ones no library writes.
class SmfBuilder
{
public:
    // One event of a track: the delta time and the bytes as they stand in the file.
    struct Event
    {
        // Ticks since the previous event of the same track.
        juce::uint32 delta;
        std::vector<juce::uint8> bytes;
    };

    using Track = std::vector<Event>;

    // Channels are 1-based here and go into the status byte's low nibble as channel - 1; note and
    // velocity are cut to one byte, so 192 stays 192 even though MIDI data bytes stop at 127.
    static Event on (juce::uint32 delta, int channel, int note, int velocity)
    {
        return { delta, { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) note, (juce::uint8) velocity } };
    }

    // Always written with release velocity 0.
    static Event off (juce::uint32 delta, int channel, int note)
    {
        return { delta, { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 } };
    }

    // Track name meta event (0xff 0x03); its length is the number of UTF-8 bytes, not characters,
    // so "é" counts 2.
    static Event name (juce::uint32 delta, const juce::String& text)
    {
        Event e { delta, { 0xff, 0x03 } };
        const auto utf8 = text.toStdString();
        appendVarLength (e.bytes, (juce::uint32) utf8.size());
        e.bytes.insert (e.bytes.end(), utf8.begin(), utf8.end());
        return e;
    }

    // A track name event of these bytes, whatever they are.
    static Event nameBytes (juce::uint32 delta, const std::string& bytes)
    {
        Event e { delta, { 0xff, 0x03 } };
        appendVarLength (e.bytes, (juce::uint32) bytes.size());
        e.bytes.insert (e.bytes.end(), bytes.begin(), bytes.end());
        return e;
    }

    // A tempo meta event with fixed data bytes; tests use it only so a track holds a non-note
    // event.
    static Event tempo (juce::uint32 delta)
    {
        return { delta, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 } };
    }

    // format, division as the header has it (negative: SMPTE), and the tracks.
    static juce::MemoryBlock file (int format, int division, const std::vector<Track>& tracks,
                                   int declaredTracks = -1)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian ((short) format);
        // declaredTracks lets the header claim a count other than the number of chunks that
        // follow, such as 2 with only 1 written.
        out.writeShortBigEndian ((short) (declaredTracks >= 0 ? declaredTracks : (int) tracks.size()));
        // Cast to short, so a value such as (short) 0xe728 becomes negative, which the header's
        // top bit marks as SMPTE timing.
        out.writeShortBigEndian ((short) division);

        for (auto& track : tracks)
        {
            std::vector<juce::uint8> body;
            for (auto& event : track)
            {
                appendVarLength (body, event.delta);
                body.insert (body.end(), event.bytes.begin(), event.bytes.end());
            }
            // The end-of-track event, at delta 0, closes every track, so tracks given here never
            // need one.
            body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 });

            out.write ("MTrk", 4);
            out.writeIntBigEndian ((int) body.size());
            out.write (body.data(), body.size());
        }

        return out.getMemoryBlock();
    }

    // The write's success is not checked; a failed write shows later as an unreadable file.
    static juce::File write (const juce::File& target, const juce::MemoryBlock& data)
    {
        target.replaceWithData (data.getData(), data.getSize());
        return target;
    }

    // Writes value as MIDI's variable-length number: seven bits a byte, most significant group
    // first, and the top bit set on every byte except the last. For 240 (0xf0) the buffer gets
    // 0x70 and then 0x81, and they go out reversed as 0x81 0x70.
    static void appendVarLength (std::vector<juce::uint8>& bytes, juce::uint32 value)
    {
        // Five bytes of seven bits each hold all 32 bits.
        juce::uint8 buffer[5];
        int count = 0;
        // The lowest group is filled first and is the only one without the continuation bit,
        // because it comes out last.
        buffer[count++] = (juce::uint8) (value & 0x7f);
        while ((value >>= 7) != 0)
            buffer[count++] = (juce::uint8) ((value & 0x7f) | 0x80);
        // Emptying the buffer from its end reverses the order, so the highest group is written
        // first.
        while (count > 0)
            bytes.push_back (buffer[--count]);
    }
};
