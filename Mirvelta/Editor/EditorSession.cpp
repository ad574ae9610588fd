/*
 * Runs one editing session on a panel above a screen: it wires canvas, toolbar and properties bar
 * together and turns keys, buttons and clicks into commands. Keys go through eventFilter and
 * keyAction to perform, toolbar buttons go straight to perform, and commands that end the session
 * go on to finish, close and then m_onOutput. Changes on the canvas come back through
 * refreshToolbar, which also places the bars again. m_region is in global points while the views
 * use panel coordinates, so m_screenFrame's corner is subtracted or added between them. m_finished
 * is the shared switch that silences late calls.
 */
#include "Editor/EditorSession.h"

#include "Annotation/AnnotationRenderer.h"
#include "Capture/CaptureEngine.h"
#include "Desktop.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorKeys.h"
#include "Editor/EditorProperties.h"
#include "Editor/EditorToolbar.h"
#include "Glass/GlassLabel.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Selection/OverlayWindow.h"
#include "Selection/SelectionViews.h"
#include "Shortcuts/KeyPress.h"

#include <cmath>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr auto tipDelay = std::chrono::milliseconds(450);
// For this long after a visible tip goes away, the next button shows its tip without the delay.
constexpr auto tipWarmth = std::chrono::milliseconds(600);
constexpr auto noticeTime = std::chrono::milliseconds(1400);
constexpr int noticeFadeMilliseconds = 250;

// Rounds outward so a fractional size is never cut off: x 10.4 with width 20.2 ends at 30.6 and
// becomes 10 to 31, width 21.
QRect outward(const QRectF &r) { return r.toAlignedRect(); }

} // namespace

EditorSession::EditorSession(QScreen *screen, QRectF region, CaptureAction action,
                             std::optional<RunningApplication> previousApp, EditorKeyMap keys, OverlayWindow *window,
                             std::optional<AspectRatio> ratio, OnOutput onOutput, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
    , m_screenFrame(screen ? QRectF(screen->geometry()) : QRectF())
    , m_region(region)
    , m_scale(screen ? screen->devicePixelRatio() : 1)
    , m_action(action)
    , m_previousApp(std::move(previousApp))
    , m_window(window ? window : new OverlayWindow(screen))
    , m_onOutput(std::move(onOutput))
    , m_keys(std::move(keys))
{
    beep = [] { QApplication::beep(); };
    // The overlay's own views stay under ours until ours are up, so nothing flashes between them.
    m_content = new QWidget(m_window);
    m_content->setGeometry(QRect(QPoint(0, 0), m_screenFrame.size().toSize()));
    m_backdropView = new BackdropView(m_content);
    m_backdropView->setGeometry(m_content->rect());
    // From global to panel coordinates: on a screen starting at x 1920, a region at x 2000 lies at
    // 80.
    m_canvas = new EditorCanvas(m_region.translated(-m_screenFrame.topLeft()), m_content);
    m_canvas->setGeometry(m_content->rect());
    m_canvas->setBackdropView(m_backdropView);
    m_canvas->setRatio(ratio);
    // The same choice is made in onPrimaryAction below; the two must agree, or the canvas's
    // primary action and the toolbar's main command would differ.
    m_toolbar = new EditorToolbar(m_keys, action.saves() ? EditorCommand::saveFile : EditorCommand::copy, m_content);
    m_properties = new EditorProperties(m_content);
    m_notice = new GlassLabel(m_content);
    m_notice->hide();
    m_noticeOpacity = new QGraphicsOpacityEffect(m_notice);
    m_notice->setGraphicsEffect(m_noticeOpacity);
    m_noticeFade = new QPropertyAnimation(m_noticeOpacity, "opacity", this);
    m_noticeFade->setDuration(noticeFadeMilliseconds);
    m_noticeFade->setStartValue(1.0);
    m_noticeFade->setEndValue(0.0);
    connect(m_noticeFade, &QPropertyAnimation::finished, m_notice, &QWidget::hide);
    m_tip = new ToolTip(m_content);
    m_tip->hide();

    // The destructor only schedules the panel's deletion, so these callbacks can outlive the
    // session; the guarded pointer turns them into no-ops then.
    QPointer<EditorSession> self(this);
    m_canvas->onPrimaryAction = [self] {
        if (self)
            self->perform(self->m_action.saves() ? EditorCommand::saveFile : EditorCommand::copy);
    };
    m_canvas->onCancel = [self] {
        if (self)
            self->canvasCancel();
    };
    m_canvas->onChange = [self] {
        if (self)
            self->refreshToolbar();
    };
    m_canvas->onMoveSelection = [self](const QRectF &r, bool finished) {
        if (self)
            self->moveSelection(r, finished);
    };
    m_toolbar->onCommand = [self](EditorCommand c) {
        if (self)
            self->perform(c);
    };
    m_toolbar->onHover = [self](const std::optional<ToolbarHint> &hint, QRect over) {
        if (self)
            self->hover(hint, over);
    };
    m_properties->drive(m_canvas, [self] {
        if (self)
            self->refreshToolbar();
    });

    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, m_noticeFade, [this] { m_noticeFade->start(); });
    m_tipTimer.setSingleShot(true);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        if (m_pendingTip)
            showTip(m_pendingTip->first, m_pendingTip->second);
    });
    // Starts expired, so the first tip waits its full delay.
    m_tipWarmUntil = QDeadlineTimer(0);
    refreshToolbar();
}

