#pragma once

#include "LivePatch.h"

#include <cstdint>
#include <memory>
#include <QImage>
#include <QRect>
#include <QSet>

class X11Connection;
class X11Pixels;

// The screen as it is now beneath the app's own windows. A compositing manager keeps every
// top-level window's pixels apart from the screen (Composite named pixmaps), so the windows under
// a translucent overlay can be read without the overlay in them. Any thread, one call at a time.
class X11LivePatch : public LivePatch {
public:
    X11LivePatch();
    ~X11LivePatch() override;
    X11LivePatch(const X11LivePatch &) = delete;
    X11LivePatch &operator=(const X11LivePatch &) = delete;

    // `area` (pixels of the display `displayID`, from its top-left corner): every window on screen
    // but the `skipped` ones drawn from the back to the front over the desktop's picture, or over
    // a neutral grey where the desktop publishes none. `under`, the area's earlier picture, stands
    // in only for a window whose own pixels cannot be read. Null without a compositing manager.
    QImage read(uint32_t displayID, const QRect &area, const QSet<uint32_t> &skipped, const QImage &under) override;

private:
    // The root's background picture over `root` (root pixels), as a compositor paints it where no
    // window is; null when no program published one.
    QImage desktop(X11Connection &x, const QRect &root);

    std::shared_ptr<X11Pixels> m_pixels;
};
