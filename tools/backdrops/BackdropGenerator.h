#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The built-in backdrop photos, painted from a fixed seed: sky gradients with noise clouds, bokeh
// discs, light streaks and glows. The same pixels for the same index and size on every run.
namespace BackdropGenerator {

QStringList names(); // resource names, in catalogue order ("01-light-sky" ...)
QImage generate(int index, QSize size);

} // namespace BackdropGenerator
