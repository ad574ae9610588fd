/*
 * Draws a frame from the middle of a zoom segment, darkens what the zoom leaves out and turns
 * clicks and drags into a focus point. choose() sends the point to the model and leaves m_focus
 * alone; the drawn focus moves only when setSegment() brings the new value in. A model change
 * merely repaints. Frames load asynchronously: m_frame's key tells whether a new one is needed,
 * and its generation whether a late result still counts.
 */
#include "RecordingEditor/FocusPicker.h"

#include "Localization/Localization.h"
#include "RecordingEditor/TimelineColors.h"

#include <cmath>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <utility>

FocusPicker::FocusPicker(TimelineModel &model, ZoomSegment segment, QPointF focus, QWidget *parent)
    : QWidget(parent), m_model(model), m_segment(std::move(segment)), m_focus(focus)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only when the size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumHeight(int(maximumHeight));
    setAccessibleName(L("放大的位置"));
    setAccessibleDescription(accessibilityValue(m_focus));
    // With EditorTimelineModel the connection ends with this widget, so the destructor need not
    // disconnect it.
    m_model.observe(this, [this] { update(); });
}

FocusPicker::~FocusPicker() { cancelLoad(); }

void FocusPicker::setSegment(const ZoomSegment &segment, QPointF focus)
{
    m_segment = segment;
    m_focus = focus;
    setAccessibleDescription(accessibilityValue(m_focus));
    // A hidden picker waits for showEvent() to load. load() returns early on an unchanged key, so
    // a new focus alone fetches no frame.
    if (isVisible())
        load();
    update();
}

QString FocusPicker::accessibilityValue(QPointF focus)
{
    // Cut toward zero: 0.999 reads 99, never 100.
    return L("横向 %ld%%，纵向 %ld%%", static_cast<long long>(std::trunc(focus.x() * 100)),
             static_cast<long long>(std::trunc(focus.y() * 100)));
}

// The height counts as at least 1 to avoid dividing by zero. A width of 0 gives 0, which the
// callers treat as no picture.
double FocusPicker::aspect() const
{
    const QSizeF size = m_model.clip().pixelSize;
    return size.width() / std::max(size.height(), 1.0);
}

// A 1920 × 1080 clip at width 280 needs 157.5, rounded up to 158; a 1080 × 1920 one would need
// about 498 and is held to the maximum.
int FocusPicker::heightForWidth(int width) const
{
    const double a = aspect();
    return a > 0 ? int(std::ceil(std::min(maximumHeight, width / a))) : 0;
}

QSize FocusPicker::sizeHint() const { return {280, heightForWidth(280)}; }

QRectF FocusPicker::pictureArea() const
{
    // Fitted, never filled: a tall clip is scaled down to the picker's 200 points.
    const double a = aspect();
    const double w = width(), h = std::min<double>(height(), maximumHeight);
    if (!(a > 0) || w <= 0 || h <= 0)
        return {};
    // In a 280 × 200 widget a 1080 × 1920 clip would be about 498 high, so it becomes 112.5 × 200
    // with its left edge at 83.75.
    QSizeF size(w, w / a);
    if (size.height() > h)
        size = QSizeF(h * a, h);
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void FocusPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath outline;
    outline.addRoundedRect(bounds, 8, 8);
    p.setClipPath(outline);

    const QRectF area = pictureArea();
    const double W = area.width(), H = area.height();
    // From here on coordinates count from the picture's corner, until resetTransform() below.
    p.translate(area.topLeft());
    if (m_frame.image.isNull())
        p.fillRect(QRectF(0, 0, W, H), TimelineColors::primary(this, 0.08));
    else
        p.drawImage(QRectF(0, 0, W, H), m_frame.image);

    const QRectF r = m_model.visibleContentRect(m_model.scale(m_segment), m_focus);
    const QRectF visible(r.x() * W, r.y() * H, r.width() * W, r.height() * H);
    QPainterPath dim;
    // Odd-even filling leaves the overlap of the two rectangles empty, so only the part outside
    // the visible area is darkened.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(0, 0, W, H));
    dim.addRect(visible);
    p.fillPath(dim, QColor::fromRgbF(0, 0, 0, 0.45f));

    const QColor zoom = TimelineColors::zoom();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(zoom, 2));
    // The inset of 1 is half the pen's width, which keeps the line inside the visible area.
    p.drawRoundedRect(visible.adjusted(1, 1, -1, -1), 3, 3);

    const QRectF dot(W * m_focus.x() - 4.5, H * m_focus.y() - 4.5, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(zoom);
    p.drawEllipse(dot);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));

    // The border belongs to the whole widget, not the picture, and is drawn unclipped so that the
    // rounded clip does not shave its edge.
    p.resetTransform();
    p.setClipping(false);
    p.setPen(QPen(TimelineColors::primary(this, 0.1), 1));
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

void FocusPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pictureArea().contains(event->position())) {
        event->ignore();
        return;
    }
    choose(event->position());
}

void FocusPicker::mouseMoveEvent(QMouseEvent *event)
{
    // Unlike a press, a drag is not tested against the picture, so it goes on past the edge.
    if (event->buttons() & Qt::LeftButton)
        choose(event->position());
}

void FocusPicker::choose(QPointF widgetPoint)
{
    // The preview shows the zoom being edited.
    const double now = m_model.currentTime();
    // Seeks only when the playhead is outside the segment; both ends count as inside, so a drag
    // does not keep restarting the seek once it is there.
    if (now < m_segment.start || now > m_segment.end)
        m_model.seek(m_segment.start, false);
    const QRectF area = pictureArea();
    // With the picture 112.5 wide and starting at 83.75, a click at x = 140 gives 56.25 / 112.5 =
    // 0.5.
    const QPointF l = widgetPoint - area.topLeft();
    // Past the picture's edge as it is: the model limits each coordinate.
    m_model.setFocus(QPointF(l.x() / std::max(area.width(), 1.0), l.y() / std::max(area.height(), 1.0)), m_segment);
}

std::pair<int, long long> FocusPicker::frameKey() const
{
    // A new frame for another segment, or when the middle moves into another half-second step.
    const double middle = (m_segment.start + m_segment.end) / 2;
    // For a segment from 2 to 4.2 the middle is 3.1 and the step 6; an end of 4.4 keeps step 6,
    // while 4.6 gives 7 and a new frame.
    return {m_segment.id, std::llround(2 * middle)};
}

void FocusPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void FocusPicker::hideEvent(QHideEvent *event)
{
    cancelLoad();
    QWidget::hideEvent(event);
}

// Cancelling may come too late for a result already on its way, so the new generation makes its
// continuation drop it. Clearing the key lets the next load() fetch again even for the same
// segment.
void FocusPicker::cancelLoad()
{
    if (m_frame.task.isRunning())
        m_frame.task.cancel();
    m_frame.key.reset();
    ++m_frame.generation;
}

void FocusPicker::load()
{
    const auto key = frameKey();
    if (m_frame.key == key)
        return;
    cancelLoad();
    m_frame.key = key;
    // Taken after cancelLoad() has raised it, so it matches until the next cancel.
    const quint64 generation = m_frame.generation;
    m_frame.task = m_model.frame((m_segment.start + m_segment.end) / 2, frameWidth);
    // qApp as the context runs this on the main thread, even if the picker is gone by then; self
    // must therefore be tested before any member is touched. Taking the future instead of the
    // image lets the continuation run for a cancelled load too.
    m_frame.task.then(qApp, [self = QPointer(this), this, generation](QFuture<QImage> done) {
        // Without a frame the last one (or the placeholder) stays.
        if (!self || generation != m_frame.generation || done.isCanceled() || done.resultCount() == 0)
            return;
        const QImage image = done.result();
        if (!image.isNull()) {
            m_frame.image = image;
            update();
        }
    });
}
