// What the piano roll draws over a track's notes while a modifier is being edited: the cycle
// step markers and the chain's curve for the flashing value lane.

#include "core/model/Track.h"

#include "core/TrevantDocument.h"

#include <cmath>

void Track::paintModulatorOverlay (juce::Graphics& g, juce::Rectangle<float> area, int firstStep, int lastStep)
{
    // One visible step or fewer gives no width per step to draw with.
    if (lastStep <= firstStep)
        return;

    // Steps past the track's end are not drawn, but stepWidth still divides by the whole requested
    // range, so the scale stays fixed when that range runs past the end.
    const int last = juce::jmin (lastStep, getNumSteps() - 1);
    const float stepWidth = area.getWidth() / (float) (lastStep - firstStep);
    // x(k) is the left edge of step k: an area 400 wide with firstStep 0 and lastStep 16 gives 25
    // per step, so x(4) is area.getX() + 100.
    const auto x = [&] (int k) { return area.getX() + (float) (k - firstStep) * stepWidth; };

    if (cycleMarkersActive && cycleMarkerInterval > 0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (juce::Colours::white.withAlpha (0.5f));

        const float sin60 = std::sqrt (3.0f) * 0.5f;
        const float cos60 = 0.5f;

        for (int k = 0; k <= last; ++k)
        {
            // Each step whose distance from cycleMarkerOffset is a multiple of the interval gets a
            // marker: offset 2 and interval 4 mark steps 2, 6, 10 and so on.
            if ((k - cycleMarkerOffset) % cycleMarkerInterval != 0)
                continue;

            const float w = x (k + 1) - x (k);
            const float cx = x (k) + w / 2.0f;
            // The triangle is centred in its step half a step below the top, with corners a third
            // of a step out, and its lone corner points down.
            const float cy = area.getY() + w / 2.0f;
            const float r = w / 3.0f;

            juce::Path triangle;
            triangle.addTriangle (cx + r * sin60, cy - r * cos60, cx, cy + r, cx - r * sin60, cy - r * cos60);
            g.fillPath (triangle);
        }
    }

    if (laneFlashActive)
    {
        const int lane = flashedLane;
        const auto y = [&] (double value)
        {
            // Lane 0 puts 0 at the bottom and 1 at the top; lane 1 puts 0 at mid-height and ±1 a
            // quarter height away; other lanes put one beat at mid-height and two at the top.
            switch (lane)
            {
                case 0:  return area.getY() + area.getHeight() - area.getHeight() * (float) value;
                case 1:  return area.getY() + area.getHeight() / 2.0f - area.getHeight() / 4.0f * (float) value;
                default: return area.getY() + area.getHeight() / 2.0f
                                - area.getHeight() / 2.0f * (float) ((value - ticksPerBeat) / ticksPerBeat);
            }
        };

        const float velocity = document != nullptr ? document->defaultVelocity : 90.0f / 127.0f;
        ModulatorMetaInfo meta;
        juce::Path curve;
        curve.startNewSubPath (x (firstStep), y (0.0));

        // The chain runs from step 0 and only drawing skips steps before firstStep, so each
        // visible step follows the same calls as a full pass.
        for (int k = 0; k <= last; ++k)
        {
            fillModulatorMetaInfo (k, meta);
            const int lowest = noteGrid.getListed (k).getLowest();
            const auto result = runModulatorChain (k, lowest < 0 ? 0 : lowest, velocity, ticksPerBeat, meta);

            if (k < firstStep)
                continue;

            const double value = lane == 0 ? (double) result.velocity
                               : lane == 1 ? result.timingOffset
                                           : (double) result.durationTicks;
            curve.lineTo (x (k), y (value));
            curve.lineTo (x (k + 1), y (value));
        }

        curve.lineTo (x (last + 1), y (0.0));
        curve.closeSubPath();

        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillPath (curve);
    }
}
