#include "Settings/ShrinkingLabel.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>

ShrinkingLabel::ShrinkingLabel(const QString &text, const QFont &font, double minimumScale, QWidget *parent)
    : QLabel(parent), m_text(text), m_font(font), m_minimumScale(minimumScale)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QLabel::setText(text);
}

QSize ShrinkingLabel::sizeHint() const
{
    const QFontMetricsF m(m_font);
    return {int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height()))};
}

// The full size's height, so the row does not jump as the text shrinks.
QSize ShrinkingLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ShrinkingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ShrinkingLabel::fit()
{
    const double room = std::max(0, contentsRect().width());
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    QFont shown = m_font;
    if (natural > room) {
        const double scale = std::max(m_minimumScale, room / natural);
        if (m_font.pixelSize() > 0) {
            // Whole pixels: small enough to fit, never below the smallest size allowed.
            const int smallest = int(std::ceil(m_font.pixelSize() * m_minimumScale - 1e-9));
            shown.setPixelSize(std::max(smallest, int(std::floor(m_font.pixelSize() * scale))));
        } else {
            shown.setPointSizeF(m_font.pointSizeF() * scale);
        }
    }
    setFont(shown);
    const QString cut = QFontMetricsF(shown).elidedText(m_text, Qt::ElideRight, room);
    QLabel::setText(cut);
    // Cut words stay readable on hover.
    setToolTip(cut == m_text ? QString() : m_text);
}