EditorSession::~EditorSession()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
    // Deleted later rather than at once, since the session may be destroyed from inside an event
    // handler of one of these widgets.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

void EditorSession::show()
{
    m_content->show();
    m_content->raise();
    // The overlay's views under ours are no longer needed once ours show.
    for (QWidget *child : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_content)
            child->hide();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_canvas->setFocus(Qt::OtherFocusReason);
    // show() may run again; the flag keeps the filter installed once and tells close() and the
    // destructor whether to remove it.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    // Needs the panel shown first, because windowHandle() is null until the native window exists.
    takeKeyboard();
}

void EditorSession::takeKeyboard()
{
    // Another client may hold the keyboard for a moment (the menu closing, a hot key's grab): try
    // again for about a second.
    if (m_finished || !m_window)
        return;
    QWindow *handle = m_window->windowHandle();
    if (Desktop::system().appWindows().takeKeyboard(handle))
        return;
    // Makes 20 attempts in all, with 19 waits of 50 ms between them, about 950 ms, before it gives
    // up with a warning.
    if (++m_keyboardTries < 20)
        QTimer::singleShot(50, this, [this] { takeKeyboard(); });
    else
        qCWarning(lcCapture) << "the editor could not take the keyboard";
}

void EditorSession::activate()
{
    if (m_finished || !m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
    // While text is typed the focus stays where it is, so activation does not pull it away from
    // the text.
    if (!m_canvas->isEditingText())
        m_canvas->setFocus(Qt::OtherFocusReason);
}

void EditorSession::setBackdrop(const QImage &image, bool movable)
{
    m_canvas->setBackdrop(image);
    // This is one-way: a later call with movable true does not bring the callback back.
    if (!movable)
        m_canvas->onMoveSelection = nullptr;
}

void EditorSession::setImage(const QImage &image, std::optional<double> scale, std::optional<QRectF> region)
{
    if (region && *region != m_region) {
        m_region = *region;
        m_canvas->setImageRect(m_region.translated(-m_screenFrame.topLeft()));
    }
    // Picture pixels per point: 800 pixels across 400 points give 2. The lower bound of 1 avoids
    // dividing by zero for an empty region.
    m_scale = scale ? *scale : double(image.width()) / std::max(m_region.width(), 1.0);
    m_canvas->setImage(image);
    refreshToolbar();
}

void EditorSession::setBeautify(std::pair<bool, bool> on)
{
    m_beautify = on;
    refreshToolbar();
}

void EditorSession::refreshToolbar()
{
    const std::optional<EditorTool> tool = m_canvas->tool();
    m_toolbar->updateState(tool, m_canvas->canUndo(), !m_canvas->image().isNull());
    m_toolbar->updateLooks(m_beautify.first, m_beautify.second);
    m_properties->showChoicesOf(*m_canvas);
    // Last, because showChoicesOf decides whether the properties bar is shown and how large it is.
    layoutBars();
}

QRectF EditorSession::barArea() const
{
    const QRectF usable = m_screen ? QRectF(m_screen->availableGeometry()) : m_screenFrame;
    return usable.translated(-m_screenFrame.topLeft()).adjusted(6, 6, -6, -6);
}

void EditorSession::layoutBars()
{
    const QRectF area = barArea();
    // Only the visible part of the selection counts, so a selection reaching past the panel does
    // not drag the bars out with it.
    const QRectF s = m_canvas->imageRect().intersected(QRectF(m_canvas->rect()));
    m_toolbar->adjustSize();
    const QSizeF t = m_toolbar->sizeHint();
    const bool withProperties = !m_properties->isHidden();
    const QSizeF pp = withProperties ? QSizeF(m_properties->sizeHint()) : QSizeF(0, 0);
    // Both bars are placed as one block. With a 40 high toolbar and 34 high properties the block
    // is 80; below a selection ending at 900 it needs room down to 988, the toolbar goes to 908
    // and the properties to 954.
    const double stack = t.height() + (withProperties ? 6 + pp.height() : 0);
    // Lines up the toolbar's right edge with the selection's. With the area starting at 6 and a
    // toolbar 400 wide, a selection ending at 1000 gives 600, while one ending at 300 would give
    // -100 and is held at 6.
    const double x = std::max(area.left(), std::min(s.right(), area.right()) - t.width());
    double y = 0, py = 0;
    if (s.bottom() + 8 + stack <= area.bottom()) {
        // Below the selection, the properties under the toolbar.
        y = s.bottom() + 8;
        py = y + t.height() + 6;
    } else if (area.top() <= s.top() - 8 - stack) {
        // Above it, the properties over the toolbar.
        y = s.top() - 8 - t.height();
        py = y - 6 - pp.height();
    } else {
        // Inside it, at its bottom.
        y = std::min(area.bottom(), s.bottom() - 8) - t.height();
        py = y - 6 - pp.height();
    }
    const QRect frame = outward(QRectF(x, y, t.width(), t.height()));
    // An open or pending tip was meant for the toolbar's old place, so it is dropped before the
    // toolbar moves.
    if (frame != m_toolbar->geometry())
        hover(std::nullopt, QRect());
    m_toolbar->setGeometry(frame);
    m_toolbar->raise();
    if (withProperties) {
        const double px = std::max(area.left(), std::min(area.right() - pp.width(), x));
        m_properties->setGeometry(outward(QRectF(px, py, pp.width(), pp.height())));
        m_properties->raise();
    }
}

// --- keys ---------------------------------------------------------------------------------------

EditorSession::KeyAction EditorSession::keyAction(const QKeyEvent &event) const
{
    const KeyPress press = KeyPress::fromEvent(event);
    const auto run = [](EditorCommand c) { return KeyAction{KeyAction::perform, c}; };
    const KeyAction consume{KeyAction::consume, std::nullopt};
    // Past this point there are no modifiers and no text is being edited. Escape during typing has
    // therefore already been passed on to the text.
    if (const std::optional<KeyAction> shared = EditorKeys::shared(press, *m_canvas))
        return *shared;
    // Checked before auto-repeat and the key map, so a held Escape still cancels and no mapping
    // can take it over.
    if (event.key() == Qt::Key_Escape || press.keysym == XKB_KEY_Escape)
        return run(EditorCommand::cancel);
    // A held tool key would otherwise switch its tool on and off with every repeat.
    if (event.isAutoRepeat())
        return consume;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (!it.value().matches(press))
            continue;
        const EditorCommand command = it.key();
        // Tools cannot change in the middle of a drag; the key is swallowed rather than saved for
        // later.
        if (int(command) <= int(EditorCommand::highlight) && m_canvas->isDragging())
            return consume;
        return run(command);
    }
    return consume;
}

