#pragma once

#include "core/engine/PlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TrevantDocument;

// Where the host's transport stands at the start of a block. A host that tells nothing is
// stopped at 0 with 60 bpm; a tempo that is not finite and positive counts as 60 and a
// position that is not finite as 0.
struct HostPosition
{
    double bpm = PlayHead::defaultBpm;
    bool tempoKnown = false;   // the host told a finite tempo above 0
    double ppqPosition = 0.0;
    bool isPlaying = false;
    juce::int64 timeInSamples = 0;
    bool timeInSamplesKnown = false;
    // Where the host goes back to its loop's start, while it loops; infinite otherwise.
    double loopStart = 0.0, loopEnd = HUGE_VAL;

    static HostPosition read (juce::AudioPlayHead* playHead);
};

// The plug-in's transport, run at the start and the end of every host block on the audio
// thread: while the host plays the document follows it; while the host is stopped the user's
// Play runs the document on its own clock. No lock, no allocation.
//
// The message thread writes the transport state (Play, Stop) at any time. A write made while
// a block runs is never overwritten by the block; it takes effect in the next block, except
// while the host plays, when the host wins anyway.
namespace HostTransport
{
    // Decides the state of a block of numSamples from the document's and the host's, applies the position
    // changes of that transition and posts a refresh to the message thread when the host's
    // transport moved. Returns the state the engine block must run in. While following, it
    // tells the engine how the host moved since the last block (the document's hostMove,
    // BlockContinuation::judgeHostMove), the tempo the block plays at (blockTempo) and where its
    // loop ends the block (playsUpTo).
    TransportState beginBlock (TrevantDocument& document, const HostPosition& host, int numSamples);

    // After the engine block: on the own clock the position moves on by the block's length at
    // the tempo the block rendered at. A tempo changed meanwhile applies from the next block,
    // so the position lands where the block's events were placed and nothing is cut. A block
    // that followed the host is remembered, to tell whether the next one continues it.
    void endBlock (TrevantDocument& document, TransportState blockState, int numSamples, double renderedBpm);
}
