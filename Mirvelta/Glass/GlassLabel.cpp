/*
 * Builds the pill as a glass surface holding one row, an icon and an eliding text, and works out
 * its size from the two. setText and setSymbol change only the content. fit reads the text's size
 * hint and the icon's state, so it has to run again after either of them for the frame and the
 * rounded ends to match.
 */
#include "Glass/GlassLabel.h"

#include "Glass/ElidedText.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassSurface.h"

#include <cmath>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int iconSize = 15; // a symbol at 12.5 points, semibold
} // namespace

GlassLabel::GlassLabel(QWidget *parent)
    : QWidget(parent)
    , m_surface(new GlassSurface(16, false, false, std::nullopt, GlassSurface::Blending::withinWindow, this))
    , m_icon(new QLabel)
    , m_label(new ElidedText(nullptr))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->hide();
    auto *row = new QWidget;
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    stack->addWidget(m_icon, 0, Qt::AlignVCenter);
    stack->addWidget(m_label, 1, Qt::AlignVCenter);
    m_surface->embed(row, QMargins(14, 7, 14, 7));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    setAccessibleName(QString());
}

QString GlassLabel::text() const { return m_label->text(); }

void GlassLabel::setText(const QString &text)
{
    m_label->setText(text);
    setAccessibleName(text);
}

void GlassLabel::setSymbol(const std::optional<QString> &name)
{
    m_symbol = name;
    if (name && Symbols::isKnown(*name)) {
        const qreal dpr = devicePixelRatioF();
        m_icon->setPixmap(QPixmap::fromImage(Symbols::image(*name, iconSize, ShotStyle::mint(), dpr)));
        m_icon->show();
    } else {
        m_icon->setPixmap(QPixmap());
        m_icon->hide();
    }
}

// Asks for the icon's own hide flag, so the answer is also right while the pill is not on screen,
// when isVisible would say no.
bool GlassLabel::showsIcon() const { return !m_icon->isHidden(); }

QSize GlassLabel::fit(int maxWidth)
{
    const QSize text = m_label->sizeHint();
    const bool icon = showsIcon();
    // Repeats the constructor's numbers and must change with them: with an icon 15 + 7 gap + 28
    // for both side insets = 50, without one 28.
    const int extra = icon ? iconSize + 7 + 28 : 28;
    const int height = std::max(text.height(), icon ? iconSize : 0) + 14;
    m_surface->setCornerRadius(height * 0.5);
    return QSize(std::min(maxWidth, text.width() + extra), height);
}
