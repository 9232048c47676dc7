// The document's per-block MIDI engine: the reserved-event queue, position tests, rendering,
// emission, MIDI thru and the play-cursor query.

#include "core/TrevantDocument.h"

#include "core/engine/BlockContinuation.h"
#include "core/engine/EnginePosition.h"
#include "core/Globals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

void TrevantDocument::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
}

void TrevantDocument::processBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer& input,
                                    MidiOutputPairs& outputs)
{
    engineStarted.exchange (true);

    const EngineModelLock lock (modelLock);
    const auto block = takeBlockSnapshot ((TransportState) playing.load());

    StandaloneFlushSink flushSink (outputs, &soundingNotes);
    StandaloneEmitSink emitSink (outputs, &soundingNotes);
    renderAndEmit (block, input, flushSink, emitSink, blockSize);
    finishBlock (block);
}

TrevantDocument::BlockSnapshot TrevantDocument::takeBlockSnapshot (TransportState state) const
{
    BlockSnapshot block;
    block.holdValue = holdWord.load();
    block.hold = (block.holdValue & 0xff) != 0;
    block.playing = state != stopped;
    block.continuation.tolerance = state == followingHost ? EnginePosition::hostDriftTolerance + hostMove.tick
                                                          : EnginePosition::driftTolerance;
    if (state == followingHost)
    {
        block.continuation.step = hostMove.step;
        block.continuation.relocated = hostMove.relocated;
        block.continuation.loopedBack = hostMove.loopedBack;
        block.continuation.playsUpTo = hostLoopEnd;
    }
    // While following a host its tempo times the notes, as its position places them: a tempo
    // of another range than the song's would otherwise make the notes depend on the block size.
    const double followedBpm = hostBpm.load();
    block.bpm = state == followingHost && followedBpm > 0.0 ? followedBpm : sanitiseBpm (bpm.load());

    // Past the tempi the notes follow, the block is a stopped one: what sounds ends, and the next
    // block back within them starts afresh from where the host then stands.
    if (state == followingHost && followedBpm > maxFollowedHostBpm)
    {
        block.playing = false;
        block.bpm = sanitiseBpm (bpm.load());
    }

    // A host that rounds its position leaves how far the block's start may lie past it, and the
    // half sample where the host's own end may fall, in doubt.
    if (state == followingHost && hostRounding.ahead > 0.0 && sampleRate > 0.0)
        block.continuation.heldBack = hostRounding.ahead + 0.5 / sampleRate * (block.bpm / 60.0);

    block.record = record.load();
    block.on = on.load();
    block.patternMode = patternMode.load();
    block.songLoop = song->loop;
    block.currentUuid = currentPattern != nullptr ? currentPattern->getUuid() : juce::String();
    return block;
}

void TrevantDocument::renderAndEmit (const BlockSnapshot& block, const juce::MidiBuffer& input,
                                     EventSink& flushSink, EventSink& emitSink, int numSamples)
{
    renderTracks (block.patternMode, block.on, block.playing, block.record, block.bpm, block.songLoop,
                  block.hold, input, block.currentUuid, flushSink, numSamples, block.continuation);

    if (hosted)
        renderHandNotes (emitSink, block.bpm, true);

    emitDueEvents (reservedEvents, sampleRate, numSamples, block.patternMode, block.on, block.playing,
                   block.bpm, block.hold, block.currentUuid, emitSink);

    endOfBlockBeat = numSamples / sampleRate * (block.bpm / 60.0) + getPosition();
}

void TrevantDocument::finishBlock (const BlockSnapshot& block) noexcept
{
    acknowledgeHold (block.holdValue);
    ++blockCounter;
}

void TrevantDocument::acknowledgeHold (uint16_t valueReadAtBlockStart) noexcept
{
    auto expected = valueReadAtBlockStart;
    holdWord.compare_exchange_strong (expected, (uint16_t) ((valueReadAtBlockStart & 0xff) | 0x100));
}

