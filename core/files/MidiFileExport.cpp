#include "core/files/MidiFileExport.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace MidiFileExport
{
namespace
{
    constexpr int sequenceNameMetaType = 3;
    constexpr int writeBufferSize = 32768;

    struct ExportedTrack
    {
        std::shared_ptr<Track> track;
        double offsetBeats = 0.0;
    };

    std::vector<ExportedTrack> chooseTracks (TrevantDocument& document)
    {
        std::vector<ExportedTrack> chosen;

        // Only the choice needs the model lock; the schedules are read under each track's own
        // lock afterwards, so an engine block never waits for the whole export.
        const juce::ScopedLock lock (document.modelLock);

        if (document.patternMode.load())
        {
            if (auto pattern = document.getCurrentPattern())
                for (auto& track : pattern->getTracks())
                    if (track->isSelected() && track->isAudible())
                        chosen.push_back ({ track, 0.0 });
        }
        else
        {
            for (auto& instance : document.getSong().getInstances())
                if (instance.pattern != nullptr)
                    for (auto& track : instance.pattern->getTracks())
                        if (track->isAudible())
                            chosen.push_back ({ track, instance.start });
        }

        return chosen;
    }
}

juce::MidiMessageSequence collectEvents (TrevantDocument& document)
{
    std::vector<juce::MidiMessage> events;
    events.push_back (juce::MidiMessage::textMetaEvent (sequenceNameMetaType, productName));

    juce::MidiMessageSequence trackEvents;
    // The earliest real time, before the events are put on whole ticks: the name event's 0, or
    // a note a modifier moved before the pattern start.
    double earliest = 0.0;

    for (auto& exported : chooseTracks (document))
    {
        if (const auto span = exported.track->getScheduledSpan())
            earliest = juce::jmin (earliest, (span->first + exported.offsetBeats) * ticksPerQuarterNote);

        trackEvents.clear();
        exported.track->addNotesToMidiSequence (trackEvents, exported.offsetBeats);

        for (auto* holder : trackEvents)
            events.push_back (holder->message);
    }

    // One stable sort of everything gives the order that adding each event after all events
    // of equal or earlier time would, without moving the whole sequence for every event.
    std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getTimeStamp() < b.getTimeStamp();
    });

    double shift = 0.0;

    if (earliest < 0.0)
        shift = ticksPerQuarterNote * std::ceil (-earliest / ticksPerQuarterNote);

    juce::MidiMessageSequence sequence;

    // Already in order: each event lands at the end.
    for (auto& event : events)
        sequence.addEvent (event, shift);

    return sequence;
}

juce::MemoryBlock createFileData (const juce::MidiMessageSequence& events)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (events);

    juce::MemoryOutputStream out;
    file.writeTo (out, 0);   // the writer's default is format 1
    return out.getMemoryBlock();
}

juce::File getExportFolder()
{
    auto folder = Platform::getProgramDataFolder().getChildFile (folderName);
    return Platform::makePrivateFolder (folder) ? folder : juce::File();
}

bool writeFileData (const juce::MemoryBlock& data, const juce::File& target)
{
    if (target == juce::File() || ! target.getParentDirectory().isDirectory())
        return false;

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), writeBufferSize);

        if (! out.openedOk())
            return false;

        if (! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A leftover temporary file is removed when `temporary` goes.
    return temporary.getFile().replaceFileIn (target);
}

juce::File exportToFile (TrevantDocument& document)
{
    const auto folder = getExportFolder();

    if (folder == juce::File())
        return {};

    const auto target = folder.getChildFile (fileName);
    return writeFileData (createFileData (collectEvents (document)), target) ? target : juce::File();
}
}

//==============================================================================
juce::File TrevantDocument::exportMidiFile()
{
    return MidiFileExport::exportToFile (*this);
}
