#pragma once

#include "Recording/CursorRecorder.h"
#include "Recording/PointerTrack.h"
#include "X11OwnWindows.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <QRect>
#include <thread>

class X11Connection;

// Follows the pointer during a recording on a thread of its own: position from QueryPointer at
// 250 Hz, button presses (clicks) and releases (for the cursor looks) from XInput 2 raw events,
// or from the polled button state where the server has no XInput 2.2, the keyboard
// state for typing, and the cursor's picture from XFIXES 30 times a second (its serial spares
// reading a picture that did not change). Presses on this process's own windows are not clicks.
// Positions are root pixels, normalised to `area`.
class X11PointerWatcher {
public:
    X11PointerWatcher(std::shared_ptr<X11Connection> x, QRect area, double pixelsPerPoint);
    ~X11PointerWatcher();

    void start();
    void stop();

    // Read after stop.
    const PointerTrack &track() const { return m_track; }
    const CursorRecording &looks() const { return m_looks.recording(); }

    // A cursor picture from XFIXES (premultiplied ARGB, `hot` in its pixels) drawn as a shape.
    static std::optional<CursorShape> shape(const QImage &picture, QPoint hot);

private:
    void run();
    void pollKeys(double now);
    std::optional<CursorAppearance> appearance();

    std::shared_ptr<X11Connection> m_x;
    X11OwnWindows m_own;
    double m_pixelsPerPoint;
    PointerTrack m_track;
    CursorRecorder m_looks;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    // Poll state, on the watcher's thread.
    uint16_t m_buttons = 0;
    uint32_t m_ownPresses = 0; // buttons pressed on our own windows, by their bit
    QPoint m_position{-1, -1};
    double m_lastPointer = -1e9;
    double m_lastKey = -1e9;
    double m_lookTime = -1e9;
    bool m_navigationDown = false;
    uint8_t m_keys[32] = {};
    uint8_t m_navigationKeys[32] = {};
    uint32_t m_cursorSerial = 0;
    uint64_t m_cursorKey = 0;
    bool m_hasCursor = false;
    QImage m_cursorPicture;
    QPoint m_cursorHot;
};