bool EditorSession::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sits on the whole application, so events for other windows and for objects that
    // are not widgets are let through.
    if (m_finished || !widget || !m_window || widget->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const KeyAction action = keyAction(*key);
    if (action.kind == KeyAction::pass)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so no shortcut of a widget takes the key before the key-down reaches us.
        event->accept();
        return true;
    }
    // A key a widget ignores travels up to its parents; it is acted on once.
    if (m_lastKey == event && m_lastKeyTime == key->timestamp())
        return true;
    // A later event can lie at the same address, so the timestamp is kept beside it. The pointer
    // is only compared, never followed.
    m_lastKey = event;
    m_lastKeyTime = key->timestamp();
    if (action.kind == KeyAction::perform)
        perform(*action.command);
    return true;
}

void EditorSession::perform(EditorCommand command)
{
    if (m_finished)
        return;
    // Commands up to highlight carry the same numbers as EditorTool, which the cast relies on; a
    // new or reordered entry in one enum has to be matched in the other.
    if (int(command) <= int(EditorCommand::highlight)) {
        const auto tool = EditorTool(int(command));
        m_canvas->endTextEditing(true);
        // Choosing the current tool again puts it away.
        m_canvas->setTool(m_canvas->tool() == tool ? std::nullopt : std::optional(tool));
        refreshToolbar();
        return;
    }
    switch (command) {
    case EditorCommand::undo: m_canvas->undo(); break;
    case EditorCommand::pin: finish(EditorOutput::pin); break;
    case EditorCommand::ocr: finish(EditorOutput::ocr); break;
    case EditorCommand::scroll: finish(EditorOutput::scroll); break;
    case EditorCommand::deviceFrame:
    case EditorCommand::background:
        if (onToggleLook)
            onToggleLook(command);
        break;
    case EditorCommand::cancel: finish(EditorOutput::cancel); break;
    case EditorCommand::saveFile: finish(EditorOutput::saveFile); break;
    case EditorCommand::copy:
    case EditorCommand::copyCommand: finish(EditorOutput::copy); break;
    case EditorCommand::saveAs: finish(EditorOutput::saveAs); break;
    default: break;
    }
}