bool TrevantDocument::passesEmitTest (const ReservedEvent& event, bool inPatternMode, bool isOn,
                                      bool isPlaying, bool hold, const juce::String& currentUuid) const
{
    if (! isOn || ! isPlaying || hold || event.owner == nullptr
        || ! event.owner->isAudibleInBlock (blockCounter))
        return false;

    if (inPatternMode)
    {
        auto* pattern = event.owner->getPattern();
        return pattern != nullptr && pattern->getUuid() == currentUuid;
    }

    return true;
}

void TrevantDocument::flushOrphanNoteOffs (EventSink& flushSink)
{
    // In the order they were kept; what has no room in this block stays, first for the next.
    size_t sent = 0;
    while (sent < orphanNoteOffs.size() && flushSink.accept (orphanNoteOffs[sent], 0))
        ++sent;

    orphanNoteOffs.erase (orphanNoteOffs.begin(), orphanNoteOffs.begin() + (std::ptrdiff_t) sent);
}

namespace
{
// Whether an event passes the emit test depends on its owner alone, within one pass over the
// queue: worked out once for each run of events of one owner, not for each event.
template <typename Test>
class OwnerTest
{
public:
    explicit OwnerTest (Test t) : test (std::move (t)) {}

    bool operator() (const ReservedEvent& event)
    {
        if (! known || event.owner != owner)
        {
            owner = event.owner;
            passes = test (event);
            known = true;
        }

        return passes;
    }

private:
    Test test;
    const Track* owner = nullptr;
    bool known = false, passes = false;
};
}

void TrevantDocument::flushNoteOff (EventSink& flushSink, const ReservedEvent& event)
{
    if (event.isNoteOn || flushSink.accept (event, 0))
        return;

    if (orphanNoteOffs.size() < orphanNoteOffs.capacity())
    {
        auto kept = event;
        kept.owner = nullptr;
        orphanNoteOffs.push_back (kept);
    }
}

void TrevantDocument::renderTracks (bool inPatternMode, bool isOn, bool isPlaying, bool isRecording,
                                    double blockBpm, bool songLoop, bool hold,
                                    const juce::MidiBuffer& input, const juce::String& currentUuid,
                                    EventSink& flushSink, int numSamples,
                                    const EnginePosition::Continuation& continuation)
{
    flushOrphanNoteOffs (flushSink);

    OwnerTest passes ([&] (const ReservedEvent& e) { return passesEmitTest (e, inPatternMode, isOn, isPlaying, hold, currentUuid); });

    removeEvents (reservedEvents, unsentNoteOns,
                  [&] (const ReservedEvent& e) { return ! passes (e); },
                  [&] (const ReservedEvent& e) { flushNoteOff (flushSink, e); },
                  [] (ReservedEvent&) {});

    if (! (blockBpm > 0.0) || ! (sampleRate > 0.0) || numSamples <= 0)
        return;

    if (inPatternMode)
        renderPatternMode (isOn, isPlaying, isRecording, blockBpm, hold, input, currentUuid, flushSink, numSamples,
                           continuation);
    else
        renderSongMode (isOn, isPlaying, isRecording, blockBpm, songLoop, hold, input, flushSink, numSamples,
                        continuation);
}

