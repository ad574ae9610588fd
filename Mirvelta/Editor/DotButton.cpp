/*
 * Paints a round button in two layers: the plate from ChoiceButton, then either a dot of the given
 * diameter or a colour swatch, depending on what the variant holds.
 */
#include "Editor/DotButton.h"

#include "Common/ShotStyle.h"

#include <QPainter>

DotButton::DotButton(Content content, const QString &label, QWidget *parent)
    : ChoiceButton(parent), m_content(std::move(content))
{
    setFixedSize(26, 26);
    setAccessibleName(label);
    setToolTip(label);
}

void DotButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPointF centre = bounds.center();
    p.setPen(Qt::NoPen);
    p.setBrush(plate());
    p.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    if (const auto *size = std::get_if<Size>(&m_content)) {
        p.setBrush(isChosen() ? ShotStyle::mint() : QColor::fromRgbF(1, 1, 1, 0.85f));
        p.drawEllipse(centre, size->diameter / 2, size->diameter / 2);
        return;
    }
    // A swatch must keep its own colour, so being chosen shows as a larger radius and a stronger
    // ring, where a size dot turns mint.
    const double r = isChosen() ? 8 : 7;
    p.setBrush(std::get<QColor>(m_content));
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, isChosen() ? 0.9f : 0.3f), isChosen() ? 1.5 : 1));
    p.drawEllipse(centre, r, r);
}
