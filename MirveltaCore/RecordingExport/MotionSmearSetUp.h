#pragma once

#include "RecordingExport/MotionSmearParts.h"

#include <cstdint>

#if defined(__SSE2__)
namespace MotionSmear {

// Eight neighbouring pixels' set-up, the one-pixel set-up's integers lane by lane: where a lane's
// taps lie, which of them can go to the eight-lane taps as they are, and which a halved pass skips.
struct EightSetUp {
    Eight eight; // the lanes' taps, meaningful where `ready`
    unsigned ready = 0; // bit per lane: every tap inside the sharp frame, nothing else to read
    unsigned skipped = 0; // bit per lane: a halved pass leaves it out
    unsigned coarse = 0; // bit per lane: read from the halved smears, into `pixels`
    alignas(32) uint32_t pixels[8] = {};
};

struct RowStep {
    int64_t ax, ay, dx, dy; // at the row's current pixel, 32.32
    int64_t stepAx, stepAy, stepDx, stepDy; // from one pixel to the next
};

#define MOTION_SMEAR_SETUP_LANES __attribute__((target("avx2,avx512f,avx512vl,avx512dq")))
// Pixels x to x + 7 of row y, from `r` at pixel x. `across` and `down` are the halved smears when
// the pass reads them, `half` the halved pass itself when this is one. Only where the processor has
// AVX-512 F, VL and DQ.
MOTION_SMEAR_SETUP_LANES void setUpEight(const FixedSampler &s, const FixedSampler *across, const FixedSampler *down,
                                         int y, const Divisors &divisors, const HalfPass *half, int64_t coarseSquared,
                                         const RowStep &r, int x, EightSetUp &out);

} // namespace MotionSmear
#endif