namespace
{
// The drift as the tracks see it: where this block's start lies from where playing had reached.
// That is past where the last block ended when a fall of the host's tempo let earlier blocks play
// beyond it (playedAhead beats past this block's start); the events follow the block's start.
// After a looping host went back to its loop's start nothing of the new pass was played: what
// was played ahead lay before the loop's end, so the block starts no further back than where the
// host stands, however the two amounts round.
EnginePosition::Change asPlayed (const EnginePosition::Change& change, double playedAhead, bool loopedBack) noexcept
{
    if (change.code == EnginePosition::jump || playedAhead == 0.0)
        return change;

    using namespace EnginePosition;
    const double v = loopedBack ? juce::jmax (0.0, change.shift - juce::jmax (0.0, playedAhead)) : change.shift - playedAhead;
    return { v > 0.0 ? driftForward : v < 0.0 ? driftBackward : exact, v };
}

// Where playing had reached, worked out from this block's start and drift: where the last block
// that played up to its end ended, itself, where the two agree but for a rounding. Its windows
// ended there; a bound a rounding off plays the entry on it again, or never.
double reachedFrom (double position, double shift, double lastEnd, double length) noexcept
{
    const double reached = EnginePosition::wrap (EnginePosition::wrap (position, length) - shift, length);
    const double apart = std::abs (reached - lastEnd);
    return juce::jmin (apart, length - apart) <= 1.0e-9 * juce::jmax (1.0, length) ? lastEnd : reached;
}

// Whether a block's windows play up to its end: all but one that lies wholly behind where
// earlier blocks played (BlockContinuation::forEachWindow plays none of it).
bool playsToItsEnd (const EnginePosition::Change& played, double beats) noexcept
{
    return played.code == EnginePosition::jump || played.shift > 0.0 || -played.shift < beats;
}

// What a block leaves played past the next block's start; below 0, what it held back before it.
double playedAheadAfter (const EnginePosition::Change& played, double blockBeats, double heldBack) noexcept
{
    return played.code == EnginePosition::jump ? -heldBack : juce::jmax (-heldBack, -played.shift - blockBeats);
}

// The beats before where the next block is reckoned to start that a block leaves to it, for the
// host's rounding: where the host returns or locates it never reaches them, and a note there
// would sound a few samples before it leaves and again where it lands; where it continues, the
// next block plays them at its start. None where the host's loop ends the block: that end is exact.
double heldBackOf (const EnginePosition::Continuation& continuation, double reach, double blockBeats) noexcept
{
    return blockBeats < reach ? 0.0 : juce::jmin (continuation.heldBack, 0.5 * blockBeats);
}

// Flushes (code 3) or moves by the drift (codes 0 to 2) the queued events that match.
template <typename Flush, typename Matches>
void applyPositionChange (ReservedEventQueue& queue, UnsentNoteOns& unsent, BlockContinuation::OverdueNotes& overdue,
                          const EnginePosition::Change& change, const EnginePosition::TempoStep& step, double blockBpm,
                          double sampleRate, Flush&& flush, Matches&& matches)
{
    if (change.code == EnginePosition::jump)
        removeEvents (queue, unsent, matches, flush, [] (ReservedEvent&) {});
    else if (change.shift != 0.0 || step.happened())
        BlockContinuation::followDrift (queue, unsent, overdue, change.shift, step, blockBpm, sampleRate, matches);
}
}

TrackBlockContext TrevantDocument::makeTrackBlockContext (bool isOn, bool isPlaying, bool isRecording,
                                                         double blockBpm, bool hold,
                                                         const juce::MidiBuffer& input, int numSamples) const
{
    TrackBlockContext context;
    context.blockCounter = blockCounter;
    context.on = isOn;
    context.playing = isPlaying;
    context.record = isRecording;
    context.sampleRate = sampleRate;
    context.startPosition = getPosition();
    context.samplePosition = samplePosition;
    context.blockSize = numSamples;
    context.bpm = blockBpm;
    context.input = &input;
    context.hold = hold;
    return context;
}

