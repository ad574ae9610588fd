/*
 * Paints a scrolling grid of captures grouped by day, and turns mouse, wheel and selection changes
 * into model updates or scrolling. relayout() derives the geometry and the scroll range from the
 * model's days; painting, hit testing and items() then look tiles up by day and position, so it
 * has to run again whenever the days or the width change. The geometry is in content coordinates,
 * and each method applies the scroll offset itself. A paint is one pass over the picture cache: it
 * draws the visible tiles, asks for nearby pictures and drops the captions it did not draw.
 */
#include "HistoryBrowser/HistoryGridView.h"

#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "HistoryBrowser/HistoryTilePictures.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <cmath>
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

// Pictures drawn from device pixels stay sharp only on whole device pixels.
QPointF onPixels(QPointF point, qreal ratio)
{
    // At ratio 1.5, a coordinate of 10.5 is 15.75 device pixels, rounds to 16 and comes back as
    // 10.67.
    return {std::round(point.x() * ratio) / ratio, std::round(point.y() * ratio) / ratio};
}

} // namespace

// m_model refers to the object m_keep shares ownership of, so m_keep must be initialised before
// it, and m_model before m_pictures.
HistoryGridView::HistoryGridView(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_keep(std::move(model))
    , m_model(*m_keep)
    , m_pictures(new HistoryTilePictures(m_model.store(), this))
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
    // The geometry is rebuilt before the repaint, since painting uses its day numbers as indexes
    // into the model's days.
    connect(&m_model, &HistoryBrowserModel::shownChanged, this, [this] {
        relayout();
        viewport()->update();
    });
    // A selection change ends the repeated centring; from then on the view scrolls only as far as
    // the tile needs. With nothing selected it just repaints.
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, [this] {
        m_centring = false;
        viewport()->update();
        if (m_model.selectedID())
            scrollToSelection(false);
    });
    // A picture loaded ahead for a tile out of view waits for the frame that shows it.
    connect(m_pictures, &HistoryTilePictures::loaded, this, [this](const QUuid &id) {
        // The ids whose captions the last paint asked for stand for the tiles on screen.
        if (m_captionsAsked.contains(id))
            viewport()->update();
    });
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
    // Content 1000 high in a viewport of 600 scrolls from 0 to 400; content that fits gives the
    // range 0 to 0. Rounding up keeps a last fraction of a point reachable.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_geometry->contentHeight())) - viewport()->height()));
}

void HistoryGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // Centring has to follow relayout(), because it needs the tile's new position and the new
    // scroll range.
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
    // Resizes while hidden then only lay the grid out and do not centre the selection.
    m_centring = false;
}

// Searches the days in order and answers in viewport coordinates, so the top is negative for a
// tile that begins above the view. An id that is not shown gives an empty rectangle, which the
// caller has to test for.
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
    // The tile is relative to the viewport; adding the scroll value gives the content coordinates
    // that the bar's values are in.
    const double top = tile.top() + now;
    int target = now;
    // Centring a tile 164 high at content position 1000 in a viewport of 600 gives 1000 + 82 - 300
    // = 782. Otherwise a tile cut off at the top or bottom is brought just inside that edge, and
    // one in full view leaves the target at the current value.
    if (centred)
        target = int(top + tile.height() / 2 - viewport()->height() / 2.0);
    else if (tile.top() < 0)
        target = int(top);
    else if (tile.bottom() > viewport()->height())
        target = int(top + tile.height() - viewport()->height());
    // Near the ends of the content a tile cannot be centred, so the target is held to what the bar
    // can reach.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // A running animation would overwrite the value set below, and a new one must start from where
    // the bar is now.
    m_scroll->stop();
    if (centred || target == now) {
        bar->setValue(target);
        return;
    }
    m_scroll->setStartValue(now);
    m_scroll->setEndValue(target);
    m_scroll->start();
}

// Lists the captures of all days, those scrolled out of view included, so a rectangle can lie
// outside the viewport.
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
        // The position arrives relative to the viewport, while items() gives rectangles in the
        // scroll area's coordinates, so the event is rebuilt with the position mapped.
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
    // The indexes are valid only while m_geometry was built from these same sections, which is why
    // a change of the days has to go through relayout().
    return m_model.gridSections()[place->day].entries[place->position];
}

