#pragma once

#include <QImage>

// The synthetic screenshot that the beautify preview dresses: 1320 × 860 pixels of a light window
// with a sidebar, a heading, text lines and three cards. The same pixels on every call.
namespace SampleShot {

QImage make(); // null only when no bitmap can be made

} // namespace SampleShot
