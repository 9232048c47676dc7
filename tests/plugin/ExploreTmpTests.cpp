/*
 * Runs only when EXPLORE is set: it plays one song through the harness with a host at 240 bpm that
 * reports ticks of 1/960 beat. It plays blocks of 2 and 6 samples in turn, printing every MIDI
 * event with the position it came at, for up to 20000 blocks or until six problems are counted.
 */
#include "HostSongs.h"
#include "ProcessorHarness.h"
#include "StateChunks.h"
#include <gtest/gtest.h>
#include <iostream>

TEST (ExploreTmp2, TinyBlocks)
{
    if (std::getenv ("EXPLORE") == nullptr) GTEST_SKIP();
    const auto song = HostSongs::makeSong ({ { 4, { HostSongs::everyStep (16, 4, 36, 120) } } }, false);
    ProcessorHarness run;
    const auto chunk = makeChunk ({}, false, song.xml);
    run.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    run.host.tempoMap = { { 0.0, 240.0 } };
    run.host.ppqResolution = 1.0 / 960.0;
    run.host.startAt (0.0);
    run.host.playing = true;
    std::vector<TimedEvent> all;
    int sounding = 0, problems = 0;
    for (int i = 0; i < 20000 && problems < 6; ++i)
    {
        const double ppqBefore = *run.host.ppq;
        // The position rounded as the host reports it: 0.0012 beats gives round(1.152) = 1, so
        // 1/960 ≈ 0.00104.
        const double shown = std::round (ppqBefore * 960.0) / 960.0;
        const int n = i % 2 == 0 ? 2 : 6;
        const auto evs = run.block (n);
        auto& d = run.document();
        // Prints the document's transport state for the blocks from FROMB to TOB inclusive.
        if (std::getenv ("FROMB") != nullptr && i >= std::atoi (std::getenv ("FROMB")) && i <= std::atoi (std::getenv ("TOB")))
            std::cerr << "STATE block " << i << " n " << n << " ppq " << ppqBefore << " shown " << shown << " pos " << d.getPosition() << " bpm " << d.hostBpm.load() << " step " << d.hostMove.step.shift << " reloc " << d.hostMove.relocated << " lrp " << d.getCurrentPattern()->lastRenderedPosition << " q " << d.reservedEvents.size() << "\n";
        for (auto& e : evs)
        {
            // Each note-on raises sounding and any other event lowers it, so a note-on while it is
            // above zero means two notes overlap.
            const bool on = (e.bytes[0] & 0xf0) == 0x90;
            if (on && sounding > 0) { ++problems; std::cerr << "PROBLEM "; }
            sounding += on ? 1 : -1;
            std::cerr << "block " << i << " n " << n << " ppq " << ppqBefore << " shown " << shown << " pos " << run.document().getPosition() << " ev " << e << "\n";
        }
    }
}
