#pragma once

#include <QPointF>

class QScreen;

// The screen whose frame holds a global point, by the rules of ScreenGeometry::containing (the
// main screen when none does); null only when there is no screen at all.
QScreen *screenContaining(QPointF global);