void TrevantDocument::renderPatternMode (bool isOn, bool isPlaying, bool isRecording, double blockBpm,
                                         bool hold, const juce::MidiBuffer& input,
                                         const juce::String& currentUuid, EventSink& flushSink,
                                         int numSamples, const EnginePosition::Continuation& continuation)
{
    const double position = getPosition();
    const double blockBeats = BlockContinuation::beatsPlayed (position, numSamples / sampleRate * blockBpm / 60.0,
                                                                continuation.playsUpTo);
    const double heldBack = heldBackOf (continuation, numSamples / sampleRate * blockBpm / 60.0, blockBeats);
    const bool plays = isOn && isPlaying && ! hold;

    // How this block's start moved from where the pattern's last block ended: the same in both
    // passes, as only the rendering at the end of the second moves that end.
    const auto changeOf = [&] (const Pattern& pattern)
    {
        const double length = pattern.getNumBeats();
        return EnginePosition::test (EnginePosition::wrap (position, length), pattern.lastRenderedPosition, length,
                                     continuation);
    };

    // Only the current pattern has events waiting: the others' went when the block began.
    for (auto& pattern : patterns)
    {
        if (! (pattern->getNumBeats() > 0.0) || pattern->getUuid() != currentUuid)
            continue;

        auto* raw = pattern.get();
        applyPositionChange (reservedEvents, unsentNoteOns, overdueNotes, changeOf (*pattern), continuation.step, blockBpm, sampleRate,
                             [&] (const ReservedEvent& e) { flushNoteOff (flushSink, e); },
                             [raw] (const ReservedEvent& e) { return e.owner != nullptr && e.owner->getPattern() == raw; });
    }

    const double aheadBefore = playedAhead;
    // Below 0 when the block held back before its end.
    playedAhead = -HUGE_VAL;

    for (auto& pattern : patterns)
    {
        const double length = pattern->getNumBeats();
        if (! (length > 0.0))
            continue;

        // A pattern that does not play in this block starts afresh where it is switched in: what
        // the pattern playing now plays ahead of the host, or leaves behind, is not its own.
        if (pattern->getUuid() != currentUuid)
        {
            pattern->lastRenderedPosition = EnginePosition::notRendered;
            continue;
        }

        const auto played = asPlayed (changeOf (*pattern), aheadBefore, continuation.loopedBack);

        auto context = makeTrackBlockContext (isOn, isPlaying, isRecording, blockBpm, hold, input, numSamples);
        context.beats = blockBeats - heldBack;
        context.positionCode = played.code;
        context.driftShift = played.shift;
        context.afterTempoStep = continuation.step.happened();
        context.plays = true;
        context.records = true;
        context.songMode = false;
        context.startOffset = 0.0;

        for (auto& track : pattern->getTracks())
        {
            // A track read with a length of its own loops on it: where playing had reached is
            // then found in the track's loop, from how far this block moved from it, and is
            // where that loop's windows ended when the two agree but for a rounding.
            context.loopLength = track->getLengthInBeats();
            context.lastRenderedPosition = aheadBefore == 0.0 && context.loopLength == length
                                               ? pattern->lastRenderedPosition
                                               : reachedFrom (position, played.shift, playedUpToIn (context.loopLength),
                                                              context.loopLength);
            if (context.loopLength > 0.0)
                track->processBlock (context, reservedEvents);
        }

        // A block that plays nothing (stopped, off, held) covers nothing: the next block that
        // plays must play its whole window, not take this one's end for where playing stopped.
        pattern->lastRenderedPosition = plays ? EnginePosition::blockEnd (position, blockBeats, length)
                                              : EnginePosition::notRendered;

        if (plays)
        {
            playedAhead = juce::jmax (playedAhead, playedAheadAfter (played, blockBeats, heldBack));
            if (playsToItsEnd (played, context.beats))
                notePlayedUpTo (position, context.beats);
        }
    }

    if (playedAhead == -HUGE_VAL)
        playedAhead = 0.0;
}

