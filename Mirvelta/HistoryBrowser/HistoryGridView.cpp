#include "HistoryBrowser/HistoryGridView.h"

#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "HistoryBrowser/HistoryThumbnailLoader.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

const QColor mint = QColor::fromRgbF(0.36f, 0.79f, 0.65f);
constexpr double edgeFade = 0.035;

} // namespace

HistoryGridView::HistoryGridView(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_keep(std::move(model))
    , m_model(*m_keep)
    , m_thumbnails(new HistoryThumbnailLoader(m_model.store(), this))
    , m_scroll(new QVariantAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    m_scroll->setDuration(200);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { verticalScrollBar()->setValue(v.toInt()); });
    connect(&m_model, &HistoryBrowserModel::shownChanged, this, [this] {
        relayout();
        viewport()->update();
    });
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, [this] {
        m_centring = false;
        viewport()->update();
        if (m_model.selectedID())
            scrollToSelection(false);
    });
    connect(m_thumbnails, &HistoryThumbnailLoader::loaded, viewport(), qOverload<>(&QWidget::update));
    HistoryItemView::installAccessibility();
    connect(&m_model, &HistoryBrowserModel::hoverChanged, viewport(), qOverload<>(&QWidget::update));
    relayout();
}

void HistoryGridView::relayout()
{
    QList<qsizetype> counts;
    for (const HistoryBrowserModel::Day &day : m_model.gridSections())
        counts.append(day.entries.size());
    m_geometry = std::make_unique<HistoryGridGeometry>(viewport()->width(), counts);
    if (m_model.gridColumns != m_geometry->columnCount())
        m_model.gridColumns = m_geometry->columnCount();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_geometry->contentHeight())) - viewport()->height()));
}

void HistoryGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    if (m_centring)
        scrollToSelection(true);
}

// A grid shown by Tab gets its size from the column's layout only after it is shown: the
// selection is centred again at each size until the user moves or scrolls.
void HistoryGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
    m_centring = true;
    scrollToSelection(true);
}

void HistoryGridView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_centring = false;
}

QRectF HistoryGridView::tileRect(const QUuid &id) const
{
    const QList<HistoryBrowserModel::Day> &days = m_model.gridSections();
    for (qsizetype d = 0; d < days.size(); ++d)
        for (qsizetype p = 0; p < days[d].entries.size(); ++p)
            if (days[d].entries[p].id == id)
                return m_geometry->tileRect(d, p).translated(0, -verticalScrollBar()->value());
    return {};
}

