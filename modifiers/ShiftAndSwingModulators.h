#pragma once

#include "modifiers/Modulator.h"

// Moves every note by intensity x a quarter beat (intensity x stepsPerBeat / 4 steps).
class ShiftModulator final : public GenericModulator
{
public:
    // Reads the state element, when one is given, as restoreFromXml would.
    explicit ShiftModulator (const juce::XmlElement* state = nullptr);

    juce::String getTypeName() const override       { return "ShiftModulator"; }
    juce::String getDisplayName() const override    { return "Shift Modifier"; }
    juce::String getShortName() const override      { return "Shift"; }
    int getKind() const noexcept override           { return ModulatorKind::Timing; }

    // Its editor, owned by the caller (modifiers/editors/).
    class ShiftModulatorEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShiftModulator)
};

// Delays the steps that are odd multiples of the interval by interval x intensity / 3 steps;
// optionally again at every halved interval while the interval is even.
class SwingModulator final : public GenericModulator
{
public:
    static constexpr int defaultInterval = 2;

    SwingModulator();

    juce::String getTypeName() const override       { return "SwingModulator"; }
    juce::String getDisplayName() const override    { return "Swing Modifier"; }
    juce::String getShortName() const override      { return "Swing"; }
    int getKind() const noexcept override           { return ModulatorKind::Timing; }

    // Its editor, owned by the caller (modifiers/editors/).
    class SwingModulatorEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    // Periods below 1 step are refused (false).
    bool setInterval (int steps) noexcept;
    int getInterval() const noexcept                        { return interval.load(); }
    void setApplyToLowerIntervals (bool shouldApply) noexcept { applyToLowerIntervals.store (shouldApply); }
    bool getApplyToLowerIntervals() const noexcept          { return applyToLowerIntervals.load(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    std::atomic<int> interval { defaultInterval };
    std::atomic<bool> applyToLowerIntervals { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingModulator)
};
