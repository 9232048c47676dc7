#include "modifiers/ArbitralDrawModulator.h"

#include "core/files/XmlText.h"
#include "modifiers/ModulatorMaths.h"

#include <cmath>

namespace
{
    // The three children in the order they are written, with the curve each holds.
    struct CurveElement
    {
        const char* tagName;
        ArbitralDrawModulator::CurveType type;
    };

    constexpr CurveElement curveElements[] = {
        { "TimingCycle",   ArbitralDrawModulator::CurveType::timing },
        { "VelocityCycle", ArbitralDrawModulator::CurveType::velocity },
        { "DurationCycle", ArbitralDrawModulator::CurveType::duration },
    };
}

//==============================================================================
bool ArbitralDrawModulator::Curve::isValid() const noexcept
{
    const int size = (int) values.size();

    if (size < 1 || size > maxCurveSize || start < 0 || start >= end || end > size)
        return false;

    for (auto v : values)
        if (! (std::isfinite (v) && std::abs (v) <= maxValueMagnitude))
            return false;

    return true;
}

double ArbitralDrawModulator::Curve::getValueForStep (int step) const noexcept
{
    return values[(size_t) (start + ModulatorMaths::positiveModulo (step, end - start))];
}

//==============================================================================
ArbitralDrawModulator::ArbitralDrawModulator()
    : GenericModulator (0.0, 1.0, 0.01, 0.0, 1, 3),
      published (std::make_unique<const CurveSet>())
{
}

ArbitralDrawModulator::~ArbitralDrawModulator() = default;

ArbitralDrawModulator::Curve ArbitralDrawModulator::getCurve (CurveType type) const
{
    // The message thread is the only writer, so it reads the published set without the lock.
    return getPublished().curves[(int) type];
}

bool ArbitralDrawModulator::setCurve (CurveType type, const Curve& curve)
{
    if (! curve.isValid())
        return false;

    auto next = std::make_unique<CurveSet> (getPublished());
    next->curves[(int) type] = curve;
    publish (std::move (next));
    return true;
}

void ArbitralDrawModulator::publish (std::unique_ptr<const CurveSet> next)
{
    {
        const ValueSpinLock::ScopedLock sl (curveLock);
        std::swap (published, next);
    }

    // The previous set is released here, outside the lock and away from the readers.
}

void ArbitralDrawModulator::updateValues()
{
    const auto& set = getPublished();

    auto meanAbsolute = [] (const Curve& curve)
    {
        double sum = 0.0;

        for (auto v : curve.values)
            sum += std::abs (v);

        return curve.values.empty() ? 0.0 : sum / (double) curve.values.size();
    };

    setValues (meanAbsolute (set.curves[(int) CurveType::velocity]),
               meanAbsolute (set.curves[(int) CurveType::timing]),
               meanAbsolute (set.curves[(int) CurveType::duration]));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ArbitralDrawModulator::writeCurve (const char* tagName, const Curve& curve)
{
    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("start", curve.start);
    element->setAttribute ("end", curve.end);
    element->setAttribute ("size", (int) curve.values.size());

    XmlText::ChildAppender steps (*element);

    for (auto v : curve.values)
        steps.create ("Step")->setAttribute ("value", v);

    steps.link();

    return element;
}

std::unique_ptr<juce::XmlElement> ArbitralDrawModulator::createXml() const
{
    auto xml = createCommonXml();
    const auto& set = getPublished();

    for (auto& e : curveElements)
        xml->addChildElement (writeCurve (e.tagName, set.curves[(int) e.type]).release());

    return xml;
}

bool ArbitralDrawModulator::readCurve (const juce::XmlElement& element, const Curve& current, Curve& result)
{
    const int size = readInt (element, "size", defaultCurveSize);

    // Checked before anything is allocated: a size from a file may be anything.
    if (size < 1 || size > maxCurveSize || element.getNumChildElements() < size)
        return false;

    result.start = readInt (element, "start", current.start);
    result.end = readInt (element, "end", current.end);
    result.values.assign ((size_t) size, 0.0);

    // The steps in one walk (looking each up by index would walk the list every time).
    int j = 0;

    for (auto* step : element.getChildIterator())
    {
        if (j == size)
            break;

        const double v = readFiniteDouble (*step, "value", 0.0);
        result.values[(size_t) j++] = std::abs (v) <= maxValueMagnitude ? v : 0.0;
    }

    return result.isValid();
}

int ArbitralDrawModulator::getNumCurveValues() const
{
    int count = 0;

    for (auto& curve : getPublished().curves)
        count += (int) curve.values.size();

    return count;
}

template <typename Element>
size_t ArbitralDrawModulator::curveValuesToRead (const Element& state)
{
    // A curve that is not taken keeps its default length.
    size_t count = 0;

    for (auto& e : curveElements)
    {
        const auto* element = state.getChildByName (e.tagName);
        const int size = element != nullptr ? XmlText::getInt (*element, "size", defaultCurveSize) : defaultCurveSize;
        count += (size_t) (size >= 1 && size <= maxCurveSize ? juce::jmax (size, defaultCurveSize) : defaultCurveSize);
    }

    return count;
}

template size_t ArbitralDrawModulator::curveValuesToRead (const juce::XmlElement&);
template size_t ArbitralDrawModulator::curveValuesToRead (const ReadTree::Element&);

void ArbitralDrawModulator::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);

    // Each curve is taken whole or not at all: a missing element, a size out of range, too few
    // steps or a loop outside the curve keep that curve as it was.
    auto next = std::make_unique<CurveSet> (getPublished());

    for (auto& e : curveElements)
    {
        if (auto* element = state.getChildByName (e.tagName))
        {
            Curve curve;

            if (readCurve (*element, next->curves[(int) e.type], curve))
                next->curves[(int) e.type] = std::move (curve);
        }
    }

    publish (std::move (next));
    updateValues();
}

//==============================================================================
void ArbitralDrawModulator::processNote (double, int step, int stepsPerBeat, int, int, float velocity,
                                         int durationTicks, double* timingOffset, float* velocityOut,
                                         int* durationOut, bool*, ModulatorMetaInfo*) noexcept
{
    double velocityValue, timingValue, durationValue;

    {
        const ValueSpinLock::ScopedLock sl (curveLock);
        const auto& set = *published;
        velocityValue = set.curves[(int) CurveType::velocity].getValueForStep (step);
        timingValue = set.curves[(int) CurveType::timing].getValueForStep (step);
        durationValue = set.curves[(int) CurveType::duration].getValueForStep (step);
    }

    // Not clamped here: later modifiers see the raw velocity, the track clamps what it plays.
    *velocityOut = ModulatorMaths::toFloatSaturating ((velocityValue + 1.0) * (double) velocity);
    *timingOffset = ((double) stepsPerBeat * 0.25) * timingValue;
    *durationOut = ModulatorMaths::truncateToInt ((durationValue + 1.0) * (double) durationTicks);
}