// Steps back one level per call: typing ends first, and a canvas without annotations cancels the
// session. With annotations, the tool is put away, and the next call only shows the notice, so the
// work stays.
void EditorSession::canvasCancel()
{
    if (m_finished)
        return;
    if (m_canvas->isEditingText()) {
        m_canvas->endTextEditing(true);
        refreshToolbar();
    } else if (m_canvas->annotations().empty()) {
        perform(EditorCommand::cancel);
    } else if (!m_canvas->tool()) {
        flash(L("已有标注，右键不会丢弃；按 Esc 放弃截图"), QStringLiteral("hand"));
    } else {
        m_canvas->setTool(std::nullopt);
        refreshToolbar();
    }
}

// --- the selection ------------------------------------------------------------------------------

void EditorSession::moveSelection(const QRectF &r, bool finished)
{
    const QImage backdrop = m_canvas->backdrop();
    if (backdrop.isNull())
        return;
    const QRectF view(m_canvas->rect());
    const double sx = double(backdrop.width()) / std::max(view.width(), 1.0);
    QImage image;
    if (!finished) {
        // Fast enough for every pointer step; the final cut below is the exact one.
        const double sy = view.height() >= 1 ? double(backdrop.height()) / view.height() : backdrop.height();
        // Floor and ceil take in partly covered pixels: at scale 1.5, points 10.5 to 20.5 become
        // 15.75 to 30.75, cut as pixels 15 to 31, 16 wide.
        const int x0 = int(std::floor(r.left() * sx)), y0 = int(std::floor(r.top() * sy));
        const QRect pixels = QRect(x0, y0, std::max(int(std::ceil(sx * r.right())) - x0, 1),
                                   std::max(int(std::ceil(sy * r.bottom())) - y0, 1))
                                 .intersected(backdrop.rect());
        // Nothing has been stored yet, so a selection off the backdrop keeps the previous region
        // and picture together.
        if (pixels.width() < 1 || pixels.height() < 1)
            return;
        image = backdrop.copy(pixels);
    } else {
        const std::optional<QImage> cut = CaptureEngine::crop(backdrop, r, sx);
        if (!cut)
            return;
        image = *cut;
    }
    m_region = r.translated(m_screenFrame.topLeft());
    m_scale = sx;
    m_canvas->setImageRect(r);
    m_canvas->setImage(image);
    layoutBars();
}

// --- tooltips and notices -----------------------------------------------------------------------

void EditorSession::hover(const std::optional<ToolbarHint> &hint, QRect over)
{
    // Cleared on every call, so a tip still waiting for the last button cannot appear over the
    // next one.
    m_tipTimer.stop();
    m_pendingTip.reset();
    if (!hint) {
        // Only a tip that was really seen starts the warm time; brushing over a button does not.
        if (m_tip->isVisible())
            m_tipWarmUntil = QDeadlineTimer(tipWarmth);
        m_tip->hide();
        return;
    }
    if (!m_tipWarmUntil.hasExpired()) {
        showTip(*hint, over);
        return;
    }
    m_pendingTip = std::make_pair(*hint, over);
    m_tipTimer.start(tipDelay);
}

