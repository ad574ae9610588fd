#pragma once

#include <QImage>
#include <QString>
#include <vector>

// Deterministic desktop screenshots for the speed benchmarks, drawn the same on every run:
// "realistic" is an ordinary working desktop (soft wallpaper, terminal, browser page, file
// manager, clock); "busy" puts the same kind of windows over a full-screen photo-like wallpaper.
namespace SpeedPictures {

QImage desktop(const QString &scene, int width, int height);

// The program's arguments with "-platform offscreen" put first, so that a QGuiApplication made
// from them draws offscreen whatever DISPLAY says (programs started later still use DISPLAY).
std::vector<char *> offscreenArguments(int argc, char **argv);

} // namespace SpeedPictures
