#include "Editor/ToolbarParts.h"

#include "Glass/GlassSurface.h"

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
        p.drawRoundedRect(QRectF(rect()), 0.5, 0.5);
    }
};

} // namespace

namespace ToolbarParts {

QWidget *separator(QWidget *parent)
{
    auto *divider = new Divider(parent);
    divider->setFixedSize(1, 18);
    return divider;
}

void glassCapsule(QWidget *container, QWidget *content, QMargins padding, int height)
{
    auto *surface =
        new GlassSurface(height / 2.0, false, true, std::nullopt, GlassSurface::Blending::withinWindow, container);
    surface->embed(content, padding);
    surface->setFixedHeight(height);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
}

void fitToShownControls(QWidget *bar)
{
    // Nested layouts keep their children's last sizes until their posted layout pass: sized before
    // it, the bar would keep the width of the controls it showed before.
    for (QWidget *w : bar->findChildren<QWidget *>()) {
        if (QLayout *layout = w->layout())
            layout->invalidate();
        w->updateGeometry();
    }
    if (QLayout *layout = bar->layout())
        layout->invalidate();
    bar->adjustSize();
}

} // namespace ToolbarParts
