/*
 * Reads the host's play head into a HostPosition and decides for each block whether the document
 * follows the host, runs on its own clock or stands. beginBlock runs before the engine block and
 * endBlock after it, with the same state. The lastFollowedBlock that endBlock leaves is what the
 * next beginBlock compares the host's report with, to judge continuation, relocation and tempo.
 * Threads share state through the document's atomic fields: playing, resetRequested and
 * pendingJump, and hostTransportChanged, posted for the message thread.
 */
#include "plugin/HostTransport.h"

#include "core/engine/BlockContinuation.h"
#include "core/TrevantDocument.h"

#include <cmath>

HostPosition HostPosition::read (juce::AudioPlayHead* playHead)
{
    HostPosition host;

    if (playHead == nullptr)
        return host;

    const auto info = playHead->getPosition();

    if (! info.hasValue())
        return host;

    if (const auto bpm = info->getBpm())
    {
        // The stored bpm is the sanitised value, while tempoKnown records whether the raw value
        // was finite and above 0.
        host.bpm = PlayHead::sanitiseHostBpm (*bpm);
        host.tempoKnown = std::isfinite (*bpm) && *bpm > 0.0;
    }

    if (const auto ppq = info->getPpqPosition())
        if (std::isfinite (*ppq))
            host.ppqPosition = *ppq;

    host.isPlaying = info->getIsPlaying();

    if (const auto samples = info->getTimeInSamples())
    {
        host.timeInSamples = *samples;
        host.timeInSamplesKnown = true;
    }

    // Loop points count only while the host says it loops and the range is finite and non-empty;
    // otherwise loopEnd stays infinite.
    if (const auto loop = info->getLoopPoints(); loop.hasValue() && info->getIsLooping())
    {
        if (std::isfinite (loop->ppqStart) && std::isfinite (loop->ppqEnd) && loop->ppqEnd > loop->ppqStart)
        {
            host.loopStart = loop->ppqStart;
            host.loopEnd = loop->ppqEnd;
        }
    }

    return host;
}

namespace HostTransport
{
namespace
{
void follow (TrevantDocument& document, const HostPosition& host)
{
    document.bpm.exchange (juce::jlimit (PlayHead::minBpm, PlayHead::maxBpm, host.bpm));
    // shiftPpq offsets the document from the host, so a shift of 4 with the host at ppq 8 puts the
    // document at 12.
    document.setPosition (document.shiftPpq.load() + host.ppqPosition);
    document.audiblePosition.store (document.getPosition());
    document.samplePosition = host.timeInSamples;
}

// What the continuation judges of the host's report: ours, in the document's positions.
BlockContinuation::HostReport reportOf (const TrevantDocument& document, const HostPosition& host)
{
    const double shift = document.shiftPpq.load();
    return { host.timeInSamples, host.timeInSamplesKnown, document.getPosition(), host.bpm, host.tempoKnown,
             shift + host.loopStart, shift + host.loopEnd };
}

void postRefresh (TrevantDocument& document)
{
    // Picked up by the document's mail timer on the message thread.
    document.hostTransportChanged.exchange (true);
}

void takeSeekRequest (TrevantDocument& document)
{
    // The exchange consumes the request, so each seek back to startBeat happens once.
    if (document.resetRequested.exchange (false))
    {
        document.setPosition (document.startBeat.load());
        document.samplePosition = 0;
    }
}

TransportState stopBlock (TrevantDocument& document)
{
    takeSeekRequest (document);
    document.audiblePosition.store (document.getPosition());

    if (document.record.load())
        document.record.exchange (false);

    return stopped;
}
}

TransportState beginBlock (TrevantDocument& document, const HostPosition& host, int numSamples)
{
    const int state = document.playing.load();
    // Cleared every block, so a move judged while following never reaches an own-clock or stopped
    // block.
    document.hostMove = {};

    if (host.isPlaying)
    {
        // The host's transport wins over anything the user pressed meanwhile.
        follow (document, host);
        auto report = reportOf (document, host);
        const auto& last = document.lastFollowedBlock;
        // The host's own sampleTimeKnown flag is replaced by a judgement made against the last
        // followed block.
        report.sampleTimeKnown = BlockContinuation::sampleTimeTells (last, report);

        // The tempo stands are dropped when this block does not continue the last one at one
        // tempo, so blockTempo estimates only from the current run. It runs before this block's
        // stand is added.
        if (! BlockContinuation::continuesAtOneTempo (last, report))
            document.hostStands.clear();

        report.bpm = BlockContinuation::blockTempo (document.hostStands, report, numSamples, document.sampleRate);
        document.hostStands.add (report.sampleTime, report.position);
        document.hostBpm.exchange (report.bpm);
        document.hostReportedBpm = host.bpm;
        document.hostMove = BlockContinuation::judgeHostMove (last, report);
        // With no valid previous block, or after a relocation, playsUpTo is told so.
        document.hostLoopEnd = BlockContinuation::playsUpTo (report, ! last.valid || document.hostMove.relocated);
        BlockContinuation::learnHostRounding (document.hostRounding, last, report, host.bpm);
        document.hostTempoKnown = host.tempoKnown;
        document.hostSampleTimeKnown = report.sampleTimeKnown;
        document.playing.exchange (followingHost);
        postRefresh (document);
        return followingHost;
    }

    // state was read at the start, so a Play written by the message thread after that takes effect
    // next block.
    if (state == runningOnOwnClock)
    {
        takeSeekRequest (document);
        // pendingJump is swapped with 0, so each jump is applied exactly once.
        document.advancePosition (document.pendingJump.exchange (0.0));
        document.audiblePosition.store (document.getPosition());
        return runningOnOwnClock;
    }

    if (state == followingHost)
    {
        // The host stopped: so does the document, where the host left it, unless the user
        // has just written a state of their own.
        auto expected = (int) followingHost;
        // Only followingHost becomes stopped; a state the message thread wrote meanwhile is left
        // in place.
        document.playing.compare_exchange_strong (expected, (int) stopped);
        postRefresh (document);
    }

    return stopBlock (document);
}

void endBlock (TrevantDocument& document, TransportState blockState, int numSamples, double renderedBpm)
{
    // Invalidated first, so every early return and every non-following block leaves the next
    // beginBlock nothing to continue.
    document.lastFollowedBlock.valid = false;

    // This rejects a sample rate that is zero, negative or NaN, and an empty block.
    if (! (document.sampleRate > 0.0) || numSamples <= 0)
        return;

    if (blockState == followingHost)
    {
        // Records the sample position after the block (samplePosition + numSamples) and the
        // block's length in seconds.
        document.lastFollowedBlock = { true, document.hostTempoKnown, document.hostSampleTimeKnown,
                                       document.samplePosition + numSamples,
                                       document.getPosition(), numSamples / document.sampleRate, renderedBpm,
                                       document.hostLoopEnd, document.samplePosition, document.hostReportedBpm };
        return;
    }

    if (blockState != runningOnOwnClock)
        return;

    const double tempo = PlayHead::sanitiseBpm (renderedBpm);
    // With 512 samples at 48000 Hz and 120 bpm, the position moves 512 / 48000 × 2 ≈ 0.0213 beats.
    document.advancePosition (numSamples / document.sampleRate * (tempo / 60.0));
    document.samplePosition += numSamples;
    document.audiblePosition.store (document.getPosition());
}
}