void TrevantDocument::renderSongMode (bool isOn, bool isPlaying, bool isRecording, double blockBpm,
                                      bool songLoop, bool hold, const juce::MidiBuffer& input,
                                      EventSink& flushSink, int numSamples,
                                      const EnginePosition::Continuation& continuation)
{
    const double length = songLoop ? song->getTotalLength() : EnginePosition::nonLoopingSongLength;
    if (! (length > 0.0))
    {
        playedAhead = 0.0;
        return;
    }

    const double position = getPosition();
    const auto change = EnginePosition::test (EnginePosition::wrap (position, length),
                                              song->lastRenderedPosition, length, continuation);
    applyPositionChange (reservedEvents, unsentNoteOns, overdueNotes, change, continuation.step, blockBpm, sampleRate,
                         [&] (const ReservedEvent& e) { flushNoteOff (flushSink, e); },
                         [] (const ReservedEvent&) { return true; });

    const auto played = asPlayed (change, playedAhead, continuation.loopedBack);
    const double blockBeats = BlockContinuation::beatsPlayed (position, numSamples / sampleRate * blockBpm / 60.0,
                                                                continuation.playsUpTo);
    const double heldBack = heldBackOf (continuation, numSamples / sampleRate * blockBpm / 60.0, blockBeats);

    auto context = makeTrackBlockContext (isOn, isPlaying, isRecording, blockBpm, hold, input, numSamples);
    context.beats = blockBeats - heldBack;
    context.positionCode = played.code;
    context.driftShift = played.shift;
    context.afterTempoStep = continuation.step.happened();
    context.plays = true;
    context.songMode = true;
    context.loopLength = length;
    context.lastRenderedPosition = playedAhead == 0.0 ? song->lastRenderedPosition
                                                      : reachedFrom (position, played.shift, playedUpToIn (length), length);

    const auto playInstance = [&] (const PatternInstance& instance)
    {
        context.records = instance.selected;
        context.startOffset = instance.start;

        for (auto& track : instance.pattern->getTracks())
            track->processBlock (context, reservedEvents);
    };

    // Recording takes the input into the selected instances wherever they stand: then every
    // instance has its turn, as it always had. Else those near the block, and near the stretch a
    // drift or a tempo step leaves behind it.
    if (isRecording)
    {
        for (auto& instance : song->getInstances())
            playInstance (instance);
    }
    else
    {
        // Before the block, the lead of a jump and a stretch a forward drift left behind: what
        // every instance left behind is played before what any plays in place.
        const double rounding = 0.5 / sampleRate * blockBpm / 60.0 + continuation.tolerance;
        const bool leftBehind = played.code == EnginePosition::driftForward;

        for (auto part : { BlockContinuation::Part::leftBehind, BlockContinuation::Part::inPlace })
        {
            context.part = leftBehind ? part : BlockContinuation::Part::all;
            forEachInstanceNear (getPosition(), blockBeats - heldBack, length,
                                 rounding + (context.part == BlockContinuation::Part::leftBehind ? played.shift : 0.0),
                                 rounding, playInstance);

            if (! leftBehind)
                break;
        }
    }

    // As for patterns, a block that plays nothing covers nothing.
    const bool plays = isOn && isPlaying && ! hold;
    song->lastRenderedPosition = plays ? EnginePosition::blockEnd (position, blockBeats, length)
                                       : EnginePosition::notRendered;
    playedAhead = plays ? playedAheadAfter (played, blockBeats, heldBack) : 0.0;
    if (plays && playsToItsEnd (played, context.beats))
        notePlayedUpTo (position, context.beats);
}

