/*
 * Lays out the model's cells in one long row, scrolls it so that the selected cell is centred, and
 * paints the part in view. relayout() fills m_lefts and m_widths in content coordinates, and
 * m_offset turns them into widget coordinates in cellAt(), which painting and hit testing share.
 * Whenever cells, selection or width change, relayout() has to run before centreSelection(), which
 * reads those lists. A click changes only the model's selection; the resulting signal moves the
 * strip.
 */
#include "HistoryBrowser/HistoryStrip.h"

#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "HistoryBrowser/HistoryThumbnailLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Spacing separates neighbouring cells and dayGap is added before a new day. Cells stand on a
// common base line bottomPadding above the widget's lower edge, with the selected one raised by
// lift.
constexpr double spacing = 12;
constexpr double dayGap = 10;
constexpr double bottomPadding = 4;
constexpr double lift = 6;
const QColor mint = QColor::fromRgbF(0.36f, 0.79f, 0.65f);

} // namespace

// A 1920 x 1080 capture has ratio 1.78, so its cell is about 107 wide, or 156 when selected. A
// tall 1000 x 5000 one has ratio 0.2, is held at 0.6 and gets 36 x 60. A height of zero counts as
// one pixel, which avoids dividing by zero.
QSizeF HistoryStrip::cellSize(const HistoryEntry &entry, bool selected)
{
    const double h = selected ? 88 : 60;
    const double ratio = double(entry.pixelWidth) / std::max<double>(double(entry.pixelHeight), 1);
    return {h * std::clamp(ratio, 0.6, 2.2), h};
}

HistoryStrip::HistoryStrip(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent)
    : QWidget(parent)
    , m_keep(std::move(model))
    , m_model(*m_keep)
    , m_thumbnails(new HistoryThumbnailLoader(m_model.store(), this))
    , m_scroll(new QVariantAnimation(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll->setDuration(400);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        update();
    });
    connect(m_thumbnails, &HistoryThumbnailLoader::loaded, this, qOverload<>(&QWidget::update));
    HistoryItemView::installAccessibility();
    connect(&m_model, &HistoryBrowserModel::shownChanged, this, [this] {
        relayout();
        centreSelection(false);
    });
    // The selected cell is wider than the rest, so a new selection shifts the cells after it and
    // the edges are computed again before scrolling. The glide is used only while the strip is
    // visible. The update() also covers a selection that was cleared, where nothing is scrolled.
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, [this] {
        relayout();
        if (m_model.selectedID())
            centreSelection(isVisible());
        update();
    });
    relayout();
}

void HistoryStrip::relayout()
{
    const QList<HistoryBrowserModel::Cell> &cells = m_model.cells();
    const std::optional<QUuid> selected = m_model.selectedID();
    m_lefts.resize(cells.size());
    m_widths.resize(cells.size());
    // The starting point cancels out once a selection is centred, because the scroll target is
    // computed from the same edges.
    double x = width() / 2.0 - 80;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The extra gap sets a new day apart; the first cell has no earlier day to be parted from.
        if (cells[i].dayTitle && !cells[i].isFirst)
            x += dayGap;
        m_lefts[i] = x;
        m_widths[i] = cellSize(cells[i].entry, cells[i].entry.id == selected).width();
        x += m_widths[i] + spacing;
    }
}

void HistoryStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    centreSelection(false);
}

// The index comes from the model's shown list but is used on lists built from its cells, so both
// must have the same order and length. Without a selection the strip stays where it is.
void HistoryStrip::centreSelection(bool animated)
{
    const std::optional<qsizetype> index = m_model.selectedIndex();
    if (!index)
        return;
    // In a strip 1000 wide, a selected first cell 100 wide starts at 420, so the target is 420 +
    // 50 - 500 = -30 and the cell appears from 450 to 550. Offsets may be negative, which lets the
    // first cell reach the middle too.
    const double target = m_lefts[*index] + m_widths[*index] / 2 - width() / 2.0;
    m_scroll->stop();
    if (!animated) {
        m_offset = target;
        update();
        return;
    }
    // Starting from the present offset lets a selection made during a glide carry on without a
    // jump.
    m_scroll->setStartValue(m_offset);
    m_scroll->setEndValue(target);
    m_scroll->start();
}

// Heights are measured from the base line: an ordinary cell spans 72 to 132 of the strip's 136
// points, the selected one 38 to 126. The space above leaves room for the day title.
QRectF HistoryStrip::cellAt(qsizetype index) const
{
    const HistoryEntry &entry = m_model.cells()[index].entry;
    const bool selected = entry.id == m_model.selectedID();
    const double h = selected ? 88 : 60;
    const double bottom = height - bottomPadding - (selected ? lift : 0);
    return {m_lefts[index] - m_offset, bottom - h, m_widths[index], h};
}

QRectF HistoryStrip::cellRect(const QUuid &id) const
{
    const QList<HistoryBrowserModel::Cell> &cells = m_model.cells();
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells[i].entry.id == id)
            return cellAt(i);
    return {};
}

QList<HistoryItemView::Item> HistoryStrip::items() const
{
    QList<Item> out;
    const QList<HistoryBrowserModel::Cell> &cells = m_model.cells();
    for (qsizetype i = 0; i < cells.size(); ++i)
        out.append({cells[i].entry, cellAt(i), cells[i].entry.id == m_model.selectedID()});
    return out;
}