void EditorSession::showTip(const ToolbarHint &hint, QRect over)
{
    if (m_finished || m_toolbar->isHidden())
        return;
    m_tip->showHint(hint);
    const QSizeF t = m_tip->sizeHint();
    // The hovered rectangle comes in toolbar coordinates, while the tip is placed in those of the
    // content widget.
    const QRect button(m_toolbar->mapTo(m_content, over.topLeft()), over.size());
    const QRectF area = barArea();
    const QRectF bar = m_toolbar->geometry();
    const QRectF s = m_canvas->imageRect().intersected(QRectF(m_canvas->rect()));
    const bool withProperties = !m_properties->isHidden();
    const QRectF props = m_properties->geometry();
    QList<double> candidates;
    const double below = bar.bottom() + 6, above = bar.top() - 6 - t.height();
    // Tries the side facing away from the selection's centre first.
    if (bar.center().y() > s.center().y())
        candidates << below << above;
    else
        candidates << above << below;
    if (withProperties)
        candidates << props.top() - 6 - t.height() << props.bottom() + 6;
    std::optional<double> y;
    for (double c : candidates) {
        const bool inside = c >= area.top() && c + t.height() <= area.bottom();
        // Compares heights only. With the toolbar at 908 to 948, properties at 954 to 988 and a
        // tip 28 high, below would be 954 to 982 and meets the properties, so the tip goes above,
        // at 874.
        const bool clear = !withProperties || c + t.height() <= props.top() || c >= props.bottom();
        if (inside && clear) {
            y = c;
            break;
        }
    }
    // No free place: the preferred one is pushed inside the area, even if it overlaps a bar.
    if (!y)
        y = std::max(area.top(), std::min(area.bottom() - t.height(), candidates.first()));
    const double x = std::max(area.left(), std::min(area.right() - t.width(), button.center().x() - t.width() / 2));
    m_tip->setGeometry(outward(QRectF(x, *y, t.width(), t.height())));
    m_tip->show();
    m_tip->raise();
}

void EditorSession::flash(const QString &text, const std::optional<QString> &symbol)
{
    if (m_finished)
        return;
    m_notice->setText(text);
    m_notice->setSymbol(symbol);
    const QSize size = m_notice->fit(360);
    const QRectF area = barArea();
    QRectF bars = m_toolbar->geometry();
    if (!m_properties->isHidden())
        bars = bars.united(m_properties->geometry());
    // Over the bars; under them when there is no room above.
    double y = bars.top() - 8 - size.height();
    if (y < area.top())
        y = bars.bottom() + 8;
    // QRect::right() is x + width - 1, so the 1 makes the notice end flush with the toolbar.
    double x = m_toolbar->geometry().right() + 1 - size.width();
    x = std::max(area.left(), std::min(area.right() - size.width(), x));
    y = std::max(area.top(), std::min(area.bottom() - size.height(), y));
    m_notice->setGeometry(outward(QRectF(QPointF(x, y), QSizeF(size))));
    // A new notice may arrive while the last one fades; it has to start fully opaque, and starting
    // the timer again gives it the full time.
    m_noticeFade->stop();
    m_noticeOpacity->setOpacity(1);
    m_notice->show();
    m_notice->raise();
    m_noticeTimer.start(noticeTime);
}

// --- the end ------------------------------------------------------------------------------------

void EditorSession::finish(EditorOutput output)
{
    // Typing and a selection drag are settled first, because the picture, its rectangle and the
    // annotations are read below.
    m_canvas->endTextEditing(true);
    m_canvas->finishSelectionDragIfNeeded();
    std::optional<QImage> image;
    if (EditorOutputs::needsImage(output)) {
        // A missing picture or a failed render returns before close(), so the session stays open
        // and the user can try again.
        if (m_canvas->image().isNull()) {
            beep();
            return;
        }
        // Text recognition gets the bare picture, without annotations drawn over it.
        if (output == EditorOutput::ocr) {
            image = m_canvas->image();
        } else {
            const QImage rendered =
                AnnotationRenderer::render(m_canvas->image(), m_canvas->imageRect().size(), m_canvas->annotations());
            if (rendered.isNull()) {
                qCWarning(lcCapture) << "the annotated capture could not be rendered";
                beep();
                return;
            }
            image = rendered;
        }
    }
    // The picture is ready by now, as close() lets go of the canvas's images. The callback comes
    // last because it receives the session and may end its life; no member is touched afterwards.
    close();
    if (m_onOutput)
        m_onOutput(this, output, image);
}

void EditorSession::close()
{
    if (m_finished)
        return;
    // Set before the rest, so perform, flash, showTip and a keyboard retry still waiting do
    // nothing from here on. Calling close() directly reports no output.
    m_finished = true;
    m_noticeTimer.stop();
    m_noticeFade->stop();
    m_tipTimer.stop();
    m_pendingTip.reset();
    m_canvas->endTextEditing(false);
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (m_window) {
        // Gives the keyboard back before the panel hides, so other windows receive keys again.
        if (QWindow *handle = m_window->windowHandle())
            handle->setKeyboardGrabEnabled(false);
        m_window->hide();
        m_window->unsetCursor();
    }
    const QImage image = m_canvas->image();
    // The session object can live on after closing, so the full-screen backdrop and the renderer's
    // cache for this picture are released now.
    m_canvas->setBackdrop(QImage());
    if (!image.isNull())
        AnnotationRenderer::clearCache(image);
}