template <typename Play>
void TrevantDocument::forEachInstanceNear (double position, double blockBeats, double length, double before,
                                           double after, Play&& play)
{
    // Where the song's notes lie around their instance's start: what the schedules of the
    // patterns it plays hold. It costs a look at each pattern's tracks, not at each instance.
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -earliest;

    for (auto* pattern : song->getPlayedPatterns())
    {
        for (auto& track : pattern->getTracks())
        {
            if (const auto span = track->getScheduledSpan())
            {
                earliest = juce::jmin (earliest, span->first);
                latest = juce::jmax (latest, span->second);
            }
        }
    }

    if (! (earliest <= latest))
        return;

    // The stretch of the song the block plays, and its images a loop before and after, as the
    // tracks see it.
    const auto& inOrder = song->getInstancesInOrder();

    if (inOrder.empty())
        return;

    const double inSong = EnginePosition::wrap (position, length);
    const double from = inSong - before - 1.0e-6;
    const double to = inSong + blockBeats + after + 1.0e-6;

    const auto startsBefore = [] (const PatternInstance* instance, double beat) { return instance->start < beat; };
    const auto startsAfter = [] (double beat, const PatternInstance* instance) { return beat < instance->start; };

    if (! (to - from < length))
    {
        // All of them, from the first the stretch reaches, round the song's end.
        const auto first = (size_t) (std::lower_bound (inOrder.begin(), inOrder.end(),
                                                        EnginePosition::wrap (from, length) - latest, startsBefore)
                                     - inOrder.begin());
        for (size_t i = 0; i < inOrder.size(); ++i)
            play (*inOrder[(first + i) % inOrder.size()]);
        return;
    }

    // The instances whose last pass, this pass and next pass reach the stretch, played in that
    // order, so that what they strike goes into the queue in the order it happens: a stretch the
    // last block left behind may reach back over the song's end. Each instance plays once.
    size_t played[3][2] = {};

    const double firstStart = inOrder.front()->start, lastStart = inOrder.back()->start;

    for (int image = 0; image < 3; ++image)
    {
        const double shift = (1 - image) * length;

        // Most blocks lie well inside the song: the passes before and after reach nothing.
        if (from + shift - latest > lastStart || to + shift - earliest < firstStart)
            continue;

        const auto first = std::lower_bound (inOrder.begin(), inOrder.end(), from + shift - latest, startsBefore);
        const auto last = std::upper_bound (first, inOrder.end(), to + shift - earliest, startsAfter);
        auto& range = played[image];
        range[0] = (size_t) (first - inOrder.begin());
        range[1] = juce::jmax (range[0], (size_t) (last - inOrder.begin()));

        for (auto i = range[0]; i < range[1]; ++i)
        {
            bool before = false;
            for (int earlier = 0; earlier < image; ++earlier)
                before = before || (i >= played[earlier][0] && i < played[earlier][1]);

            if (! before)
                play (*inOrder[i]);
        }
    }
}

void TrevantDocument::emitDueEvents (ReservedEventQueue& queue, double rate, int size,
                                     bool inPatternMode, bool isOn, bool isPlaying, double blockBpm,
                                     bool hold, const juce::String& currentUuid, EventSink& emitSink)
{
    const double blockBeats = size / rate * blockBpm / 60.0;
    bool full = false;
    OwnerTest passes ([&] (const ReservedEvent& e) { return passesEmitTest (e, inPatternMode, isOn, isPlaying, hold, currentUuid); });

    for (auto it = queue.begin(); it != queue.end();)
    {
        if (! passes (*it))
        {
            it = queue.erase (it);
            continue;
        }

        const int offset = sampleOffsetOf (it->time, blockBpm, rate);

        // Once the output is full, every later event waits as well, due at once in the next
        // block: the events keep their order, so no note-off goes ahead of its own note-on.
        if (offset < size && ! full)
        {
            full = ! emitSink.accept (*it, offset);

            if (! full)
            {
                it = queue.erase (it);
                continue;
            }
        }

        it->time -= blockBeats;
        ++it;
    }
}

//==============================================================================
void TrevantDocument::handleIncomingMidi (const juce::MidiMessage& message)
{
    const EngineModelLock lock (modelLock);

    thruTargets.clear();

    if (currentPattern == nullptr)
        return;

    for (auto& track : currentPattern->getTracks())
    {
        auto* output = track->getMidiOutput();

        if (track->rec.load() != 1 || output == nullptr)
            continue;

        const int channel = juce::jlimit (1, 16, track->midiOutChannel.load());
        const std::pair<MidiOutputPort*, int> target { output, channel };

        if (std::find (thruTargets.begin(), thruTargets.end(), target) != thruTargets.end())
            continue;

        auto copy = message;
        if (copy.getRawDataSize() > 0 && copy.getRawData()[0] < 0xf0)
            copy.setChannel (channel);

        output->sendMessageNow (copy);
        thruTargets.push_back (target);
    }
}

