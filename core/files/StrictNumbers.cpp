#include "core/files/StrictNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace StrictNumbers
{
namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

char lower (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

// Skips blanks and a sign; true when the sign was a minus.
bool readSign (const char*& p, const char* end) noexcept
{
    while (p != end && isBlank (*p))
        ++p;

    const bool negative = p != end && *p == '-';

    if (p != end && (*p == '-' || *p == '+'))
        ++p;

    return negative;
}

bool startsWithWord (const char* p, const char* end, const char* word) noexcept
{
    for (; *word != 0; ++word, ++p)
        if (p == end || lower (*p) != *word)
            return false;

    return true;
}
}

std::optional<int> parseInt (const char* text, size_t length) noexcept
{
    const char* p = text;
    const char* const end = text + length;
    const bool negative = readSign (p, end);

    // The magnitude is held just past the int range, so it never overflows.
    constexpr int64_t limit = (int64_t) std::numeric_limits<int>::max() + 1;
    int64_t magnitude = 0;

    for (; p != end && isDigit (*p); ++p)
        if ((magnitude = magnitude * 10 + (*p - '0')) > limit)
            return std::nullopt;

    const auto value = negative ? -magnitude : magnitude;

    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) value;
}

double parseDouble (const char* text, size_t length) noexcept
{
    const char* p = text;
    const char* const end = text + length;
    const bool negative = readSign (p, end);
    const double sign = negative ? -1.0 : 1.0;

    if (startsWithWord (p, end, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (startsWithWord (p, end, "inf"))
        return sign * std::numeric_limits<double>::infinity();

    // The extent of the number: digits, a point, digits, then an exponent only when it has
    // digits of its own ("1e" is 1). On the way, where the first significant digit stands,
    // as a power of ten (held in a range that cannot overflow), tells a value too large for a
    // double from one too small.
    const char* const start = p;
    bool anyDigit = false, anySignificant = false;
    int64_t magnitude = 0;
    constexpr int64_t magnitudeLimit = 1000000000;

    for (; p != end && isDigit (*p); ++p)
    {
        anyDigit = true;
        anySignificant = anySignificant || *p != '0';
        if (anySignificant && magnitude < magnitudeLimit)
            ++magnitude;
    }

    if (p != end && *p == '.')
    {
        for (++p; p != end && isDigit (*p); ++p)
        {
            anyDigit = true;
            if (! anySignificant && *p == '0' && magnitude > -magnitudeLimit)
                --magnitude;
            anySignificant = anySignificant || *p != '0';
        }
    }

    if (! anyDigit)
        return 0.0;

    if (p != end && lower (*p) == 'e')
    {
        const char* q = p + 1;
        const bool exponentNegative = q != end && *q == '-';

        if (q != end && (*q == '-' || *q == '+'))
            ++q;

        if (q != end && isDigit (*q))
        {
            int64_t exponent = 0;

            for (p = q; p != end && isDigit (*p); ++p)
                exponent = std::min (magnitudeLimit, exponent * 10 + (*p - '0'));

            magnitude += exponentNegative ? -exponent : exponent;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (start, p, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
        return magnitude > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;

    if (result.ec != std::errc())
        return 0.0;

    return sign * value;
}
}
