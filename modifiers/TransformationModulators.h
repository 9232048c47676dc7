#pragma once

#include "modifiers/Modulator.h"

// Shapes of the periodic wave laid over the step grid (the editor's names in quotes).
namespace WaveFunctionType
{
    enum : int
    {
        Sinusoid = 1,           // "SINUSOID"
        Sawtooth = 2,           // "SAWTOOTH"
        Triangle = 3,           // "TRIANGLE"
        Square = 4,             // "SQUARE"
        SawtoothOneSided1 = 5,  // "SAWTOOTH(One sided 1)": rising 0 .. (I - 1) / I
        SawtoothOneSided2 = 6   // "SAWTOOTH(One sided 2)": falling 1 .. 1 / I
    };
}

// What is kept of the wave (or, for velocity, of the wave times the intensity).
namespace WaveConstraint
{
    enum : int
    {
        None = 1,               // "None"
        AbsoluteValue = 2,      // "Take absolute value"
        PositiveOnly = 3,       // "Use postive value only"
        NegativeOnly = 4        // "Use negative value only"
    };
}

// Wave helpers over a period (interval, steps) and a phase (offset, steps), at step x.
double fallingRamp (double interval, double offset, double x);
double triangleWave (double interval, double offset, double x);
double squareWave (double interval, double offset, double dutyRatio, double x);
// The wave of the given WaveFunctionType, 0 for any other type.
double evaluateWave (int functionType, double interval, double offset, double dutyRatio, double x);
// The WaveConstraint applied to v; any other value leaves v.
double applyWaveConstraint (int constraint, double v);

// The settings both transformation modifiers share, each a single atomic.
class PeriodicWaveModulator : public GenericModulator
{
public:
    static constexpr int defaultFunctionType = WaveFunctionType::Sinusoid;
    static constexpr int defaultInterval = 16;
    static constexpr int defaultOffset = 0;
    static constexpr float defaultDutyRatio = 0.5f;
    static constexpr int defaultConstraint = WaveConstraint::None;

    void setFunctionType (int type) noexcept        { functionType.store (type); }
    // Periods below 1 step are refused (false).
    bool setInterval (int steps) noexcept;
    void setOffset (int steps) noexcept             { offset.store (steps); }
    // A ratio that is not finite is refused (false).
    bool setDutyRatio (float ratio) noexcept;
    void setConstraint (int c) noexcept             { constraint.store (c); }

    int getFunctionType() const noexcept            { return functionType.load(); }
    int getInterval() const noexcept                { return interval.load(); }
    int getOffset() const noexcept                  { return offset.load(); }
    float getDutyRatio() const noexcept             { return dutyRatio.load(); }
    int getConstraint() const noexcept              { return constraint.load(); }

    // The raw wave at a step, before constraint and intensity.
    double getWaveAt (int step) const noexcept;

protected:
    PeriodicWaveModulator();

    // Reads the five shared attributes; values that cannot be used keep their default.
    void restoreWaveState (const juce::XmlElement& state);
    void writeDutyRatio (juce::XmlElement& xml) const;

private:
    std::atomic<int> functionType { defaultFunctionType };
    std::atomic<int> interval { defaultInterval };
    std::atomic<int> offset { defaultOffset };
    std::atomic<float> dutyRatio { defaultDutyRatio };
    std::atomic<int> constraint { defaultConstraint };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeriodicWaveModulator)
};

// Velocity x (1 + c(intensity x wave)), clamped to 0..1.
class LargeFluctuationVelocity final : public PeriodicWaveModulator
{
public:
    LargeFluctuationVelocity() = default;

    juce::String getTypeName() const override       { return "TransformationVelocity"; }
    juce::String getDisplayName() const override    { return "Velocity Transformation Modifier"; }
    juce::String getShortName() const override      { return "Transform"; }
    int getKind() const noexcept override           { return ModulatorKind::Velocity; }

    // Its editor, owned by the caller (modifiers/editors/).
    class LargeFluctuationVelocityEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeFluctuationVelocity)
};

// Timing offset intensity x (stepsPerBeat / 4) x c(wave) steps: at most a quarter beat, snapped
// to 1/snap step when snap > 0.
class LargeFluctuationTiming final : public PeriodicWaveModulator
{
public:
    static constexpr int noSnap = -1;

    LargeFluctuationTiming() = default;

    juce::String getTypeName() const override       { return "TransformationTiming"; }
    juce::String getDisplayName() const override    { return "Timing Transformation Modifier"; }
    juce::String getShortName() const override      { return "Transform"; }
    int getKind() const noexcept override           { return ModulatorKind::Timing; }

    // Its editor, owned by the caller (modifiers/editors/).
    class LargeFluctuationEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    // n > 0 snaps to 1/n step; anything else does not snap.
    void setSnap (int n) noexcept                   { snap.store (n); }
    int getSnap() const noexcept                    { return snap.load(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    std::atomic<int> snap { noSnap };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeFluctuationTiming)
};
