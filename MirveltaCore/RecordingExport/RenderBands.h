#pragma once

#include <functional>

// Splits a frame's rows into bands and runs them on the renderer's own fixed pool, so a frame's
// cost does not land on one core and the app's global pool stays free.
namespace RenderBands {

// Calls `rows(first, end)` once per band; returns when all are done. Never call it from a band.
void run(int height, const std::function<void(int, int)> &rows);

} // namespace RenderBands
