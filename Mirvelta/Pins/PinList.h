#pragma once

#include "Capture/CaptureAction.h"
#include "Capture/Delivery.h"
#include "Pins/PinArrangement.h"
#include "Pins/PinEnvironment.h"
#include "Shortcuts/EditorCommand.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>

class PinWindow;
class QScreen;

// The app's open pins, in the order they were made, and the answers to their requests through the
// app's shared output routines. The only owner of a pin. Main thread only.
class PinList : public QObject {
    Q_OBJECT

public:
    struct Host {
        // Clipboard or save folder by the action; none when the folder choice was cancelled.
        std::function<QFuture<std::optional<Delivered>>(const QImage &, double scale, CaptureAction)> deliver;
        std::function<QFuture<bool>(const QImage &, double scale)> saveAs;
        // Save As shows a dialog, which waits for the capture state and the folder chooser.
        std::function<bool()> canSaveAs;
        std::function<void(const QString &text, const QString &symbol)> toast;
        std::function<void(const std::exception &)> showError;
        // The editor's single keys at the start of each edit.
        std::function<EditorKeyMap()> editorKeys;
        PinEnvironment environment;
    };

    explicit PinList(Host host, QObject *parent = nullptr);
    ~PinList() override;

    // Shows `image` floating in `frame` (global points) at `scale` pixels per point; `actualSize` is
    // its size at zoom 1 when that differs from the frame's.
    PinWindow &pin(const QImage &image, const QRectF &frame, double scale,
                   std::optional<QSizeF> actualSize = std::nullopt);
    void clearAll();

    qsizetype count() const { return m_pins.size(); }
    QList<PinWindow *> pins() const;
    QList<QRectF> frames() const;

    // The pins on the screen that holds `pin`'s centre, in list order; the main screen's for a pin
    // on none.
    QList<PinWindow *> onScreenOf(const PinWindow &pin) const;

    // Lines up the pins of `screen` (of every screen when none) in rows or columns, starting where
    // their top-left corner was; screens with fewer than two pins are left alone.
    void arrange(PinArrangement axis, QScreen *screen = nullptr);

signals:
    // After every pin added or closed.
    void countChanged();

private:
    void install(PinWindow &pin);
    void removed(PinWindow &pin);

    Host m_host;
    QList<std::shared_ptr<PinWindow>> m_pins;
};
