#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QTimer>

class SelectionSurface;

// Keeps the loupe current while the live screen shows through a translucent overlay: a square
// patch around the pointer is read from the windows beneath the overlay and handed to the surface
// under the pointer as its live patch. One read at a time, the pause measured from the end of one
// to the start of the next, so at most four a second. Main thread only.
class LoupeRefresh : public QObject {
    Q_OBJECT
public:
    // Where the pointer is: the surface under it, the pointer in the surface's points, the display.
    struct Target {
        QPointer<SelectionSurface> surface;
        QPointF pointer;
        uint32_t displayID = 0;
    };
    // The patch's pixels (display pixels); null when there are none. `under` is the patch's earlier
    // picture, for what cannot be read now. Runs the reading off the main thread.
    using Read = std::function<QFuture<QImage>(uint32_t displayID, const QRect &pixels, const QImage &under)>;

    static constexpr std::chrono::milliseconds pause{250};
    static constexpr double maxSide = 120;

    LoupeRefresh(std::function<std::optional<Target>()> target, Read read, QObject *parent = nullptr);

    void start(std::chrono::milliseconds interval = pause);
    // Drops a read in flight: its result never reaches a surface.
    void stop();
    bool isRunning() const { return m_running; }

    // The patch in a screen's points: `maxSide` square (less on a smaller screen) centred on the
    // pointer, on whole points, kept inside the screen.
    static QRectF patchRect(QPointF pointer, QSizeF screen);
    // The patch in the display's pixels at `scale` pixels per point.
    static QRect patchPixels(const QRectF &patch, double scale);

private:
    void refresh();

    std::function<std::optional<Target>()> m_target;
    Read m_read;
    QTimer m_timer;
    bool m_running = false;
    quint64 m_generation = 0;
};