// The tiles' top and bottom 3.5 % fade out, so tiles slide in and out of view softly over whatever
// lies behind the browser. Between the two fades the tiles are drawn straight to the screen; each
// fade is drawn into a band of its own first.
void HistoryGridView::paintEvent(QPaintEvent *)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const int width = viewport()->width();
    const int height = viewport()->height();
    // A viewport 500 high fades over 17.5 points, so each band is 18 + 1 = 19 high. The cap at
    // half the height keeps the two bands from overlapping in a very low viewport.
    const int band = std::min(int(std::ceil(height * edgeFade)) + 1, height / 2);
    // Must come before any tile is drawn: paintTile() and caption() use the ratio stored here, and
    // paintTile() the images too.
    makeTileParts(ratio);
    m_pictures->beginPass();
    // Filled again by the tiles drawn in this paint; the purge at the end and the handler of
    // loaded both read it.
    m_captionsAsked.clear();
    QPainter screen(viewport());
    // Without the clip, tiles that straddle a band's edge would also be drawn at full strength
    // beneath their faded copy.
    screen.setClipRect(QRect(0, band, width, height - 2 * band));
    paintTiles(screen, QRectF(0, band, width, height - 2 * band));
    screen.setClipping(false);
    QLinearGradient edges(0, 0, 0, height);
    edges.setColorAt(0, Qt::transparent);
    edges.setColorAt(edgeFade, Qt::black);
    edges.setColorAt(1 - edgeFade, Qt::black);
    edges.setColorAt(1, Qt::transparent);
    for (const int top : {0, height - band}) {
        // One image serves both bands and later paints, and is made anew only when its size in
        // device pixels changes. It therefore has to be cleared before each use.
        if (m_band.size() != QSize(width, band) * ratio) {
            m_band = QImage(QSize(width, band) * ratio, QImage::Format_ARGB32_Premultiplied);
            m_band.setDevicePixelRatio(ratio);
        }
        m_band.fill(Qt::transparent);
        QPainter layer(&m_band);
        // Shifting by -top lets the tiles and the gradient keep viewport coordinates while landing
        // in an image that starts at 0.
        layer.translate(0, -top);
        paintTiles(layer, QRectF(0, top, width, band));
        // DestinationIn multiplies what the band already holds by the gradient's alpha, so the
        // tiles themselves turn transparent and no colour is laid over the background.
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.fillRect(QRect(0, top, width, band), edges);
        layer.end();
        screen.drawImage(0, top, m_band);
    }
    screen.end();
    // A screen above and below is loaded ahead, so tiles scrolled into view show their pictures at once.
    const double offset = verticalScrollBar()->value();
    const QRectF visible(0, offset, width, height);
    // With a height of 600 and an offset of 1000, the visible part is 1000 to 1600 and this area
    // 400 to 2200.
    const QRectF near = visible.adjusted(0, -height, 0, height);
    forTiles(near, [&](const HistoryEntry &entry, const QRectF &tile) {
        // Visible tiles have already asked for their pictures while being painted.
        if (!tile.intersects(visible))
            m_pictures->picture(entry.id, pictureSize(entry), ratio);
    });
    // Tiles far out of view let their pictures go.
    m_pictures->endPass();
    // Captions, unlike pictures, are not prepared ahead, so only those drawn in this paint stay.
    // erase() returns the next iterator, which keeps the walk valid.
    for (auto it = m_captions.begin(); it != m_captions.end();)
        it = m_captionsAsked.contains(it.key()) ? std::next(it) : m_captions.erase(it);
}

// Calls `visit` in grid order for the tiles that meet `area`; both the area and the tiles passed
// on are in content coordinates.
void HistoryGridView::forTiles(const QRectF &area, const std::function<void(const HistoryEntry &, const QRectF &)> &visit) const
{
    const QList<HistoryBrowserModel::Day> &days = m_model.gridSections();
    const auto [first, end] = m_geometry->daysIn(area.top(), area.bottom());
    const qsizetype columns = m_geometry->columnCount();
    const double rowHeight = HistoryGridGeometry::tileHeight + HistoryGridGeometry::rowGap;
    for (qsizetype d = first; d < end; ++d) {
        const QList<HistoryEntry> &entries = days[d].entries;
        // Only the rows that meet the area, found from the day's first tile.
        const double dayTop = m_geometry->tileRect(d, 0).top();
        // With three columns and an area starting 400 below the day's first tile, 400 / 184 gives
        // row 2, so the walk starts at index 6. A day that starts inside the area gives a negative
        // row, held at 0.
        const qsizetype firstRow = std::max<qsizetype>(0, qsizetype(std::floor((area.top() - dayTop) / rowHeight)));
        for (qsizetype p = firstRow * columns; p < entries.size(); ++p) {
            const QRectF tile = m_geometry->tileRect(d, p);
            // Tiles never move up as p grows, so the first one below the area ends this day.
            if (tile.top() > area.bottom())
                break;
            if (tile.intersects(area))
                visit(entries[p], tile);
        }
    }
}

