#pragma once

#include <cmath>
#include <limits>

// Small numeric helpers shared by the modifiers' per-note formulas.
namespace ModulatorMaths
{
    // A velocity worked out in double, limited to 0..1 and rounded to float. Limiting before the
    // rounding gives the same float as rounding first, and never converts an out-of-range double.
    inline float clampedVelocity (double v) noexcept
    {
        return (float) (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
    }

    // Rounds to float, saturating at the largest finite float instead of overflowing.
    inline float toFloatSaturating (double v) noexcept
    {
        constexpr double limit = (double) std::numeric_limits<float>::max();
        return (float) (v > limit ? limit : (v < -limit ? -limit : v));
    }

    // Truncates toward zero, saturating at the int range; NaN gives 0.
    inline int truncateToInt (double v) noexcept
    {
        if (! (v == v))
            return 0;

        if (v >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        if (v <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();

        return (int) v;
    }

    // Non-negative remainder of a by b (b > 0), without overflow for any int a.
    inline int positiveModulo (long long a, long long b) noexcept
    {
        const auto r = a % b;
        return (int) (r < 0 ? r + b : r);
    }
}