double TrevantDocument::getPositionInCurrentPattern (bool& inCurrentPattern)
{
    const double audible = audiblePosition.load();
    auto current = currentPattern;

    if (patternMode.load())
    {
        inCurrentPattern = current != nullptr && current->getNumBeats() > 0;
        return inCurrentPattern ? EnginePosition::wrap (audible, current->getNumBeats()) : 0.0;
    }

    const double total = song->getTotalLength();
    inCurrentPattern = false;

    if (! (total > 0.0) || (! song->loop && audible >= total))
        return 0.0;

    const double position = EnginePosition::wrap (audible, total);
    double offset = 0.0;
    const auto* instance = song->getInstanceAt (position, &offset);
    inCurrentPattern = current != nullptr && instance != nullptr && instance->pattern->getUuid() == current->getUuid();
    return instance != nullptr ? offset : 0.0;
}

//==============================================================================
template <typename Predicate>
void TrevantDocument::purgeEventsWhere (Predicate&& shouldGo)
{
    const juce::ScopedLock lock (modelLock);

    removeEvents (reservedEvents, unsentNoteOns, shouldGo,
                  [this] (const ReservedEvent& e)
                  {
                      if (orphanNoteOffs.size() < orphanNoteOffs.capacity())
                      {
                          auto orphan = e;
                          orphan.owner = nullptr;
                          orphanNoteOffs.push_back (orphan);
                      }
                  },
                  [] (ReservedEvent&) {});
}

void TrevantDocument::purgeEventsOf (const Track* track)
{
    purgeEventsWhere ([track] (const ReservedEvent& e) { return e.owner == track; });
}

void TrevantDocument::purgeEventsOfPattern (const Pattern* pattern)
{
    purgeEventsWhere ([pattern] (const ReservedEvent& e)
                      { return e.owner != nullptr && e.owner->getPattern() == pattern; });
}

void TrevantDocument::purgeAllEvents()
{
    purgeEventsWhere ([] (const ReservedEvent&) { return true; });
}

void TrevantDocument::trackLeavesModel (Track& track)
{
    const juce::ScopedLock lock (modelLock);
    purgeEventsOf (&track);
    track.leaveModel();
}

void TrevantDocument::tracksLeft (const std::vector<std::shared_ptr<Track>>& tracks)
{
    for (auto& track : tracks)
        track->leaveModel();
}

void TrevantDocument::patternsLeft (const std::vector<std::shared_ptr<Pattern>>& left)
{
    std::unordered_set<const Pattern*> done;

    for (auto& pattern : left)
        if (pattern != nullptr && done.insert (pattern.get()).second)
            tracksLeft (pattern->getTracks());
}

void TrevantDocument::exchangeModel (ModelParts& parts)
{
    const juce::ScopedLock lock (modelLock);
    purgeAllEvents();
    patterns.swap (parts.patterns);
    std::swap (currentPattern, parts.currentPattern);
    song->exchangePlaced (parts.song);
}

void TrevantDocument::modelLeft (const ModelParts& former)
{
    auto left = former.patterns;
    left.push_back (former.currentPattern);

    for (auto& instance : former.song.instances)
        left.push_back (instance.pattern);

    patternsLeft (left);
}

void TrevantDocument::releaseAtNextBlock (const ReservedEvent& noteOff)
{
    const juce::ScopedLock lock (modelLock);

    if (orphanNoteOffs.size() < orphanNoteOffs.capacity())
        orphanNoteOffs.push_back (noteOff);
}

void TrevantDocument::purgeEventsOfOutput (const MidiOutputPort* output)
{
    const juce::ScopedLock lock (modelLock);

    reservedEvents.removeIf ([output] (const ReservedEvent& e) { return e.output == output; });
    soundingNotes.forget (output);
    orphanNoteOffs.erase (std::remove_if (orphanNoteOffs.begin(), orphanNoteOffs.end(),
                                          [output] (const ReservedEvent& e) { return e.output == output; }),
                          orphanNoteOffs.end());
}
