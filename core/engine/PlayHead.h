#pragma once

#include "core/engine/EnginePosition.h"

#include <array>
#include <atomic>
#include <cstdint>

// Transport states of PlayHead::playing; any non-zero value counts as playing.
enum TransportState : int
{
    stopped = 0,
    runningOnOwnClock = 1,
    followingHost = 2
};

// The transport part of the document. Fields shared with the engine thread are atomics,
// written by the message thread with one store or exchange each.
class PlayHead
{
public:
    virtual ~PlayHead() = default;

    static constexpr double defaultBpm = 60.0;

    // The tempi the engine plays: beyond them a file, a host or an editor would ask for
    // thousands of notes a second, or for blocks of no time.
    static constexpr double minBpm = 1.0;
    static constexpr double maxBpm = 999.0;

    // A tempo that is not finite or lies outside minBpm..maxBpm counts as the default, as a
    // missing one does.
    static double sanitiseBpm (double bpm) noexcept;

    // A host's tempo: any finite tempo above 0 is the host's, and the position follows it
    // whatever it is; anything else counts as the default.
    static double sanitiseHostBpm (double bpm) noexcept;

    // The fastest host tempo the notes follow, at the top of the song's own range and of the
    // hosts' tempo fields. Past it a block's notes, and its time on the host's thread, would grow
    // with the tempo without end: the engine then plays nothing, as if stopped, until the host is
    // back within it; the position still follows the host.
    static constexpr double maxFollowedHostBpm = 1000.0;

    // The shift's range, -maxShift..maxShift beats, as its editor takes it. A song or plug-in
    // state asking for more has no shift, as other numbers out of their range are missing.
    static constexpr double maxShift = 255.0;

    // The engine's own clock (standalone clock thread or plug-in following itself).
    int64_t startTimeMs = 0;
    int64_t samplePosition = 0;
    double beatPosition = 0.0;
    double beatCompensation = 0.0;

    std::atomic<double> bpm { defaultBpm };
    // The tempo the block following a host plays at: the one it reports, or the one it moved at
    // while it reported another (BlockContinuation::blockTempo); 0 before any host was followed.
    // bpm then holds the reported one kept within minBpm..maxBpm, as the song's own tempo.
    std::atomic<double> hostBpm { 0.0 };
    int numerator = 4;
    int denominator = 4;
    std::atomic<int> playing { stopped };
    // Seek target: written before resetRequested is set, read after it is taken.
    std::atomic<double> startBeat { 0.0 };
    std::atomic<bool> resetRequested { true };
    std::atomic<double> pendingJump { 0.0 };
    std::atomic<double> shiftPpq { 0.0 };
    // What is being heard now: the engine position minus the output lead.
    std::atomic<double> audiblePosition { 0.0 };

    // Kept by the transport that follows a host, on the audio thread only: the last block it
    // followed, to tell whether the next continues it, and the tempo step the host made since,
    // for the block being rendered (none unless it follows the host).
    struct FollowedBlock
    {
        bool valid = false;
        bool tempoKnown = false;      // the host told its tempo for it
        bool sampleTimeKnown = false; // its sample time tells where it was (sampleTimeTells)
        int64_t nextSampleTime = 0;   // the host's sample time of a block that continues it
        double start = 0.0;           // its position, beats
        double seconds = 0.0;         // its length
        double bpm = 0.0;             // the tempo it rendered at
        double playsUpTo = HUGE_VAL;  // where the host's loop ended it
        int64_t sampleTime = 0;       // the host's sample time of its start
        double reportedBpm = 0.0;     // the tempo the host reported for it
    };

    // Where the followed host stood at the starts of its last blocks, while each continued the
    // one before (its sample time moving on by exactly that block) and it reported one tempo:
    // what tempo it moved at, over as many samples as a block to come or more (BlockContinuation::blockTempo).
    // Room for a few, the oldest going first.
    class HostStands
    {
    public:
        void clear() noexcept { count = 0; }
        void add (int64_t sampleTime, double position) noexcept;

        int size() const noexcept { return count; }

        // From the back-th newest stand (0: the newest, below size()) to where the host stands
        // now: the beats it moved and the samples that took.
        void movedSince (int back, int64_t sampleTime, double position, double& beats, int64_t& span) const noexcept;

    private:
        struct Stand
        {
            int64_t sampleTime = 0;
            double position = 0.0;
        };

        std::array<Stand, 8> stands {};
        int newest = -1, count = 0;
    };

    FollowedBlock lastFollowedBlock;
    HostStands hostStands;
    EnginePosition::HostMove hostMove;
    bool hostTempoKnown = false;        // the followed host told its tempo for this block
    bool hostSampleTimeKnown = false;   // and a sample time that tells where it is
    // The end of the loop the followed host plays round, as a position of ours; infinite when
    // it does not loop.
    double hostLoopEnd = HUGE_VAL;
    // How far the followed host's positions stray from where its blocks were reckoned to end while
    // it plays on at the tempo it reports: its rounding since it started playing, learned from the
    // strays summed along each run of such blocks (BlockContinuation::learnHostRounding).
    struct HostRounding
    {
        double strayed = 0.0;             // the strays of the run so far
        double least = 0.0, most = 0.0;   // the least and most of those sums
        double ahead = 0.0;               // how far this block's start may lie past where the host is
    };
    HostRounding hostRounding;
    double hostReportedBpm = 0.0;       // the tempo the followed host reported for this block

    double getPosition() const noexcept { return beatPosition + beatCompensation; }

    // Adds an amount to the position with compensated summation.
    void advancePosition (double beats) noexcept;

    // Puts the position at a beat and clears the compensation.
    void setPosition (double beats) noexcept;

    // Transport writes of the editors.
    void requestSeek (double beat) noexcept;
};
