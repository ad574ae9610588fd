#pragma once

#include <cstdint>

// The colour (0xRRGGBB) at (x, y) of a helper window's pattern: every pixel differs from its
// neighbours, so a shifted or scaled capture cannot pass for the original.
inline uint32_t patternPixel(int x, int y, int seed)
{
    const uint32_t r = uint32_t(x * 7 + seed * 31) & 0xFF;
    const uint32_t g = uint32_t(y * 13 + seed * 17) & 0xFF;
    const uint32_t b = uint32_t((x ^ y) + seed * 5) & 0xFF;
    return (r << 16) | (g << 8) | b;
}
