/*
 * Lays out and paints one menu row and turns a mouse release into a copy or a pin. The caption
 * never changes after construction; setPins derives the full title from it, and placeTitle gives
 * the label a version cut to the current width. Highlight and pin state are set from outside and
 * affect only the looks, while the release decides the action itself.
 */
#include "History/HistoryMenuRow.h"

#include "Localization/Localization.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QSize rowSize(300, 76);
constexpr QRect well(16, 6, 104, 64);
} // namespace

HistoryMenuRow::HistoryMenuRow(const QImage &thumbnail, QString caption, std::function<void()> onCopy,
                               std::function<void()> onPin, QWidget *parent)
    : QWidget(parent)
    , m_thumbnail(new QLabel(this))
    , m_title(new QLabel(this))
    , m_caption(std::move(caption))
    , m_onCopy(std::move(onCopy))
    , m_onPin(std::move(onPin))
{
    setMinimumSize(rowSize);
    resize(rowSize);
    setMouseTracking(true);
    m_thumbnail->setGeometry(well);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_thumbnail->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0,0,0,13); border: 0.5px solid rgba(0,0,0,38); border-radius: 5px; }"));
    // A null thumbnail leaves the well empty. Others are fitted whole: 800 by 400 becomes 104 by
    // 52.
    if (!thumbnail.isNull())
        m_thumbnail->setPixmap(
            QPixmap::fromImage(thumbnail.scaled(well.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_titleText = m_caption;
    QFont font = m_title->font();
    font.setPixelSize(13);
    m_title->setFont(font);
    // Comes after the size and font are set, since the cut depends on both.
    placeTitle();
    setToolTip(L("点按复制，按住 Alt 点按钉在屏幕上"));
    setAccessibleName(m_caption);
}

QString HistoryMenuRow::title() const { return m_titleText; }

void HistoryMenuRow::placeTitle()
{
    // right() is the last pixel inside the well, 119, so the title starts at 132; a 300-wide row
    // leaves it 154.
    const int x = well.right() + 1 + 12;
    m_title->setGeometry(x, (height() - 18) / 2, width() - x - 14, 18);
    // Cut from the full title, not the label's text, so a wider row brings back what was hidden.
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, m_title->width()));
}

void HistoryMenuRow::resizeEvent(QResizeEvent *)
{
    placeTitle();
}

void HistoryMenuRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    m_title->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    update();
}

void HistoryMenuRow::setPins(bool pins)
{
    if (pins == m_pins)
        return;
    m_pins = pins;
    // Built from the caption each time, so repeated switching never stacks the prefix.
    m_titleText = pins ? L("钉住：%@", m_caption) : m_caption;
    placeTitle();
}

void HistoryMenuRow::paintEvent(QPaintEvent *)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(5, 1, -5, -1), 8, 8);
    painter.fillPath(path, palette().color(QPalette::Highlight));
}

void HistoryMenuRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before releasing cancels the click and leaves the menu open.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Read from the release event rather than m_pins, so the key state at that moment decides.
    const bool pin = event->modifiers().testFlag(Qt::AltModifier);
    // The whole menu closes first, this submenu and every menu above it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *menu = qobject_cast<QMenu *>(w))
            menu->close();
    }
    // Both callbacks must be set: calling an empty std::function throws.
    if (pin)
        m_onPin();
    else
        m_onCopy();
}
