#pragma once

#include "Capture/CaptureAction.h"
#include "Geometry/CanvasRatio.h"
#include "Selection/Loupe.h"
#include "Selection/SelectionResult.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QPointer>
#include <QWidget>

class BackdropView;
class CrosshairView;
class DrawingView;
class GlassLabel;
class LoupeView;
class SelectionOverlay;
class SelectionRatioBar;

// The view that fills one screen's overlay panel while the user picks what to capture. It keeps
// the screen's own selection state (drag points, hovered window, ratio, Shift), draws the frozen
// screen, the dimming mask with its cut-out, outline and size badge, the crosshair, the hint, the
// loupe and the ratio bar, and hands every pointer gesture to the overlay, which holds the logic
// across screens. Coordinates are the screen's points from its top-left corner.
class SelectionSurface : public QWidget {
    Q_OBJECT
public:
    SelectionSurface(const QSize &size, CaptureAction action, double safeTopInset, double safeBottomInset,
                     QWidget *parent = nullptr);
    ~SelectionSurface() override;

    QPointer<SelectionOverlay> overlay;
    CaptureAction action() const { return m_action; }
    double safeTopInset() const { return m_safeTopInset; }
    double safeBottomInset() const { return m_safeBottomInset; }
    SelectionRatioBar *optionsBar() const { return m_optionsBar; }
    std::function<void()> onOptionsChange;

    CanvasRatio ratio;
    bool squareHeld = false;

    std::optional<QRectF> windowRect() const { return m_windowRect; }
    void setWindowRect(std::optional<QRectF> rect);
    std::optional<SelectionHoverTarget> hoverTarget() const { return m_hoverTarget; }
    void setHoverTarget(std::optional<SelectionHoverTarget> target);
    bool showsHint() const { return m_showsHint; }
    void setShowsHint(bool shows);
    bool smallSelection() const { return m_smallSelection; }
    void setSmallSelection(bool small);

    std::optional<QPointF> dragFrom, dragTo;
    bool dragMoved() const { return m_dragMoved; }
    void setDragMoved(bool moved);

    GlassLabel *hint() const { return m_hint; }
    CrosshairView *crosshair() const { return m_crosshair; }
    LoupeView *loupe() const { return m_loupe; }
    BackdropView *backdrop() const { return m_backdrop; }

    std::optional<QPointF> pointer;
    PixelSnapshotRef snapshot() const { return m_snapshot; }
    void setSnapshot(PixelSnapshotRef snapshot);
    PixelSnapshotRef livePatch() const { return m_livePatch; }
    void setLivePatch(PixelSnapshotRef patch);
    // The frozen screen; it is also what the backdrop shows.
    QImage frozen() const { return m_frozen; }
    void setFrozen(const QImage &image);

    void reloadOptions();
    void trackPointer(std::optional<QPointF> point);
    void refreshPointer();
    void refreshHint();
    void refreshMask();

    std::optional<QRectF> dragRect() const;
    CanvasRatio dragRatio() const;
    struct ActiveArea {
        QRectF rect;
        bool isDrag = false;
        std::optional<QString> label;
    };
    std::optional<ActiveArea> activeArea() const;

    // Device pixels per point of the surface's window; 2 while it has none.
    double backingScale() const;
    // Shift as the last mouse or modifier event had it; redraws a drag in progress at once.
    void updateShift(bool held);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointF clamped(QPointF p) const;
    QPointF clampedForPointer(QPointF p) const;
    void drawMask(QPainter &p, const QRect &dirty);
    void placeOptionsBar();
    void cancel();

    CaptureAction m_action;
    double m_safeTopInset;
    double m_safeBottomInset;
    SelectionRatioBar *m_optionsBar = nullptr;
    std::optional<QRectF> m_windowRect;
    std::optional<SelectionHoverTarget> m_hoverTarget;
    bool m_showsHint = false;
    bool m_smallSelection = false;
    bool m_dragMoved = false;
    PixelSnapshotRef m_snapshot;
    PixelSnapshotRef m_livePatch;
    QImage m_frozen;
    BackdropView *m_backdrop;
    DrawingView *m_mask;
    CrosshairView *m_crosshair;
    GlassLabel *m_hint;
    LoupeView *m_loupe;
    std::optional<QRectF> m_maskArea;
};
