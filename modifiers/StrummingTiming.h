#pragma once

#include "modifiers/Modulator.h"

// Strum directions (the editor's texts in quotes); any other value strums Down.
namespace StrumDirection
{
    enum : int
    {
        Up = 1,                 // "Up": lowest note first
        Down = 2,               // "Down": highest note first
        Alternate = 3,          // "Alternate": Up and Down from one strummed step to the next
        OneStepAlternate = 4    // "1 Step Alternate": Up on even steps, Down on odd ones
    };
}

// Spreads the notes of every step that holds two or more unmuted notes in time, in pitch order,
// and tilts their velocities; optionally keeps every note's end where it was. Its value triple
// mirrors the two slopes, {timingSlope, velocitySlope, 0}.
//
// It counts the strummed steps of a pass, so a pass must visit steps in ascending order with the
// notes of a step together, after reset(), and two passes over one track must not overlap.
class StrummingTiming final : public GenericModulator
{
public:
    // Slopes read from a file beyond this magnitude (the editor gives -1..1) are refused, so
    // every offset, velocity and duration stays finite.
    static constexpr double maxSlopeMagnitude = 1.0e6;

    StrummingTiming();

    juce::String getTypeName() const override       { return "Strum"; }
    juce::String getDisplayName() const override    { return "Strumming Modifier"; }
    juce::String getShortName() const override      { return "Strum"; }
    int getKind() const noexcept override           { return ModulatorKind::Generic; }

    // Its editor, owned by the caller (modifiers/editors/).
    class StrummingEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    void reset() noexcept override;

    // Stored and saved only; the strum draws no random value.
    void setSeed (int newSeed) noexcept             { seed.store (newSeed); }
    int getSeed() const noexcept                    { return seed.load(); }

    void setPreserveEnd (bool shouldPreserve) noexcept { preserveEnd.store (shouldPreserve); }
    bool getPreserveEnd() const noexcept            { return preserveEnd.load(); }

    void setDirection (int newDirection) noexcept   { direction.store (newDirection); }
    int getDirection() const noexcept               { return direction.load(); }

    // Eighths of a beat between adjacent notes, and the velocity tilt. A slope that is not
    // finite, or beyond maxSlopeMagnitude, is refused (false).
    bool setTimingSlope (double slope) noexcept;
    bool setVelocitySlope (double slope) noexcept;
    double getTimingSlope() const noexcept          { return timingSlope.load(); }
    double getVelocitySlope() const noexcept        { return velocitySlope.load(); }

    // setValues (timingSlope, velocitySlope, 0); ignored like any setValues with a value
    // outside -1..1.
    void publishValues() noexcept;

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    static bool isUsableSlope (double slope) noexcept;

    std::atomic<int> seed { 0 };
    std::atomic<bool> preserveEnd { false };
    std::atomic<double> velocitySlope { 0.0 };
    std::atomic<double> timingSlope { 0.0 };
    std::atomic<int> direction { StrumDirection::Down };

    // Per pass.
    std::atomic<int> strumCount { -1 };
    std::atomic<int> lastStep { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrummingTiming)
};
