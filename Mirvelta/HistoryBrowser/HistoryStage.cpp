/*
 * Lays out, animates and paints the selected capture with its neighbours, and turns the mouse into
 * selecting, copying, dragging and hovering. Model signals lead to replace(), which computes the
 * resting places with place() and, for a visible selection change, starts a slide from the present
 * rectangles. Painting, hit testing and the item list go through cardRect(), which blends start
 * and target by m_progress, so they agree in the middle of a slide. Selection and hover live in
 * the model, and changes come back from there as signals.
 */
#include "HistoryBrowser/HistoryStage.h"

#include "Common/Symbols.h"
#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "HistoryBrowser/HistoryThumbnailLoader.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The selected picture may take fitShare of the stage's width. Each step outwards multiplies a
// card's size by shrink, neighbouring cards cover each other by overlap of the narrower one's
// width, and no side gets shorter than smallest.
constexpr double fitShare = 0.52;
constexpr double shrink = 0.72;
constexpr double overlap = 0.34;
constexpr double smallest = 24;

// Pixels divided by the capture's scale give points: 2880 pixels at scale 2 are 1440 points. The
// lower bound of 0.1 keeps a zero or negative scale from reaching the division.
QSizeF naturalSize(const HistoryEntry &entry)
{
    const double scale = std::max(entry.scale, 0.1);
    return {double(entry.pixelWidth) / scale, double(entry.pixelHeight) / scale};
}

// The tightest of three limits wins: the width share, the stage's height and 1, which prevents
// enlarging. For 1440 x 900 points on a 1000 x 400 stage the width allows 520 / 1440 = 0.361 and
// the height 400 / 900 = 0.444, so the picture becomes 520 x 325. A side below one point is not
// divided by.
double fitFactor(QSizeF natural, QSizeF stage)
{
    const double box = fitShare * stage.width();
    const double a = natural.width() >= 1 ? box / natural.width() : box;
    const double b = natural.height() >= 1 ? stage.height() / natural.height() : stage.height();
    return std::min({a, b, 1.0});
}

QSizeF atLeastSmallest(QSizeF size) { return {std::max(size.width(), smallest), std::max(size.height(), smallest)}; }

QRectF lerp(const QRectF &a, const QRectF &b, double t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

} // namespace

// A given selected index must be valid for the list, as it is used without a range check. The
// selected card has to stay first in the result: reportFrame() takes it from there.
QList<HistoryStage::Placed> HistoryStage::place(const QList<HistoryEntry> &shown, std::optional<qsizetype> selected,
                                                QSizeF stage)
{
    if (!selected || stage.width() <= 0 || stage.height() <= 0)
        return {};
    const qsizetype i = *selected;
    const QSizeF natural = naturalSize(shown[i]);
    const double f = fitFactor(natural, stage);
    QList<Placed> placed{{shown[i], 0, atLeastSmallest(natural * f), 0}};
    // Both sides start again from the selected card's width and work outwards with a positive x; d
    // supplies the sign when the card is stored.
    for (int d : {-1, 1}) {
        double previousWidth = placed.first().size.width();
        double x = 0;
        for (int k = 1; k <= 3; ++k) {
            const qsizetype at = i + d * k;
            if (at < 0 || at >= shown.size())
                break;
            const QSizeF own = naturalSize(shown[at]);
            const QSizeF size = atLeastSmallest(own * fitFactor(own, stage) * std::pow(shrink, k));
            // Half of both widths would make the cards touch, and the overlap pulls them closer.
            // With pictures that all fit at 520 wide, the first neighbour is 374.4 wide and sits
            // at 447.2 - 127.3 = 319.9; the second is 269.6 wide and sits 230.3 further out, at
            // 550.2.
            x += (size.width() + previousWidth) / 2 - overlap * std::min(size.width(), previousWidth);
            placed.append({shown[at], d * k, size, d * x});
            previousWidth = size.width();
        }
    }
    return placed;
}

HistoryStage::HistoryStage(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent)
    : QWidget(parent)
    , m_keep(std::move(model))
    , m_model(*m_keep)
    , m_thumbnails(new HistoryThumbnailLoader(m_model.store(), this))
    , m_slide(new QVariantAnimation(this))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_slide->setDuration(420);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    connect(m_thumbnails, &HistoryThumbnailLoader::loaded, this, qOverload<>(&QWidget::update));
    HistoryItemView::installAccessibility();
    // A selection change slides only while the stage is visible. A change of the shown list puts
    // the cards straight into place.
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, [this] { replace(isVisible()); });
    connect(&m_model, &HistoryBrowserModel::shownChanged, this, [this] { replace(false); });
    connect(&m_model, &HistoryBrowserModel::selectedImageChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &HistoryBrowserModel::hoverChanged, this, qOverload<>(&QWidget::update));
}