void HistoryStrip::pressItem(const QUuid &id) { m_model.setSelectedID(id); }

bool HistoryStrip::event(QEvent *event) { return showToolTip(this, *this, event) || QWidget::event(event); }

// The binary search relies on m_lefts ascending, which relayout() guarantees. It finds the last
// cell starting at or before the point; cellAt() then rejects gaps and the space above or below.
// With edges 0, 118 and 236 and cells 106 wide, x = 120 gives index 1, while x = 110 falls in the
// gap after cell 0 and gives none.
std::optional<qsizetype> HistoryStrip::indexAt(QPointF point) const
{
    const double x = point.x() + m_offset;
    const auto it = std::upper_bound(m_lefts.begin(), m_lefts.end(), x);
    if (it == m_lefts.begin())
        return std::nullopt;
    const qsizetype index = std::distance(m_lefts.begin(), it) - 1;
    if (index >= m_model.cells().size() || !cellAt(index).contains(point))
        return std::nullopt;
    return index;
}

void HistoryStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_thumbnails->beginPass();
    const QList<HistoryBrowserModel::Cell> &cells = m_model.cells();
    // Only the cells in view, found from the left edges.
    const auto first = std::upper_bound(m_lefts.begin(), m_lefts.end(), m_offset - 200);
    qsizetype i = std::max<qsizetype>(0, std::distance(m_lefts.begin(), first) - 1);
    QFont title = font();
    title.setPixelSize(12);
    title.setWeight(QFont::DemiBold);
    const QPoint toWindow = window() ? mapTo(window(), QPoint(0, 0)) : QPoint();
    for (; i < cells.size() && m_lefts[i] - m_offset < width(); ++i) {
        const HistoryEntry &entry = cells[i].entry;
        const bool selected = entry.id == m_model.selectedID();
        const QRectF cell = cellAt(i);
        if (cell.right() < 0)
            continue;
        // The frame is stored in window coordinates and renewed at each paint, so it follows the
        // scrolling.
        m_model.cardFrames.insert(entry.id, cell.translated(toWindow));
        if (cells[i].dayTitle) {
            painter.setFont(title);
            painter.setPen(QColor(255, 255, 255, 140));
            painter.drawText(QRectF(cell.left(), cell.top() - 24, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
                             *cells[i].dayTitle);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, selected ? 60 : 40));
        painter.drawRoundedRect(cell.translated(0, selected ? 6 : 2).adjusted(-2, -2, 2, 2), 9, 9);
        QPainterPath clip;
        clip.addRoundedRect(cell, 7, 7);
        const QImage picture = m_thumbnails->thumbnail(entry.id);
        if (picture.isNull()) {
            painter.fillPath(clip, QColor(255, 255, 255, 51));
        } else {
            // The picture is fitted whole, so it leaves bare sides when the cell's ratio was
            // limited: the 1000 x 5000 capture is 12 wide in its 36-point cell. This faint ground
            // keeps the cell's shape visible there.
            painter.fillPath(clip, QColor(255, 255, 255, 20));
            painter.save();
            painter.setClipPath(clip);
            QRectF fitted(QPointF(), QSizeF(picture.size()).scaled(cell.size(), Qt::KeepAspectRatio));
            fitted.moveCenter(cell.center());
            painter.drawImage(fitted, picture);
            painter.restore();
        }
        painter.setBrush(Qt::NoBrush);
        if (selected)
            painter.setPen(QPen(mint, 2.5));
        else
            painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
        // Half the pen's width, so that the outline lies wholly inside the cell.
        const double inset = selected ? 1.25 : 0.5;
        painter.drawRoundedRect(cell.adjusted(inset, inset, -inset, -inset), 7, 7);
        if (entry.starred)
            HistoryPaint::starBadge(painter, QRectF(cell.right() - 4 - 18, cell.top() + 4, 18, 18), 10);
    }
    m_thumbnails->endPass();
}

// The cell is selected on the press itself, unlike on the stage. The entry is copied first, since
// cells() refers to the model's own list and selecting emits signals that move the strip. A drag
// then carries the pressed capture even though its cell may be gliding away.
void HistoryStrip::mousePressEvent(QMouseEvent *event)
{
    m_press.end();
    const std::optional<qsizetype> index = indexAt(event->position());
    if (!index || event->button() != Qt::LeftButton)
        return event->ignore();
    const HistoryEntry entry = m_model.cells()[*index].entry;
    m_press.begin(event->position(), entry);
    m_model.setSelectedID(entry.id);
}

// copySelected() takes no capture as argument, so the cell under the pointer has to be selected
// before the call.
void HistoryStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    const std::optional<qsizetype> index = indexAt(event->position());
    if (!index)
        return event->ignore();
    m_model.setSelectedID(m_model.cells()[*index].entry.id);
    if (m_model.browser)
        m_model.browser->copySelected();
}

// This class does not turn on mouse tracking, so moves normally arrive only while a button is
// held.
void HistoryStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (const std::optional<HistoryEntry> dragged = m_press.dragged(*event))
        HistoryBrowser::dragOut(m_model, *dragged, this);
}
