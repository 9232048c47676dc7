/*
 * Gives the base class's hook calls their fallbacks and builds DefaultTimingGenerator, which makes
 * its arpeggio and duration presets once and starts from the first of each. For each step,
 * generate() takes a duration slot and an arpeggio column by the step index, draws the subdivision
 * from the division weights, and maps each set cell onto rowNotes, wrapping past either end by
 * octaves. Draws come from one seeded generator after setRandomSeed, otherwise from a fresh one
 * per call.
 */
#include "chords/TimingPatternGenerator.h"

#include <algorithm>

namespace
{
    int positiveModulo (int value, int divisor) noexcept
    {
        // A negative value wraps from the top: -1 modulo 16 gives 15, where % alone gives -1.
        return (value % divisor + divisor) % divisor;
    }

    // Spans of s rows centred on row 8.
    int firstRowOfSpan (int span) noexcept
    {
        // Span 3 covers the middle row and one row on each side; span 4 starts two rows below the
        // middle and ends one above.
        return ArpegioPattern::numRows / 2 - span / 2;
    }

    std::vector<ArpegioPattern> createArpeggioPresets()
    {
        std::vector<ArpegioPattern> presets;
        // 16 rising, 15 falling, 14 mirrored and 4 block grids.
        presets.reserve (49);

        // Rising: one row per slot, bottom to top.
        for (int span = 1; span <= 16; ++span)
        {
            auto& p = presets.emplace_back();
            const int b = firstRowOfSpan (span);

            for (int j = 0; j < span; ++j)
                p.applyPeriodicRow (b + j, span, j);
        }

        // Falling: top to bottom.
        for (int span = 2; span <= 16; ++span)
        {
            auto& p = presets.emplace_back();
            const int b = firstRowOfSpan (span);

            for (int j = 0; j < span; ++j)
                p.applyPeriodicRow (b + j, span, span - 1 - j);
        }

        // Mirrored: the rising line plus the falling one, the outer notes moving in and back out.
        for (int span = 3; span <= 16; ++span)
        {
            auto& p = presets.emplace_back();
            const int b = firstRowOfSpan (span);

            for (int j = 0; j < span; ++j)
            {
                p.applyPeriodicRow (b + j, span, j);

                // Row b + j is also set at each slot t where t + j + 1 is a multiple of the span:
                // for span 3, row b at slots 2, 5, 8 ... and row b + 2 at slots 0, 3, 6 ...
                for (int t = 0; t < ArpegioPattern::numSlots; ++t)
                    if ((t + j + 1) % span == 0)
                        p.cells[(size_t) t][(size_t) (b + j)] = ArpegioPattern::cellOn;
            }
        }

        // Block chords: every row of the span in every slot.
        for (int span = 3; span <= 6; ++span)
        {
            auto& p = presets.emplace_back();
            const int b = firstRowOfSpan (span);

            for (auto& slot : p.cells)
                for (int j = 0; j < span; ++j)
                    slot[(size_t) (b + j)] = ArpegioPattern::cellOn;
        }

        return presets;
    }

    std::vector<DurationPattern> createDurationPresets()
    {
        const std::vector<std::vector<double>> lengthLists {
            { 1 }, { 2 }, { 3 }, { 4 }, { 1, 2 }, { 2, 1 }, { 1, 1, 2 }, { 1, 2, 1 }, { 2, 1, 1 }, { 4, 3, 2, 3, 4 },
        };

        std::vector<DurationPattern> presets (lengthLists.size());

        for (size_t i = 0; i < lengthLists.size(); ++i)
            presets[i].fillFromLengths (lengthLists[i]);

        return presets;
    }
}

//==============================================================================
int TimingPatternGenerator::fetchCentreNote() const
{
    return centreNoteSource ? centreNoteSource() : -1;
}

std::vector<int> TimingPatternGenerator::fetchRowNotes() const
{
    return rowNotesSource ? rowNotesSource() : std::vector<int>();
}

void TimingPatternGenerator::putSequence() const
{
    if (onPutSequence)
        onPutSequence();
}

//==============================================================================
DefaultTimingGenerator::DefaultTimingGenerator()
    : arpeggioPresets (createArpeggioPresets()),
      durationPresets (createDurationPresets())
{
    arpeggioPattern = arpeggioPresets.front();
    durationPattern = durationPresets.front();
}

DefaultTimingGenerator::~DefaultTimingGenerator() = default;

void DefaultTimingGenerator::setRandomSeed (juce::int64 seed)
{
    // A new seed restarts the draws, so the same seed followed by the same calls repeats the same
    // divisions.
    seededRandom = std::make_unique<juce::Random> (seed);
}

double DefaultTimingGenerator::drawUniform()
{
    if (seededRandom != nullptr)
        return seededRandom->nextDouble();

    juce::Random random;   // seeded randomly on construction
    return random.nextDouble();
}

int DefaultTimingGenerator::pickDivision (const std::array<double, numDivisions>& weights, double u) noexcept
{
    std::array<double, numDivisions> runningSums {};
    double sum = 0.0;

    for (size_t i = 0; i < weights.size(); ++i)
        runningSums[i] = (sum += weights[i]);

    // With weights {1, 1, 0, ...} and u = 0.5, r is 1.0; the first sum, 1.0, is not above it, so
    // index 1 wins. A zero weight repeats the sum before it and so is never picked.
    const double r = u * sum;

    for (size_t i = 0; i < runningSums.size(); ++i)
        if (runningSums[i] > r)
            return (int) i;

    return -1;
}

GeneratedStep DefaultTimingGenerator::generate (int step, const std::vector<int>& rowNotes)
{
    // The step wraps into the duration slots, negative steps included; the negated test below also
    // turns away a NaN duration.
    const double duration = durationPattern.slots[(size_t) positiveModulo (step, DurationPattern::numSlots)];

    // An empty row list has no row to wrap onto.
    if (! (duration > 0.0) || rowNotes.empty())
        return {};

    // Drawn only once a step passes the checks above, so steps that write nothing use up no draw.
    const int division = pickDivision (divisionWeights, drawUniform());

    if (division < 0)
        return {};

    // Clamped so the modulo never divides by zero and the column stays inside the grid.
    const int length = juce::jlimit (1, ArpegioPattern::numSlots, arpeggioPattern.length);
    const auto& column = arpeggioPattern.cells[(size_t) positiveModulo (step, length)];

    const auto n = (juce::int64) rowNotes.size();
    constexpr int centreRow = ArpegioPattern::numRows / 2;

    GeneratedStep result;
    result.subdivision = division;
    result.octaveUnison = octaveUnison;
    result.durationSteps = duration;

    for (int row = 0; row < ArpegioPattern::numRows; ++row)
    {
        if (column[(size_t) row] == 0)
            continue;

        // Rows past either end of the list continue it by octaves.
        const juce::int64 index = n / 2 - centreRow + row;
        // Floor division, since / truncates toward zero: with n = 3, index -1 gives octave -1 and
        // element 2, played twelve semitones down.
        const juce::int64 octave = index >= 0 ? index / n : -((-index + n - 1) / n);
        const juce::int64 note = rowNotes[(size_t) (index - octave * n)] + 12 * octave;

        // Notes outside the MIDI range are dropped, not clamped.
        if (note < 0 || note > 127)
            continue;

        result.notes.push_back ((int) note);

        if (octaveUnison && note + 12 <= 127)
            result.notes.push_back ((int) note + 12);
    }

    // A raised copy can equal another row's note; sorting keeps such repeats.
    std::sort (result.notes.begin(), result.notes.end());
    return result;
}
