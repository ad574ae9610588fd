/*
 * Draws one line of text, shortened to the widget's current width each time it is painted or asked
 * for.
 */
#include "Glass/ElidedText.h"

#include "Common/ShotStyle.h"

#include <cmath>
#include <QFontMetricsF>
#include <QPainter>

ElidedText::ElidedText(QWidget *parent) : QWidget(parent)
{
    setFont(ShotStyle::font(12.5, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QString ElidedText::shownText() const { return QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width()); }

QSize ElidedText::sizeHint() const
{
    const QFontMetricsF m(font());
    // Rounded up, because a width of 80 for text that needs 80.3 would already cut it.
    return QSize(int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height())));
}

// A minimum width of zero lets a layout squeeze the text; its height is never given up.
QSize ElidedText::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
