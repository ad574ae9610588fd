/*
 * Draws a capsule-shaped button with a label and, where given, an icon, a star and a count.
 * sizeHint and paintEvent go through the same parts with the same constants, so a change to one
 * needs the same change in the other, or the text no longer fits. Being selected changes only
 * colours, never the size.
 */
#include "HistoryBrowser/HistoryChip.h"

#include "HistoryBrowser/HistoryPaint.h"

#include <QPainter>

namespace {

constexpr int padding = 13;
constexpr int spacing = 6;
constexpr int iconSide = 18;
constexpr int widestLabel = 140;

QFont chipFont(QFont font)
{
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

HistoryChip::HistoryChip(Content content, QWidget *parent) : QAbstractButton(parent), m_content(std::move(content))
{
    // A click on a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(chipFont(font()));
    setFixedHeight(30);
    setText(m_content.label);
    setAccessibleName(m_content.label);
    if (m_content.count)
        setToolTip(m_content.label);
}

void HistoryChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QString HistoryChip::shownLabel() const
{
    // Measuring and painting both use this shortened text, so the count lands right behind it.
    return fontMetrics().elidedText(m_content.label, Qt::ElideRight, widestLabel);
}

QSize HistoryChip::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A 50 pixel label with an icon and a 16 pixel count takes 26 + 50 + 24 + 22 = 122.
    int width = 2 * padding + metrics.horizontalAdvance(shownLabel());
    if (!m_content.icon.isNull())
        width += iconSide + spacing;
    if (m_content.star)
        width += metrics.horizontalAdvance(QStringLiteral("★")) + spacing;
    if (m_content.count)
        width += spacing + metrics.horizontalAdvance(QString::number(*m_content.count));
    return {width, 30};
}

void HistoryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    HistoryPaint::capsule(painter, rect(), m_selected ? QColor(255, 255, 255, 235) : QColor(255, 255, 255, 33),
                          m_selected ? QColor(Qt::transparent) : QColor(255, 255, 255, 41));
    const QColor ink = m_selected ? QColor(Qt::black) : QColor(255, 255, 255, 235);
    const QFontMetrics metrics = fontMetrics();
    double x = padding;
    const QRectF line(0, 0, width(), height());
    if (!m_content.icon.isNull()) {
        m_content.icon.paint(&painter, QRect(int(x), (height() - iconSide) / 2, iconSide, iconSide));
        x += iconSide + spacing;
    }
    if (m_content.star) {
        // The star keeps its own colour in both states; the label's pen is set after it.
        painter.setPen(QColor(255, 204, 0));
        painter.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("★"));
        x += metrics.horizontalAdvance(QStringLiteral("★")) + spacing;
    }
    const QString label = shownLabel();
    painter.setPen(ink);
    painter.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += metrics.horizontalAdvance(label) + spacing;
    if (m_content.count) {
        QColor faint = ink;
        // Scales the ink's own alpha, so the count stays fainter than the label in both states:
        // 235 becomes about 129, and 255 about 140.
        faint.setAlphaF(ink.alphaF() * 0.55f);
        painter.setPen(faint);
        painter.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(*m_content.count));
    }
}
