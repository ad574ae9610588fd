#pragma once

#include <cstdint>
#include <QImage>
#include <QRect>
#include <QSet>

// The screen as it is now beneath some of the app's own windows, such as a translucent overlay.
// Any thread, one call at a time.
class LivePatch {
public:
    virtual ~LivePatch() = default;

    // `area` (pixels of the display `displayID`, from its top-left corner): every window on screen
    // but the `skipped` ones over the desktop's picture. `under`, the area's earlier picture, stands
    // in only for a window whose own pixels cannot be read. Null when the desktop keeps no pixels
    // of covered windows.
    virtual QImage read(uint32_t displayID, const QRect &area, const QSet<uint32_t> &skipped, const QImage &under) = 0;
};
