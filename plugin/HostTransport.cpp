#include "plugin/HostTransport.h"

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
        host.bpm = PlayHead::sanitiseHostBpm (*bpm);

    if (const auto ppq = info->getPpqPosition())
        if (std::isfinite (*ppq))
            host.ppqPosition = *ppq;

    host.isPlaying = info->getIsPlaying();

    if (const auto samples = info->getTimeInSamples())
        host.timeInSamples = *samples;

    return host;
}

namespace HostTransport
{
namespace
{
void follow (TrevantDocument& document, const HostPosition& host)
{
    document.hostBpm.exchange (host.bpm);
    document.bpm.exchange (juce::jlimit (PlayHead::minBpm, PlayHead::maxBpm, host.bpm));
    document.setPosition (document.shiftPpq.load() + host.ppqPosition);
    document.audiblePosition.store (document.getPosition());
    document.samplePosition = host.timeInSamples;
}

// The tempo step a host made inside the last block, judged from what it reports: a block that
// continues the last one followed (its sample time moved on by exactly that block) at another
// tempo, from a position between where the last block ends at its own tempo and where it ends
// at the new one (a position rounded to the host's ticks may lie a little outside). Anything
// else (a locate, a loop, a nudge, the same tempo) is no tempo step.
EnginePosition::TempoStep tempoStepOf (const TrevantDocument& document, const HostPosition& host)
{
    const auto& last = document.lastFollowedBlock;

    if (! last.valid || host.timeInSamples != last.nextSampleTime || host.bpm == last.bpm)
        return {};

    const double position = document.getPosition();
    const double byOldTempo = last.start + last.seconds * (last.bpm / 60.0);
    const double byNewTempo = last.start + last.seconds * (host.bpm / 60.0);
    const double slack = EnginePosition::hostDriftTolerance;

    if (! (position >= juce::jmin (byOldTempo, byNewTempo) - slack
           && position <= juce::jmax (byOldTempo, byNewTempo) + slack))
        return {};

    return { position - byOldTempo, last.bpm, last.seconds * (last.bpm / 60.0) };
}

void postRefresh (TrevantDocument& document)
{
    // Picked up by the document's mail timer on the message thread.
    document.hostTransportChanged.exchange (true);
}

void takeSeekRequest (TrevantDocument& document)
{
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

TransportState beginBlock (TrevantDocument& document, const HostPosition& host)
{
    const int state = document.playing.load();
    document.hostTempoStep = {};

    if (host.isPlaying)
    {
        // The host's transport wins over anything the user pressed meanwhile.
        follow (document, host);
        document.hostTempoStep = tempoStepOf (document, host);
        document.playing.exchange (followingHost);
        postRefresh (document);
        return followingHost;
    }

    if (state == runningOnOwnClock)
    {
        takeSeekRequest (document);
        document.advancePosition (document.pendingJump.exchange (0.0));
        document.audiblePosition.store (document.getPosition());
        return runningOnOwnClock;
    }

    if (state == followingHost)
    {
        // The host stopped: so does the document, where the host left it, unless the user
        // has just written a state of their own.
        auto expected = (int) followingHost;
        document.playing.compare_exchange_strong (expected, (int) stopped);
        postRefresh (document);
    }

    return stopBlock (document);
}

void endBlock (TrevantDocument& document, TransportState blockState, int numSamples, double renderedBpm)
{
    document.lastFollowedBlock.valid = false;

    if (! (document.sampleRate > 0.0) || numSamples <= 0)
        return;

    if (blockState == followingHost)
    {
        document.lastFollowedBlock = { true, document.samplePosition + numSamples, document.getPosition(),
                                       numSamples / document.sampleRate, renderedBpm };
        return;
    }

    if (blockState != runningOnOwnClock)
        return;

    const double tempo = PlayHead::sanitiseBpm (renderedBpm);
    document.advancePosition (numSamples / document.sampleRate * (tempo / 60.0));
    document.samplePosition += numSamples;
    document.audiblePosition.store (document.getPosition());
}
}
