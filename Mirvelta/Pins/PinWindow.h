#pragma once

#include "Pins/PinArrangement.h"
#include "Pins/PinZoom.h"

#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRectF>

class PinView;

// One pin: a captured image kept floating above other windows until the user closes it. Owns its
// panel, keeps the zoom, and hands copy, save and Save As back to whoever created it. Pins are never
// persisted. Main thread only.
class PinWindow : public QObject {
    Q_OBJECT

public:
    // `frame`: where the pin shows, in global points. `scale`: pixels per point, from the image and
    // the frame when none. `actualSize`: the size at zoom 1, the frame's size when none.
    PinWindow(QImage image, const QRectF &frame, std::optional<double> scale = std::nullopt,
              std::optional<QSizeF> actualSize = std::nullopt, QObject *parent = nullptr);
    ~PinWindow() override;

    void show();
    // Takes the pin off the screen and tells onClose, once.
    void close();
    bool isClosed() const { return m_closed; }

    // Output requests, each with the pin's current image.
    void copy();
    void save();
    void saveAs();
    // A save was asked for and has neither happened nor been given up; the list clears it.
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving) { m_isSaving = saving; }

    const QImage &image() const { return m_image; }
    double scale() const { return m_scale; }
    // Where the pin is, in global points.
    QRectF frame() const;
    QSizeF baseSize() const { return m_baseSize; }
    double zoom() const { return m_zoom; }
    double startZoom() const { return m_startZoom; }
    PinZoom::Range zoomRange() const { return PinZoom::zoomRange(m_baseSize, m_startZoom); }

    // The one way the zoom and the panel's size change; `unit` (from the top-left) stays put, or
    // lands on `at`.
    void setZoom(double zoom, QPointF unit, std::optional<QPointF> at = std::nullopt);
    // A wheel step in natural-log units; the top-left corner stays.
    void zoomBy(double step);
    void resetZoom();
    // A corner drag: the opposite corner stays where it was while the pointer pulls.
    void beginResize(QPoint corner);
    void resizeToward(QPointF globalPointer);
    void endResize();
    bool isResizing() const { return m_resizeAnchor.has_value(); }

    // The bar that shows the arrange buttons comes with the pin chrome; until then nothing to redo.
    void refreshBar() {}
    bool canArrangeNow() const { return canArrange && canArrange(*this); }

    PinView *view() const { return m_view.get(); }

    std::function<void(PinWindow &)> onClose;
    std::function<void(const QImage &)> onCopy;
    std::function<void(const QImage &)> onSave;
    std::function<void(const QImage &)> onSaveAs;
    std::function<void(PinWindow &, PinArrangement)> onArrange;
    std::function<bool(const PinWindow &)> canArrange;

private:
    QImage m_image;
    double m_scale;
    QSizeF m_baseSize;
    double m_zoom;
    double m_startZoom;
    struct Anchor {
        QPointF point;
        QPointF unit;
    };
    std::optional<Anchor> m_resizeAnchor;
    bool m_closed = false;
    bool m_isSaving = false;
    std::unique_ptr<PinView> m_view;
};
