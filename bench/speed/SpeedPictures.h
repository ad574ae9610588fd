#pragma once

#include <QImage>
#include <QString>

// Deterministic desktop screenshots for the speed benchmarks, drawn the same on every run:
// "realistic" is an ordinary working desktop (soft wallpaper, terminal, browser page, file
// manager, clock); "busy" puts the same kind of windows over a full-screen photo-like wallpaper.
namespace SpeedPictures {

QImage desktop(const QString &scene, int width, int height);

} // namespace SpeedPictures
