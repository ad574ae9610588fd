/*
 * Sizes a chip to its label and paints it as a pill, with the fill and text colour following the
 * chosen state.
 */
#include "Editor/StyleChip.h"

#include "Common/ShotStyle.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QFontMetricsF>
#include <QPainter>

namespace {

const QFont &chipFont()
{
    static const QFont font = ShotStyle::font(12, QFont::Medium);
    return font;
}

} // namespace

StyleChip::StyleChip(const QString &label, QWidget *parent) : ChoiceButton(parent), m_label(label)
{
    // Rounded up so the text is never short of room: 31.2 becomes 32, plus 9 on each side makes
    // 50.
    setFixedSize(int(std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(label))) + 18, 26);
}

void StyleChip::setChosen(bool on)
{
    setAccessibleDescription(on ? L("已选") : QString());
    ChoiceButton::setChosen(on);
}

void StyleChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a body 24 high in the 26 high chip, so the radius is 12.
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(plate());
    p.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    p.setFont(chipFont());
    p.setPen(isChosen() ? ShotStyle::mint() : QColor::fromRgbF(1, 1, 1, 0.85f));
    p.drawText(QRectF(rect()), Qt::AlignCenter, m_label);
}
