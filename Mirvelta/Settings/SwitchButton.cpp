/*
 * Paints a checkable switch from its checked, enabled and focus states; QAbstractButton does the
 * toggling.
 */
#include "Settings/SwitchButton.h"

#include "Common/ShotStyle.h"

#include <QPainter>

SwitchButton::SwitchButton(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize SwitchButton::sizeHint() const { return {32, 18}; }

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // The half-point inset keeps the 1.5-wide focus outline mostly inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? ShotStyle::mint() : palette().color(QPalette::Mid));
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At 32 by 18 the track is 31 by 17 and the knob 13 across, so its left edge is at 2.5 when
    // off and 16.5 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawRoundedRect(track, r, r);
    }
}
