// The desk's viewport (zoom, fitting, placement) and its look preview: the capture dressed with
// the beautify style, rendered off the main thread after a pause, the marks kept on top.
#include "Desk/EditorDesk.h"

#include "Annotation/AnnotationRenderer.h"
#include "Common/WorkPools.h"
#include "Desk/DeskView.h"
#include "Desk/LookItem.h"
#include "Editor/EditorCanvas.h"
#include "Logging/Logging.h"

#include <cmath>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

namespace {

// A size of 1920 by 1080 pixels reads "1920 × 1080".
QString pixelSizeText(QSize size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

} // namespace

// --- viewport -----------------------------------------------------------------------------------

QString EditorDesk::sizeText() const { return m_sizeLabel->text(); }

QString EditorDesk::zoomText() const { return m_zoomLabel->text(); }

// Follows what showLook last put up, so it stays unchanged while a new look is still rendering.
bool EditorDesk::showsLook() const { return m_lookItem->isVisible(); }

void EditorDesk::refreshZoom() { m_zoomLabel->setText(DeskViewport::zoomText(m_view->magnification())); }

void EditorDesk::zoom(DeskViewport::Zoom step)
{
    if (m_closed)
        return;
    // A zoom step ends the fitted state, so later window resizes leave the chosen magnification
    // alone.
    m_fitsWindow = false;
    m_view->setMagnification(DeskViewport::zoomed(m_view->magnification(), step));
    refreshZoom();
}

void EditorDesk::fit()
{
    if (m_closed)
        return;
    m_fitsWindow = true;
    // Stored before it is applied, so that boundsChanged can tell this magnification from one set
    // elsewhere.
    m_fitted = DeskViewport::fittingMagnification(m_view->available(), m_view->documentSize(), m_isLong);
    m_view->setMagnification(*m_fitted);
    refreshZoom();
}

void EditorDesk::boundsChanged()
{
    if (m_closed)
        return;
    // This is the viewport size without scroll bars, so a bar that appears or goes does not count
    // as a resize.
    const QSize viewport = m_view->maximumViewportSize();
    if (viewport != m_lastViewport) {
        // Remembered before fit runs, so a nested call does not see the same resize as new.
        m_lastViewport = viewport;
        layoutProperties();
        if (m_fitsWindow) {
            fit();
            return;
        }
    }
    // The viewport is the same but the magnification has left the fitted value, so something other
    // than fit changed it and the desk stops following the window.
    if (m_fitsWindow && m_fitted && std::abs(m_view->magnification() - *m_fitted) > DeskViewport::fitTolerance)
        m_fitsWindow = false;
    refreshZoom();
}

void EditorDesk::place(QScreen *screen)
{
    // A hidden window has no dependable frame yet, so its borders count as zero. A frame of 816 by
    // 639 around 800 by 600 gives 16 by 39, and a toolbar 40 high makes the chrome 16 by 79.
    const QSize frameExtra = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const QSize chrome(frameExtra.width(), frameExtra.height() + m_toolbar->sizeHint().height());
    const std::optional<QRect> usable = screen ? std::optional(screen->availableGeometry()) : std::nullopt;
    const QRect frame = DeskViewport::place(usable, chrome, m_view->documentSize());
    // resize takes the size without the frame, while move takes the corner of the frame.
    resize(frame.size() - frameExtra);
    move(frame.topLeft());
    // Forgetting the old viewport makes the next boundsChanged treat its size as new. The layout
    // is then activated so that fit measures the view at its new size.
    m_lastViewport = QSize();
    if (QLayout *l = layout())
        l->activate();
    fit();
}

// --- look preview -------------------------------------------------------------------------------

void EditorDesk::refreshLook()
{
    refresh();
    // The pause gathers quick changes into one render, since each new state restarts the timer.
    updateLook(120);
}

QFuture<void> EditorDesk::prepareLook()
{
    refresh();
    updateLook(0);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> settled = promise->future();
    promise->start();
    // updateLook has just decided whether a render is due. If none is, there is nothing to wait
    // for; otherwise lookSettled finishes the promise.
    if (!m_rendering)
        promise->finish();
    else
        m_lookWaiters << promise;
    QPointer<EditorDesk> self(this);
    // The returned future finishes after this step, so a caller waiting on it finds the window
    // already placed.
    return settled.then(this, [self] {
        // Sized for the dressed picture once there is one.
        if (self && !self->m_closed && self->showsLook())
            self->place(self->m_openScreen ? self->m_openScreen.data() : QGuiApplication::primaryScreen());
    });
}

void EditorDesk::lookSettled()
{
    // The list is emptied first, so code set off by finish() can add a waiter without disturbing
    // the loop.
    const auto waiters = std::exchange(m_lookWaiters, {});
    for (const auto &waiter : waiters)
        waiter->finish();
}

void EditorDesk::updateLook(int delayMs)
{
    if (m_closed)
        return;
    const BeautifyStyle current = style();
    std::optional<int> marks;
    // Marks count towards the look only when the last finished one had this style, a frame and a
    // backdrop. Then moving from revision 4 to 5 makes a new state and a new render; otherwise
    // drawing leaves the look alone.
    if (current.frameOn && m_backdropOnScreen && m_backdropOnScreen->first == current && m_backdropOnScreen->second)
        marks = m_revisions.revision();
    const LookState state{current, marks};
    // This also holds while the same state is still being rendered, so that render is not
    // restarted.
    if (m_shownLook == state)
        return;
    m_shownLook = state;
    m_lookTimer.stop();
    // Makes running work stale: a render started as generation 7 finds 8 here and drops its
    // result.
    ++m_lookGeneration;
    if (!current.isPlain() && dress && !m_canvas->image().isNull()) {
        m_rendering = true;
        m_lookTimer.start(std::max(delayMs, 0));
        return;
    }
    // Without a look to render, the bare capture shows at once and waiters of an abandoned render
    // are released too.
    m_rendering = false;
    showLook(std::nullopt, {}, false);
    lookSettled();
}

// Works in stages: burn in the marks if needed, dress the picture, cut the covers, show the
// result. The steps chained on this object run on its thread, and each checks that its generation
// is still current.
void EditorDesk::renderLook(quint64 generation)
{
    if (m_closed || generation != m_lookGeneration || !m_shownLook)
        return;
    // The workers get copies taken here, so they never touch the canvas while it is being edited.
    const LookState state = *m_shownLook;
    const QImage image = m_canvas->image();
    const QSizeF size = m_shotSize;
    const bool burns = state.marks.has_value();
    const std::vector<Annotation> marks = burns ? m_canvas->annotations() : std::vector<Annotation>();
    QPointer<EditorDesk> self(this);
    const auto current = [self, generation] { return self && !self->m_closed && self->m_lookGeneration == generation; };

    QFuture<QImage> base =
        !burns ? QtFuture::makeReadyFuture(image) : runTask(WorkPools::encoding(), [image, size, marks] {
            const QImage drawn = AnnotationRenderer::render(image, size, marks, false);
            // If drawing the marks fails, the look is still made from the bare capture.
            return drawn.isNull() ? image : drawn;
        });
    const double scale = m_scale;
    const Dress dressHook = dress;
    base.then(this,
              [current, dressHook, scale, state](const QImage &picture) {
                  if (!current())
                      return QtFuture::makeReadyFuture(std::optional<Dressing::Placed>());
                  // Taking the future instead of its value lets a failure be caught here. It
                  // becomes an empty look, and showLook falls back to the capture.
                  return dressHook(picture, scale, state.style).then([](QFuture<Dressing::Placed> f) {
                      try {
                          return std::optional(f.result());
                      } catch (const std::exception &e) {
                          qCWarning(lcCapture) << "the desk's look could not be rendered:" << e.what();
                      } catch (...) {
                          qCWarning(lcCapture) << "the desk's look could not be rendered";
                      }
                      return std::optional<Dressing::Placed>();
                  });
              })
        .unwrap()
        .then(this,
              [current](const std::optional<Dressing::Placed> &look) {
                  using Result = std::pair<std::optional<Dressing::Placed>, QList<Cover>>;
                  if (!current() || !look || look->placement.covers.isEmpty())
                      return QtFuture::makeReadyFuture(Result{look, {}});
                  return runTask(WorkPools::encoding(), [look] { return Result{look, coverImages(*look)}; });
              })
        .unwrap()
        .then(this,
              [self, current, state, burns](const std::pair<std::optional<Dressing::Placed>, QList<Cover>> &done) {
                  // A stale run leaves the waiters alone; the newer updateLook call answers for
                  // them.
                  if (!current())
                      return;
                  const auto &[look, covers] = done;
                  const bool marksShow = state.style.frameOn && look && look->placement.hasBackdrop;
                  // Has to be set before updateLook runs below, which reads it to decide whether
                  // the marks belong to the look.
                  self->m_backdropOnScreen = std::make_pair(state.style, marksShow);
                  self->m_rendering = false;
                  self->showLook(look, covers, marksShow);
                  // A framed capture on a backdrop shows its marks burnt in under the live canvas.
                  if (marksShow && !burns && !self->m_canvas->annotations().empty())
                      self->updateLook(0);
                  // If a second pass with burnt-in marks has just begun, the waiters stay until
                  // that one shows.
                  if (!self->m_rendering)
                      self->lookSettled();
              });
}

// Cuts out the parts of the dressed picture that must lie over the live canvas. It uses no desk
// state, so it can run on a worker.
QList<EditorDesk::Cover> EditorDesk::coverImages(const Dressing::Placed &look)
{
    QList<Cover> covers;
    const QImage &picture = look.image;
    for (const ShotCover &cover : look.placement.covers) {
        // Grows outwards to whole pixels: from x 10.4 with width 30.2, the piece runs from 10 to
        // 41 and is 31 wide. The exact edge is restored by the clip below.
        const QRect r = cover.rect.toAlignedRect().intersected(picture.rect());
        if (r.width() < 1 || r.height() < 1)
            continue;
        QImage piece(r.size(), QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        QPainter p(&piece);
        // Lets the covers, shapes and picture be drawn in the picture's own coordinates.
        p.translate(-r.topLeft());
        p.setClipRect(cover.rect);
        if (cover.shape) {
            QPainterPath shape = *cover.shape;
            shape.setFillRule(Qt::OddEvenFill);
            p.setClipPath(shape, Qt::IntersectClip);
        }
        p.drawImage(r.topLeft(), picture, r);
        if (cover.mask) {
            // Keeps what is already drawn only as far as the mask is opaque.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(cover.rect, *cover.mask);
        }
        p.end();
        covers << Cover{piece, QRectF(r)};
    }
    return covers;
}

void EditorDesk::showLook(const std::optional<Dressing::Placed> &look, const QList<Cover> &covers, bool marksShow)
{
    // The canvas point in the middle of the view is noted before anything moves, so the same spot
    // can be centred again at the end.
    const QPointF anchor = m_canvasItem->mapFromScene(m_view->centre());
    const QSizeF before = m_view->documentSize();
    for (LookItem *item : std::as_const(m_coverItems))
        delete item;
    m_coverItems.clear();
    const double s = m_scale;
    const QPointF origin(DeskViewport::margin, DeskViewport::margin);
    QSizeF content;
    QRectF visible, shot;
    if (look) {
        // Pixels become points: 2400 pixels at scale 2 are 1200 points.
        const QSizeF dressed = QSizeF(look->image.size()) / s;
        content = dressed;
        m_lookItem->setRect(QRectF(origin, dressed));
        m_lookItem->setImage(look->image);
        m_lookItem->setVisible(true);
        const ShotPlacement &p = look->placement;
        shot = QRectF(p.shot.topLeft() / s + origin, p.shot.size() / s);
        visible = QRectF(p.visible.topLeft() / s + origin, p.visible.size() / s);
        QPainterPath area;
        // The path starts at zero because the mark area itself is moved to the visible corner
        // further down.
        area.addRoundedRect(QRectF(QPointF(0, 0), visible.size()), p.cornerRadius / s, p.cornerRadius / s);
        m_markArea->setPath(area);
        for (const Cover &cover : covers) {
            auto *item = new LookItem;
            item->setRect(QRectF(cover.rect.topLeft() / s + origin, cover.rect.size() / s));
            item->setImage(cover.image);
            item->setZValue(1);
            m_view->scene()->addItem(item);
            m_coverItems << item;
        }
        m_sizeLabel->setText(pixelSizeText(look->image.size()));
    } else {
        content = m_shotSize;
        m_lookItem->setVisible(false);
        m_lookItem->setImage(QImage());
        visible = shot = QRectF(origin, m_shotSize);
        QPainterPath area;
        area.addRect(QRectF(QPointF(0, 0), m_shotSize));
        m_markArea->setPath(area);
        m_sizeLabel->setText(pixelSizeText(m_pixelSize));
    }
    m_markArea->setPos(visible.topLeft());
    // The canvas is placed relative to the mark area. A shot at y 80 whose visible part starts at
    // y 92 gives an offset of -12.
    const QPointF inside = shot.topLeft() - visible.topLeft();
    // The canvas keeps the capture's points whatever size it shows at.
    const double k = m_shotSize.width() > 0 ? shot.width() / m_shotSize.width() : 1;
    // A capture 800 points wide shown 600 wide gets scale 0.75, so mark coordinates need no
    // conversion.
    m_canvasItem->setPos(inside);
    m_canvasItem->setScale(k);
    m_baseItem->setRect(QRectF(inside, m_shotSize * k));
    m_baseItem->setVisible(!look || marksShow);
    m_canvas->setOutlined(!look);
    m_canvas->update();

    const QSizeF document = DeskViewport::documentSize(content);
    m_view->setDocumentSize(document);
    // With an unchanged document size, the zoom and scroll position are left as they are.
    if (document == before)
        return;
    // A fitted ordinary picture is done after this; a long one goes on to be centred on the
    // remembered spot.
    if (m_fitsWindow) {
        fit();
        if (!m_isLong)
            return;
    }
    m_view->centreOn(m_canvasItem->mapToScene(anchor));
    refreshZoom();
}