QRectF HistoryStage::stageRect() const { return contentsRect(); }

// During a slide the result lies between the card's rectangle in m_from and its target. A card
// without an entry there has just come onto the stage and stands at its target from the start.
QRectF HistoryStage::cardRect(const QUuid &id) const
{
    const QRectF stage = stageRect();
    for (const Placed &card : m_placed)
        if (card.entry.id == id) {
            QRectF target(QPointF(), card.size);
            target.moveCenter(stage.center() + QPointF(card.x, 0));
            if (const auto from = m_from.constFind(id); from != m_from.constEnd() && m_progress < 1)
                return lerp(*from, target, m_progress);
            return target;
        }
    return {};
}

QList<HistoryItemView::Item> HistoryStage::items() const
{
    QList<Placed> cards = m_placed;
    // m_placed runs from the selected card to the left and then to the right, so sorting by centre
    // gives the order seen on screen.
    std::sort(cards.begin(), cards.end(), [](const Placed &a, const Placed &b) { return a.x < b.x; });
    QList<Item> out;
    for (const Placed &card : cards)
        out.append({card.entry, cardRect(card.entry.id), card.distance == 0});
    return out;
}

// Like a click on the card: one beside the middle becomes selected, and the selected one is
// copied.
void HistoryStage::pressItem(const QUuid &id)
{
    if (id != m_model.selectedID())
        m_model.setSelectedID(id);
    else if (m_model.browser)
        m_model.browser->copySelected();
}

bool HistoryStage::event(QEvent *event) { return showToolTip(this, *this, event) || QWidget::event(event); }

// The present rectangles are collected first, because cardRect() reads m_placed, m_from and
// m_progress, which are all replaced below. A selection made during a slide therefore continues
// from where the cards are at that moment instead of jumping.
void HistoryStage::replace(bool animated)
{
    QHash<QUuid, QRectF> now;
    for (const Placed &card : std::as_const(m_placed))
        now.insert(card.entry.id, cardRect(card.entry.id));
    m_placed = place(m_model.shown(), m_model.selectedIndex(), stageRect().size());
    // A slide still running would go on writing m_progress, even after a placement without
    // animation has set it to 1.
    m_slide->stop();
    m_from = animated ? now : QHash<QUuid, QRectF>();
    m_progress = animated ? 0 : 1;
    if (animated)
        m_slide->start();
    reportFrame();
    update();
}

void HistoryStage::reportFrame()
{
    // The copy flight starts from the selected card where it comes to rest.
    if (m_placed.isEmpty() || !window()) {
        m_model.stageFrame.reset();
        return;
    }
    // The target is computed here rather than taken from cardRect(), which returns the starting
    // rectangle when a slide has just begun. It is stored in window coordinates.
    const Placed &selected = m_placed.first();
    QRectF target(QPointF(), selected.size);
    target.moveCenter(stageRect().center());
    m_model.stageFrame =
        HistoryBrowserModel::StageFrame{selected.entry.id, target.translated(mapTo(window(), QPoint(0, 0)))};
}

void HistoryStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    replace(false);
}

std::optional<HistoryStage::Placed> HistoryStage::cardAt(QPointF point) const
{
    // The nearest card to the middle is on top.
    std::optional<Placed> hit;
    // The strict comparison keeps the first hit among cards equally far from the middle.
    for (const Placed &card : m_placed)
        if (cardRect(card.entry.id).contains(point) && (!hit || std::abs(card.distance) < std::abs(hit->distance)))
            hit = card;
    return hit;
}

void HistoryStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // endPass() drops the thumbnails that were not asked for since this call, so the requests of
    // one paint have to lie between the two.
    m_thumbnails->beginPass();
    // Cards are painted from the outside in, so the selected one ends up on top, matching the
    // choice in cardAt(). Sorting a copy leaves the selected card first in m_placed.
    QList<Placed> order = m_placed;
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed &a, const Placed &b) { return std::abs(a.distance) > std::abs(b.distance); });
    for (const Placed &card : std::as_const(order)) {
        const bool selected = card.distance == 0;
        const int far = std::abs(card.distance);
        const QRectF rect = cardRect(card.entry.id);
        const double radius = selected ? 10 : 8;
        painter.save();
        double opacity = far == 3 ? 0.55 : 1;
        if (!m_from.contains(card.entry.id) && m_progress < 1)
            opacity *= m_progress; // a card coming into the window of seven fades in
        painter.setOpacity(opacity);
        // The soft shadow is three translucent shapes, each larger than the last: 9, 18 and 27
        // points beyond the selected card. They add up near the card, and only the largest reaches
        // the outer rim.
        for (int i = 1; i <= 3; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, selected ? 28 : 18));
            const double spread = (selected ? 9 : 4) * i;
            painter.drawRoundedRect(rect.translated(0, selected ? 12 : 5).adjusted(-spread, -spread, spread, spread),
                                    radius + spread, radius + spread);
        }
        QPainterPath clip;
        clip.addRoundedRect(rect, radius, radius);
        // The selected card asks the model for its picture and the others ask the store's cache.
        // If that gives nothing, the loader is asked, which may start a load and return a null
        // image; the pale fill then stands in until its loaded signal repaints the stage.
        QImage picture = selected ? m_model.image(card.entry) : m_model.store().cachedThumbnail(card.entry.id);
        if (picture.isNull())
            picture = m_thumbnails->thumbnail(card.entry.id);
        if (picture.isNull())
            painter.fillPath(clip, QColor(255, 255, 255, 31));
        else {
            painter.setClipPath(clip);
            painter.drawImage(rect, picture);
            painter.setClipping(false);
        }
        // Neighbours darken with distance: a black veil of 0.30, 0.42 and 0.54 for one, two and
        // three steps.
        if (!selected)
            painter.fillPath(clip, QColor::fromRgbF(0, 0, 0, float(0.18 + 0.12 * far)));
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, selected ? 0.28f : 0.14f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (selected && card.entry.starred)
            HistoryPaint::starBadge(painter, QRectF(rect.right() - 8 - 24, rect.top() + 8, 24, 24), 12);
        if (selected && m_model.hover() == card.entry.id) {
            QFont font = painter.font();
            font.setPixelSize(13);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            const QString label = L("点按复制");
            // The extra width is 12 points of padding on each side plus 18 for the 14-point icon
            // and its gap. The text therefore starts 30 points in.
            const double width = QFontMetricsF(font).horizontalAdvance(label) + 24 + 18;
            const QRectF badge(rect.center().x() - width / 2, rect.bottom() - 14 - 28, width, 28);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 153));
            painter.drawRoundedRect(badge, 14, 14);
            painter.drawImage(QRectF(badge.left() + 12, badge.center().y() - 7, 14, 14),
                              Symbols::image(QStringLiteral("copy"), 14, Qt::white, devicePixelRatioF()));
            painter.setPen(Qt::white);
            painter.drawText(badge.adjusted(30, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
        painter.restore();
    }
    m_thumbnails->endPass();
}

// A press only remembers the card. Whether it becomes a click or a drag is decided in the move and
// release handlers.
void HistoryStage::mousePressEvent(QMouseEvent *event)
{
    m_press.end();
    const std::optional<Placed> card = cardAt(event->position());
    if (!card || event->button() != Qt::LeftButton)
        return event->ignore(); // the backdrop around the cards closes the browser
    m_press.begin(event->position(), card->entry);
}

void HistoryStage::mouseMoveEvent(QMouseEvent *event)
{
    // While a pressed card is held, moves serve only the drag and the hover stays as it was.
    if (m_press.entry() && (event->buttons() & Qt::LeftButton)) {
        if (const std::optional<HistoryEntry> dragged = m_press.dragged(*event))
            HistoryBrowser::dragOut(m_model, *dragged, this);
        return;
    }
    // The hover is shared through the model, so it is cleared only when it names a card on this
    // stage; cardRect() is empty for others.
    const std::optional<Placed> card = cardAt(event->position());
    if (card)
        m_model.setHover(card->entry.id);
    else if (m_model.hover() && cardRect(*m_model.hover()).isValid())
        m_model.setHover(std::nullopt);
}

// The release acts on the card that was pressed, wherever the pointer is now. The entry is copied
// before the press ends, and the press ends before the model is told, since selecting or copying
// can set off further work.
void HistoryStage::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_press.entry())
        return event->ignore();
    const HistoryEntry entry = *m_press.entry();
    m_press.end();
    if (entry.id == m_model.selectedID()) {
        if (m_model.browser)
            m_model.browser->copySelected();
    } else {
        m_model.setSelectedID(entry.id);
    }
}

void HistoryStage::leaveEvent(QEvent *event)
{
    if (m_model.hover() && !cardRect(*m_model.hover()).isEmpty())
        m_model.setHover(std::nullopt);
    QWidget::leaveEvent(event);
}