void HistoryGridView::scrollToSelection(bool centred)
{
    const std::optional<QUuid> id = m_model.selectedID();
    if (!id)
        return;
    const QRectF tile = tileRect(*id);
    if (tile.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int now = bar->value();
    const double top = tile.top() + now;
    int target = now;
    if (centred)
        target = int(top + tile.height() / 2 - viewport()->height() / 2.0);
    else if (tile.top() < 0)
        target = int(top);
    else if (tile.bottom() > viewport()->height())
        target = int(top + tile.height() - viewport()->height());
    target = std::clamp(target, bar->minimum(), bar->maximum());
    m_scroll->stop();
    if (centred || target == now) {
        bar->setValue(target);
        return;
    }
    m_scroll->setStartValue(now);
    m_scroll->setEndValue(target);
    m_scroll->start();
}

QList<HistoryItemView::Item> HistoryGridView::items() const
{
    QList<Item> out;
    const QList<HistoryBrowserModel::Day> &days = m_model.gridSections();
    const QPointF scrolled(0, -verticalScrollBar()->value());
    // The viewport lies inside the frame: items are given in the scroll area's own coordinates.
    const QPointF origin = viewport()->pos();
    for (qsizetype d = 0; d < days.size(); ++d)
        for (qsizetype p = 0; p < days[d].entries.size(); ++p)
            out.append({days[d].entries[p], m_geometry->tileRect(d, p).translated(scrolled + origin),
                        days[d].entries[p].id == m_model.selectedID()});
    return out;
}

void HistoryGridView::pressItem(const QUuid &id) { m_model.setSelectedID(id); }

bool HistoryGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QHelpEvent inView(QEvent::ToolTip, viewport()->mapTo(this, help->pos()), help->globalPos());
        showToolTip(this, *this, &inView);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

std::optional<HistoryEntry> HistoryGridView::entryAt(QPointF viewportPoint) const
{
    const auto place = m_geometry->tileAt(viewportPoint + QPointF(0, verticalScrollBar()->value()));
    if (!place)
        return std::nullopt;
    return m_model.gridSections()[place->day].entries[place->position];
}

// The grid is painted into a layer whose top and bottom 3.5 % then fade out, so tiles slide in
// and out of view softly over whatever lies behind the browser.
void HistoryGridView::paintEvent(QPaintEvent *)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    if (m_layer.size() != viewport()->size() * ratio) {
        m_layer = QImage(viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
    }
    m_layer.fill(Qt::transparent);
    paintTiles(m_layer);
    QPainter fade(&m_layer);
    fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient edges(0, 0, 0, viewport()->height());
    edges.setColorAt(0, Qt::transparent);
    edges.setColorAt(edgeFade, Qt::black);
    edges.setColorAt(1 - edgeFade, Qt::black);
    edges.setColorAt(1, Qt::transparent);
    fade.fillRect(QRect(QPoint(), viewport()->size()), edges);
    fade.end();
    QPainter(viewport()).drawImage(0, 0, m_layer);
}

void HistoryGridView::paintTiles(QImage &layer)
{
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double offset = verticalScrollBar()->value();
    painter.translate(0, -offset);
    m_thumbnails->beginPass();
    const QList<HistoryBrowserModel::Day> &days = m_model.gridSections();
    const auto [first, end] = m_geometry->daysIn(offset, offset + viewport()->height());
    const QRectF visible(0, offset, viewport()->width(), viewport()->height());
    QFont title = font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    QFont count = font();
    count.setPixelSize(12);
    count.setWeight(QFont::Medium);
    for (qsizetype d = first; d < end; ++d) {
        const QRectF head = m_geometry->headerRect(d);
        if (head.intersects(visible)) {
            painter.setFont(title);
            painter.setPen(Qt::white);
            QRectF used;
            painter.drawText(head, Qt::AlignLeft | Qt::AlignBottom, days[d].title, &used);
            painter.setFont(count);
            painter.setPen(QColor(255, 255, 255, 115));
            painter.drawText(head.adjusted(used.width() + 8, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom,
                             QString::number(days[d].entries.size()));
        }
        const QList<HistoryEntry> &entries = days[d].entries;
        for (qsizetype p = 0; p < entries.size(); ++p) {
            const QRectF tile = m_geometry->tileRect(d, p);
            if (tile.top() > visible.bottom())
                break;
            if (tile.intersects(visible))
                paintTile(painter, entries[p], tile);
        }
    }
    // Tiles out of view let their pictures go.
    m_thumbnails->endPass();
}

void HistoryGridView::paintTile(QPainter &painter, const HistoryEntry &entry, const QRectF &tile)
{
    const bool selected = m_model.selectedID() == entry.id;
    const bool hovering = m_model.hover() == entry.id;
    const QRectF block(tile.topLeft(), QSizeF(HistoryGridGeometry::columnWidth, HistoryGridGeometry::pictureHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, selected || hovering ? 31 : 15));
    painter.drawRoundedRect(block, 10, 10);

    const QSizeF size = HistoryGridGeometry::thumbnailSize(entry.pixelWidth, entry.pixelHeight, entry.scale);
    QRectF picture(QPointF(), size);
    picture.moveCenter(block.center());
    const QImage thumbnail = m_thumbnails->thumbnail(entry.id);
    QPainterPath clip;
    clip.addRoundedRect(picture, 4, 4);
    if (thumbnail.isNull()) {
        painter.fillPath(clip, QColor(255, 255, 255, 20));
    } else {
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(picture, thumbnail);
        painter.restore();
        painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clip);
        m_model.cardFrames.insert(entry.id, picture.translated(0, -verticalScrollBar()->value()));
    }
    if (entry.starred)
        HistoryPaint::starBadge(painter, QRectF(block.right() - 6 - 20, block.top() + 6, 20, 20), 10,
                                QColor(0, 0, 0, 153));
    painter.setBrush(Qt::NoBrush);
    if (selected)
        painter.setPen(QPen(mint, 2.5));
    else
        painter.setPen(QPen(QColor(255, 255, 255, hovering ? 66 : 26), 1));
    const double inset = selected ? 1.25 : 0.5;
    painter.drawRoundedRect(block.adjusted(inset, inset, -inset, -inset), 10, 10);

    QRectF caption(block.left() + 2, block.bottom() + HistoryGridGeometry::captionGap, block.width() - 4,
                   HistoryGridGeometry::captionHeight);
    QFont small = font();
    small.setPixelSize(12);
    small.setWeight(QFont::Medium);
    painter.setFont(small);
    const QIcon icon = m_model.appIcon(entry.bundleID);
    if (!icon.isNull()) {
        icon.paint(&painter, QRectF(caption.left(), caption.center().y() - 7.5, 15, 15).toRect());
        caption.setLeft(caption.left() + 21);
    }
    const QString time = HistoryBrowserModel::timeTitle(entry.dateTime());
    const double timeWidth = painter.fontMetrics().horizontalAdvance(time);
    painter.setPen(QColor(255, 255, 255, 128));
    painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter, time);
    painter.setPen(QColor(255, 255, 255, selected ? 242 : 191));
    const QString name = painter.fontMetrics().elidedText(entry.appName.value_or(L("截图")), Qt::ElideRight,
                                                          int(caption.width() - timeWidth - 4));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, name);
}

void HistoryGridView::mousePressEvent(QMouseEvent *event)
{
    m_press.end();
    const std::optional<HistoryEntry> entry = entryAt(event->position());
    if (!entry)
        return event->ignore(); // the backdrop around the tiles closes the browser
    m_model.setSelectedID(entry->id);
    if (event->button() == Qt::LeftButton)
        m_press.begin(event->position(), *entry);
}

void HistoryGridView::mouseReleaseEvent(QMouseEvent *) { m_press.end(); }

void HistoryGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const std::optional<HistoryEntry> entry = entryAt(event->position());
    if (!entry)
        return event->ignore();
    m_model.setSelectedID(entry->id);
    if (m_model.browser)
        m_model.browser->copySelected();
}

void HistoryGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_press.entry() && (event->buttons() & Qt::LeftButton)) {
        if (const std::optional<HistoryEntry> dragged = m_press.dragged(*event))
            HistoryBrowser::dragOut(m_model, *dragged, this);
        return;
    }
    const std::optional<HistoryEntry> entry = entryAt(event->position());
    if (entry)
        m_model.setHover(entry->id);
    else if (m_model.hover())
        m_model.setHover(std::nullopt);
}

void HistoryGridView::leaveEvent(QEvent *event)
{
    m_model.setHover(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

void HistoryGridView::wheelEvent(QWheelEvent *event)
{
    if (m_model.previewing())
        return;
    m_model.setHover(std::nullopt);
    m_scroll->stop();
    m_centring = false;
    QAbstractScrollArea::wheelEvent(event);
}

qsizetype HistoryGridView::heldThumbnails() const { return m_thumbnails->held(); }
