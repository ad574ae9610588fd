#pragma once

#include "Capture/CaptureAction.h"
#include "Geometry/CanvasRatio.h"

#include <functional>
#include <QWidget>

class GlassSurface;
class QButtonGroup;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The glass bar with the caption "框选比例" and one segment per canvas ratio, which the selection
// overlay shows at the bottom of each screen for the actions that offer a ratio. A pick is stored
// at once as the action's selection ratio; the host is told through onChange.
class SelectionRatioBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectionRatioBar(CaptureAction action, QWidget *parent = nullptr);

    std::function<void()> onChange;

    // Selects the segment of the action's stored ratio (the first when it is not listed).
    void reload();
    CanvasRatio selectedRatio() const;
    // The glass surface's fitting size, rounded up, at least 44 high.
    QSize preferredSize() const;
    // `point` in the parent's coordinates: over the segments (grown by 4 points) of a shown bar.
    bool takesPointer(QPointF point) const;
    // The decimal position of a ratio in CanvasRatio::allCases(), "0" when it is not listed.
    static QString key(CanvasRatio ratio);

    // The bar's fade (1 shown, 0 faded out).
    double alpha() const;
    void setAlpha(double alpha);
    void animateAlpha(double to); // over 0.15 s

    // The segments, for the host's tests.
    QWidget *segments() const { return m_segments; }
    void pick(int index); // as a click on segment `index` would

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ratioChanged();

    CaptureAction m_action;
    GlassSurface *m_surface;
    QWidget *m_segments;
    QButtonGroup *m_group;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_fadeAnimation;
};
