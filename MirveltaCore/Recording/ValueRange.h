#pragma once

#include <cmath>

// A closed range of a style setting: the bounds of its slider and of decoding.
struct ValueRange {
    double lower;
    double upper;

    // Not-a-number gives the lower bound.
    constexpr double clamped(double v) const
    {
        if (std::isnan(v))
            return lower;
        return v < lower ? lower : (v > upper ? upper : v);
    }
    constexpr bool contains(double v) const { return v >= lower && v <= upper; }
};