void HistoryGridView::makeTileParts(qreal ratio)
{
    // The images depend on the device pixel ratio alone, so they are drawn again only when it
    // changes.
    if (m_partsRatio == ratio)
        return;
    m_partsRatio = ratio;
    const QRectF block(QPointF(), QSizeF(HistoryGridGeometry::columnWidth, HistoryGridGeometry::pictureHeight));
    // Index 0 is the plain block, 1 the hovered and 2 the selected one; paintTile() picks by the
    // same numbers.
    for (int look = 0; look < 3; ++look) {
        const bool selected = look == 2;
        const bool hovering = look == 1;
        QImage &part = m_blocks[look];
        part = QImage((block.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::transparent);
        QPainter painter(&part);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, selected || hovering ? 31 : 15));
        painter.drawRoundedRect(block, 10, 10);
        painter.setBrush(Qt::NoBrush);
        if (selected)
            painter.setPen(QPen(mint, 2.5));
        else
            painter.setPen(QPen(QColor(255, 255, 255, hovering ? 66 : 26), 1));
        // Half the pen's width: a stroke is centred on its path, so this keeps the border's outer
        // edge within the image.
        const double inset = selected ? 1.25 : 0.5;
        painter.drawRoundedRect(block.adjusted(inset, inset, -inset, -inset), 10, 10);
    }
    m_star = QImage((QSizeF(20, 20) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_star.setDevicePixelRatio(ratio);
    m_star.fill(Qt::transparent);
    QPainter star(&m_star);
    star.setRenderHint(QPainter::Antialiasing);
    HistoryPaint::starBadge(star, QRectF(0, 0, 20, 20), 10, QColor(0, 0, 0, 153));
    // Cached captions were drawn for the old ratio, and caption() checks only the id and the
    // selection, so it would go on using them.
    m_captions.clear();
}

// Paints the headers and tiles that meet `area` (in viewport coordinates) with `painter`, which
// draws in viewport coordinates.
void HistoryGridView::paintTiles(QPainter &painter, const QRectF &area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double offset = verticalScrollBar()->value();
    painter.save();
    // From here on drawing is in content coordinates, as the geometry gives them.
    painter.translate(0, -offset);
    const QRectF visible = area.translated(0, offset);
    const QList<HistoryBrowserModel::Day> &days = m_model.gridSections();
    const auto [first, end] = m_geometry->daysIn(visible.top(), visible.bottom());
    QFont title = font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    QFont count = font();
    count.setPixelSize(12);
    count.setWeight(QFont::Medium);
    for (qsizetype d = first; d < end; ++d) {
        const QRectF head = m_geometry->headerRect(d);
        // A day can meet the area with its tiles while its header is already scrolled past.
        if (!head.intersects(visible))
            continue;
        painter.setFont(title);
        painter.setPen(Qt::white);
        QRectF used;
        painter.drawText(head, Qt::AlignLeft | Qt::AlignBottom, days[d].title, &used);
        painter.setFont(count);
        painter.setPen(QColor(255, 255, 255, 115));
        // `used` now holds the bounds of the drawn title, so the count begins 8 points after it.
        painter.drawText(head.adjusted(used.width() + 8, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom,
                         QString::number(days[d].entries.size()));
    }
    forTiles(visible, [&](const HistoryEntry &entry, const QRectF &tile) { paintTile(painter, entry, tile); });
    painter.restore();
}

QSizeF HistoryGridView::pictureSize(const HistoryEntry &entry)
{
    return HistoryGridGeometry::thumbnailSize(entry.pixelWidth, entry.pixelHeight, entry.scale);
}

void HistoryGridView::paintTile(QPainter &painter, const HistoryEntry &entry, const QRectF &tile)
{
    const qreal ratio = m_partsRatio;
    const bool selected = m_model.selectedID() == entry.id;
    const bool hovering = m_model.hover() == entry.id;
    const QRectF block(tile.topLeft(), QSizeF(HistoryGridGeometry::columnWidth, HistoryGridGeometry::pictureHeight));
    const double scrolled = verticalScrollBar()->value();
    // The painter is translated by the scroll offset: whole device pixels of the layer are
    // whole pixels of the content shifted by it.
    const auto place = [&](QPointF at) { return onPixels(at - QPointF(0, scrolled), ratio) + QPointF(0, scrolled); };
    // Selection wins over hover when a tile has both.
    painter.drawImage(place(block.topLeft()), m_blocks[selected ? 2 : hovering ? 1 : 0]);

    const QSizeF size = pictureSize(entry);
    QRectF picture(QPointF(), size);
    picture.moveCenter(block.center());
    const QImage shaped = m_pictures->picture(entry.id, size, ratio);
    // Until the picture is there, a faint rounded rectangle of the same size holds its place; the
    // loaded signal then brings a repaint.
    if (shaped.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(picture, 4, 4);
        painter.fillPath(clip, QColor(255, 255, 255, 20));
    } else {
        // The image is larger than the picture by a margin, so it is placed that much further up
        // and left for the picture itself to stay centred.
        const QPointF at = place(picture.topLeft() - QPointF(HistoryTilePictures::margin, HistoryTilePictures::margin));
        painter.drawImage(at, shaped);
        // The recorded frame leaves the margin out and is in viewport coordinates. A tile painted
        // without its picture records nothing here.
        m_model.cardFrames.insert(entry.id,
                                  QRectF(at + QPointF(HistoryTilePictures::margin, HistoryTilePictures::margin), size)
                                      .translated(0, -scrolled));
    }
    if (entry.starred)
        painter.drawImage(place(QPointF(block.right() - 6 - 20, block.top() + 6)), m_star);
    painter.drawImage(place(QPointF(block.left(), block.bottom() + HistoryGridGeometry::captionGap)),
                      caption(entry, selected));
}

// The row under a tile: the app's icon and name, and the time; drawn once while the tile stays near.
QImage HistoryGridView::caption(const HistoryEntry &entry, bool selected)
{
    // Noted before the lookup, so that a cached caption counts as asked for too; otherwise the
    // purge after painting would drop it.
    m_captionsAsked.insert(entry.id);
    // The name's opacity depends on the selection, so a caption drawn for the other state is not
    // reused and is replaced by the insert below.
    if (const auto it = m_captions.constFind(entry.id); it != m_captions.constEnd() && it->selected == selected)
        return it->image;
    const qreal ratio = m_partsRatio;
    const QSizeF size(HistoryGridGeometry::columnWidth, HistoryGridGeometry::captionHeight);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF row(2, 0, size.width() - 4, size.height());
    QFont small = font();
    small.setPixelSize(12);
    small.setWeight(QFont::Medium);
    painter.setFont(small);
    const QIcon icon = m_model.appIcon(entry.bundleID);
    if (!icon.isNull()) {
        icon.paint(&painter, QRectF(row.left(), row.center().y() - 7.5, 15, 15).toRect());
        // The icon's 15 points and a gap of 6; without an icon the name starts at the left edge of
        // the row.
        row.setLeft(row.left() + 21);
    }
    const QString time = HistoryBrowserModel::timeTitle(entry.dateTime());
    const double timeWidth = painter.fontMetrics().horizontalAdvance(time);
    painter.setPen(QColor(255, 255, 255, 128));
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, time);
    painter.setPen(QColor(255, 255, 255, selected ? 242 : 191));
    // The time keeps its full width and the name gets the rest: with an icon and a time 40 wide,
    // 199 - 40 - 4 = 155 points.
    const QString name = painter.fontMetrics().elidedText(entry.appName.value_or(L("截图")), Qt::ElideRight,
                                                          int(row.width() - timeWidth - 4));
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, name);
    // The image is handed to the cache and the caller next, so painting on it has to be over.
    painter.end();
    m_captions.insert(entry.id, {image, selected});
    return image;
}

