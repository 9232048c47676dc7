#pragma once

#include "modifiers/Modulator.h"
#include "modifiers/SeededRandomTable.h"

// Moves each note by up to intensity x a sixteenth of a beat, early or late, by a seeded table
// entry picked by its step (and its note number when noteIndependent is on).
class HumanizeTiming final : public GenericModulator
{
public:
    HumanizeTiming();

    juce::String getTypeName() const override       { return "HumanizeTiming"; }
    juce::String getDisplayName() const override    { return "Timing Humanize Modifier"; }
    juce::String getShortName() const override      { return "Humanize"; }
    int getKind() const noexcept override           { return ModulatorKind::Timing; }

    // Its editor, owned by the caller (modifiers/editors/).
    class HumanizeTimingEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    // Every int is a valid seed; the table is rebuilt from it.
    void setSeed (int seed)                         { table.setSeed (seed); }
    int getSeed() const noexcept                    { return table.getSeed(); }
    const SeededRandomTable& getRandomTable() const noexcept { return table.getTable(); }

    void setNoteIndependent (bool shouldBe) noexcept { noteIndependent.store (shouldBe); }
    bool isNoteIndependent() const noexcept         { return noteIndependent.load(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    SeededRandomTableSlot table;
    std::atomic<bool> noteIndependent { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeTiming)
};

// Scales each note's velocity by a factor between 1 - intensity and 1 + intensity, from a seeded
// table entry picked by its step and note number.
class HumanizeVelocity final : public GenericModulator
{
public:
    // Reads the state element, when one is given, as restoreFromXml would.
    explicit HumanizeVelocity (const juce::XmlElement* state = nullptr);

    juce::String getTypeName() const override       { return "HumanizeVelocity"; }
    juce::String getDisplayName() const override    { return "Velocity Humanize Modifier"; }
    juce::String getShortName() const override      { return "Humanize"; }
    int getKind() const noexcept override           { return ModulatorKind::Velocity; }

    // Its editor, owned by the caller (modifiers/editors/).
    class HumanizeVelocityEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    void setSeed (int seed)                         { table.setSeed (seed); }
    int getSeed() const noexcept                    { return table.getSeed(); }
    const SeededRandomTable& getRandomTable() const noexcept { return table.getTable(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    SeededRandomTableSlot table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeVelocity)
};
