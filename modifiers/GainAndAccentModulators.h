#pragma once

#include "modifiers/Modulator.h"

// Scales every note's velocity by (1 + intensity), clamped to 0..1.
class GainVelocity final : public GenericModulator
{
public:
    // Reads the state element, when one is given, as restoreFromXml would.
    explicit GainVelocity (const juce::XmlElement* state = nullptr);

    juce::String getTypeName() const override       { return "GainVelocity"; }
    juce::String getDisplayName() const override    { return "Gain Modifier"; }
    juce::String getShortName() const override      { return "Gain"; }
    int getKind() const noexcept override           { return ModulatorKind::Velocity; }

    // Its editor, owned by the caller (modifiers/editors/).
    class GainVelocityEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainVelocity)
};

// Two periodic accent patterns over the step grid, A (interval, offset) and B (interval2,
// offset2): accented steps get (1 + intensity) x velocity, the others (1 - intensity) x velocity,
// and the two results are blended with abMix as the weight of A.
class AccentModulator final : public GenericModulator
{
public:
    static constexpr int defaultInterval = 4;
    static constexpr int defaultOffset = 0;
    static constexpr int defaultInterval2 = 3;
    static constexpr int defaultOffset2 = 0;
    static constexpr double defaultAbMix = 1.0;

    AccentModulator();

    juce::String getTypeName() const override       { return "AccentModulator"; }
    juce::String getDisplayName() const override    { return "Accent Modifier"; }
    juce::String getShortName() const override      { return "Accent"; }
    int getKind() const noexcept override           { return ModulatorKind::Velocity; }

    // Its editor, owned by the caller (modifiers/editors/).
    class AccentVelocityEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    // Periods below 1 step are refused (false).
    bool setInterval (int steps) noexcept;
    bool setInterval2 (int steps) noexcept;
    void setOffset (int steps) noexcept             { offset.store (steps); }
    void setOffset2 (int steps) noexcept            { offset2.store (steps); }
    // A mix that is not finite is refused (false).
    bool setAbMix (double weightOfA) noexcept;

    int getInterval() const noexcept                { return interval.load(); }
    int getOffset() const noexcept                  { return offset.load(); }
    int getInterval2() const noexcept               { return interval2.load(); }
    int getOffset2() const noexcept                 { return offset2.load(); }
    double getAbMix() const noexcept                { return abMix.load(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

    // Whether the step is accented by a pattern of that period and phase.
    static bool isAccented (int step, int interval, int offset, int stepsPerBeat) noexcept;

private:
    std::atomic<int> interval { defaultInterval };
    std::atomic<int> offset { defaultOffset };
    std::atomic<int> interval2 { defaultInterval2 };
    std::atomic<int> offset2 { defaultOffset2 };
    std::atomic<double> abMix { defaultAbMix };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccentModulator)
};
