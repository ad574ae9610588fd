/*
 * Wraps a ToolTip in a window of its own that lets all input through; fill() sets the content and
 * returns the width needed, rounded up to whole points.
 */
#include "Pins/PinHint.h"

#include "Editor/ToolTip.h"
#include "Pins/PinChrome.h"

#include <cmath>
#include <QBitmap>
#include <QPainter>
#include <QVBoxLayout>

PinHint::PinHint() : PinSidePanel(QStringLiteral("pinHint")), m_tip(new ToolTip(this))
{
    setWindowFlag(Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tip);
}

double PinHint::fill(const ToolbarHint &hint)
{
    m_tip->showHint(hint);
    return std::ceil(m_tip->sizeHint().width());
}

void PinHint::resizeEvent(QResizeEvent *event)
{
    PinSidePanel::resizeEvent(event);
    // Without a compositor the corners cannot be transparent, so the window is cut to a rounded
    // shape at each new size.
    if (compositing() || size().isEmpty())
        return;
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(rect()), PinChrome::hintHeight / 2, PinChrome::hintHeight / 2);
    p.end();
    setMask(mask);
}
