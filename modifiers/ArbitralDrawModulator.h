#pragma once

#include "modifiers/Modulator.h"

#include <vector>

// Three hand-drawn per-step curves, for velocity, timing and duration, each looping over its own
// range of entries. The intensity is unused; the value triple holds the mean absolute value of
// each whole curve, {velocity, timing, duration}.
//
// The curves are immutable once published: an edit builds a new set and swaps it in under a spin
// lock, so a pass on the engine thread reads one consistent set and never sees a curve resized
// under it.
class ArbitralDrawModulator final : public GenericModulator
{
public:
    static constexpr int defaultCurveSize = 16;
    static constexpr int defaultLoopEnd = 8;
    // Curves read from a file are at most this long...
    static constexpr int maxCurveSize = 4096;
    // ...and their values at most this large (the editor draws -1..1), so results stay finite.
    static constexpr double maxValueMagnitude = 1.0e6;

    enum class CurveType { velocity = 0, timing = 1, duration = 2 };

    // A curve and its loop: entries start .. end - 1.
    struct Curve
    {
        std::vector<double> values = std::vector<double> ((size_t) defaultCurveSize, 0.0);
        int start = 0;
        int end = defaultLoopEnd;

        // 1 <= size <= maxCurveSize, 0 <= start < end <= size, every value finite and within
        // maxValueMagnitude.
        bool isValid() const noexcept;

        // The entry a step reads: values[start + step mod (end - start)].
        double getValueForStep (int step) const noexcept;

        bool operator== (const Curve& other) const noexcept
        {
            return values == other.values && start == other.start && end == other.end;
        }
    };

    ArbitralDrawModulator();
    ~ArbitralDrawModulator() override;

    juce::String getTypeName() const override       { return "Cycle"; }
    juce::String getDisplayName() const override    { return "Cycle Modifier"; }
    juce::String getShortName() const override      { return "Cycle"; }
    int getKind() const noexcept override           { return ModulatorKind::Generic; }

    // Its editor, owned by the caller, and the editor's curve canvas (modifiers/editors/cycle/).
    class ArbitralDrawModulatorEditor;
    class ModComp;
    ModulatorComponent* createEditor() override;
    bool hasEditor() const noexcept override { return true; }

    // Message thread. A copy of the curve as published.
    Curve getCurve (CurveType type) const;

    // Message thread. Publishes the curve; an invalid one is refused (false) and nothing changes.
    // The value triple is not touched: call updateValues when the edit is complete.
    bool setCurve (CurveType type, const Curve& curve);

    // Stores the mean absolute value of each whole curve with setValues.
    void updateValues();

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& state) override;

    // The values of its three curves; at most what restoreFromXml would make of the element.
    int getNumCurveValues() const;
    template <typename Element>
    static size_t curveValuesToRead (const Element& state);
    // About the memory of curves of that many values, beside the modifier itself.
    static size_t curveBytes (size_t numValues) noexcept { return numValues * sizeof (double) + 3 * 48; }

    void processNote (double position, int step, int stepsPerBeat, int stepCount,
                      int noteNumber, float velocity, int durationTicks,
                      double* timingOffset, float* velocityOut, int* durationOut,
                      bool* muted, ModulatorMetaInfo* meta) noexcept override;

private:
    struct CurveSet
    {
        Curve curves[3];
    };

    const CurveSet& getPublished() const noexcept { return *published; }
    void publish (std::unique_ptr<const CurveSet> next);

    // The curve from one child element, or none when the element cannot be used as a whole.
    static bool readCurve (const juce::XmlElement& element, const Curve& current, Curve& result);
    static std::unique_ptr<juce::XmlElement> writeCurve (const char* tagName, const Curve& curve);

    ValueSpinLock curveLock;
    std::unique_ptr<const CurveSet> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArbitralDrawModulator)
};
