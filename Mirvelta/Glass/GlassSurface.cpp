#include "Glass/GlassSurface.h"

#include "Desktop.h"

#include <cmath>
#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QColor glassFill(bool translucent) { return QColor::fromRgbF(0.10f, 0.11f, 0.12f, translucent ? 0.74f : 1.0f); }

GlassSurface::GlassSurface(double cornerRadius, bool clear, bool interactive, std::optional<QColor> tint,
                           Blending blending, QWidget *parent)
    : QWidget(parent), m_content(new QWidget(this)), m_cornerRadius(cornerRadius)
{
    Q_UNUSED(clear);
    Q_UNUSED(interactive);
    // Blending within a window always works; behind a window only where a compositor shows it.
    m_translucent = blending == Blending::withinWindow || Desktop::system().appWindows().canBeTranslucent();
    if (tint && tint->isValid()) {
        QColor c = tint->toRgb();
        c.setAlphaF(std::min(0.28f, c.alphaF()));
        m_wash = c;
    }
    if (!parent && m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    applyCornerRadius();
}

void GlassSurface::prepareHost(QWidget *window)
{
    if (window && Desktop::system().appWindows().canBeTranslucent())
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void GlassSurface::embed(QWidget *view, QMargins insets)
{
    auto *layout = qobject_cast<QVBoxLayout *>(m_content->layout());
    if (!layout) {
        layout = new QVBoxLayout(m_content);
        layout->setSpacing(0);
    }
    layout->setContentsMargins(insets);
    view->setParent(m_content);
    layout->addWidget(view);
}

void GlassSurface::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius) // NaN never compares equal, so it always re-applies
        return;
    m_cornerRadius = radius;
    applyCornerRadius();
}

bool GlassSurface::isTranslucent() const
{
    // A surface that is not its window's whole face blends with what its window draws beneath.
    return m_translucent || !fillsWindow();
}

bool GlassSurface::fillsWindow() const
{
    const QWidget *w = window();
    return w == this || (w && mapTo(w, QPoint(0, 0)) == QPoint(0, 0) && size() == w->size());
}

void GlassSurface::applyCornerRadius()
{
    // An opaque surface that is its window's whole face cuts the window to its rounded outline;
    // a mask has no soft edges, so the outline is as sharp as the pixel grid.
    if (!isTranslucent() && !size().isEmpty()) {
        const double r = std::isfinite(m_cornerRadius) ? std::max(m_cornerRadius, 0.0) : 0.0;
        if (r > 0) {
            QBitmap mask(size());
            mask.fill(Qt::color0);
            QPainter p(&mask);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::color1);
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), r, r);
            p.end();
            window()->setMask(mask);
        } else {
            window()->clearMask();
        }
    }
    update();
}

void GlassSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyCornerRadius();
}

void GlassSurface::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A surface made on its own cut itself to its outline at the size it had then; placed in a
    // window, that cut would clip it once it grows. The window takes the outline from now on.
    if (event->type() == QEvent::ParentChange && !isWindow()) {
        clearMask();
        applyCornerRadius();
    }
}

void GlassSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::isfinite(m_cornerRadius) ? std::max(m_cornerRadius, 0.0) : 0.0;
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(body, r, r);
    p.fillPath(outline, glassFill(isTranslucent()));
    if (m_wash)
        p.fillPath(outline, *m_wash);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}