void HistoryGridView::mousePressEvent(QMouseEvent *event)
{
    // An earlier press is dropped before the hit test, so a press beside the tiles leaves nothing
    // to drag.
    m_press.end();
    const std::optional<HistoryEntry> entry = entryAt(event->position());
    if (!entry)
        return event->ignore(); // the backdrop around the tiles closes the browser
    // Any button selects the tile, but only the left one prepares a drag.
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
    // copySelected() is given no id, so the selection has to be set before it is called.
    m_model.setSelectedID(entry->id);
    if (m_model.browser)
        m_model.browser->copySelected();
}

void HistoryGridView::mouseMoveEvent(QMouseEvent *event)
{
    // While a pressed tile is held with the left button, moves serve only the drag and the hover
    // stays as it was.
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
    // No more moves arrive once the pointer has left, so the last tile would otherwise stay
    // highlighted.
    m_model.setHover(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

void HistoryGridView::wheelEvent(QWheelEvent *event)
{
    // During a preview the wheel leaves the scroll position, the hover and a running scroll
    // animation alone.
    if (m_model.previewing())
        return;
    // Scrolling moves the tiles under a still pointer, so the hovered id would no longer match the
    // tile beneath it.
    m_model.setHover(std::nullopt);
    // A running animation would go on writing its own values over those of the wheel.
    m_scroll->stop();
    m_centring = false;
    QAbstractScrollArea::wheelEvent(event);
}

qsizetype HistoryGridView::heldThumbnails() const { return m_pictures->held(); }
