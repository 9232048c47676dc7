#pragma once

#include "modifiers/Modulator.h"
#include "modifiers/SeededRandomTable.h"

// Drops each note with probability = intensity, decided by a seeded table so that the same notes
// drop on every rebuild. A dropped note is muted, or kept at velocity 0 with keepZeroVelocity.
class ProbabilityGate final : public GenericModulator
{
public:
    ProbabilityGate();

    juce::String getTypeName() const override       { return "Gate"; }
    juce::String getDisplayName() const override    { return "Gate Modifier"; }
    juce::String getShortName() const override      { return "Gate"; }
    int getKind() const noexcept override           { return ModulatorKind::Generic; }

    // Its editor, owned by the caller (modifiers/editors/).
    class ProbabilityGateEditor;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    void setSeed (int seed)                         { table.setSeed (seed); }
    int getSeed() const noexcept                    { return table.getSeed(); }
    const SeededRandomTable& getRandomTable() const noexcept { return table.getTable(); }

    void setNoteIndependent (bool shouldBe) noexcept { noteIndependent.store (shouldBe); }
    bool isNoteIndependent() const noexcept         { return noteIndependent.load(); }

    // Saved as "keepzero", written only when set; a missing attribute reads as off.
    void setKeepZeroVelocity (bool shouldKeep) noexcept { keepZeroVelocity.store (shouldKeep); }
    bool getKeepZeroVelocity() const noexcept       { return keepZeroVelocity.load(); }

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    SeededRandomTableSlot table;
    std::atomic<bool> noteIndependent { false };
    std::atomic<bool> keepZeroVelocity { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbabilityGate)
};
