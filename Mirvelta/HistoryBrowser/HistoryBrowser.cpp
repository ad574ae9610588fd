/*
 * Shows the history in one full-screen window per screen, with a single model shared by them, and
 * turns keys, wheel turns and drags into model changes or a close. An application-wide event
 * filter feeds the key and scroll handlers, while focus and screen signals end the browser when
 * the user leaves or the screens change. Each of these ways out goes through close, which takes
 * effect once, lets the windows fade on their own and calls onClose last. Copy and pin close the
 * browser first and then hand the entry to their callback.
 */
#include "HistoryBrowser/HistoryBrowser.h"

#include "Common/ScreenContaining.h"
#include "Desktop.h"
#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryFlight.h"
#include "HistoryBrowser/HistorySearchField.h"
#include "HistoryBrowser/HistoryWindow.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Shortcuts/KeyPress.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace {

// The selected capture is drawn at most as large as the screen the browser opens on.
HistoryBrowserModel::Environment fittedToScreen(HistoryBrowserModel::Environment environment)
{
    // A size given by the caller wins. Otherwise it is in device pixels: a 1920 by 1080 screen at
    // ratio 1.5 gives 2880 by 1620. With no screen under the pointer it stays empty.
    if (!environment.imageFitting.isEmpty())
        return environment;
    if (const QScreen *screen = screenContaining(QCursor::pos()))
        environment.imageFitting = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    return environment;
}

} // namespace

HistoryBrowser::HistoryBrowser(HistoryStore &store, QSettings &settings, std::optional<QRectF> flyTarget,
                               HistoryBrowserModel::Environment environment, QObject *parent)
    : QObject(parent)
    , m_model(std::make_shared<HistoryBrowserModel>(store, settings, fittedToScreen(std::move(environment))))
    , m_flyTarget(flyTarget)
{
    // The way back from the model: dragOut is static and finds the browser to hide and close
    // through it.
    m_model->browser = this;
    // Held for as long as the browser is open; close lets go of it.
    store.holdThumbnails(true);
}

HistoryBrowser::~HistoryBrowser()
{
    // Released without a close: nothing of it may stay on screen or keep watching.
    for (const QMetaObject::Connection &c : std::as_const(m_observers))
        disconnect(c);
    // Does nothing after a close, which has already removed the filter and emptied m_windows, so
    // windows still fading are not deleted here.
    qApp->removeEventFilter(this);
    for (const QPointer<HistoryWindow> &window : std::as_const(m_windows))
        delete window.data();
}

QList<HistoryWindow *> HistoryBrowser::windows() const
{
    QList<HistoryWindow *> list;
    for (const QPointer<HistoryWindow> &window : m_windows)
        if (window)
            list.append(window);
    return list;
}

void HistoryBrowser::prepare()
{
    // Any name: the first look-up reads the theme's folders, later ones only the theme's index.
    (void)QIcon::fromTheme(QStringLiteral("mirvelta-history"));
    // Text drawn into a throwaway image makes Qt load the fonts and shape the glyphs now. The
    // sample mixes Chinese, Latin, digits and symbols so that fallback fonts are looked up too.
    QImage scratch(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    const QString sample = L("截图历史") + QStringLiteral(" Mirvelta 12:34 · ★ ×");
    const std::pair<int, QFont::Weight> faces[] = {
        {10, QFont::Normal},  {12, QFont::Medium},   {12, QFont::DemiBold}, {13, QFont::Normal},
        {13, QFont::Medium},  {13, QFont::DemiBold}, {14, QFont::Medium},   {14, QFont::DemiBold},
        {15, QFont::DemiBold}, {16, QFont::Normal},  {17, QFont::DemiBold}};
    for (const auto &[pixels, weight] : faces) {
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        font.setWeight(weight);
        painter.setFont(font);
        painter.drawText(0, 12, sample);
    }
}

void HistoryBrowser::show()
{
    // Asked before any window is shown; afterwards this app would be the one in front. close uses
    // it to give the focus back.
    m_previousApp = Desktop::system().focus().frontmost();
    QScreen *pointerScreen = screenContaining(QCursor::pos());
    const bool fades = HistoryWindow::translucent();
    for (QScreen *screen : QGuiApplication::screens()) {
        const bool isMain = screen == pointerScreen;
        const QPointer<HistoryBrowser> self(this);
        auto *window = new HistoryWindow(m_model, screen, isMain, [self] {
            if (self)
                self->close(true);
        });
        // Starts invisible for the fade below. Without translucency the window is shown at full
        // opacity straight away.
        if (fades)
            window->setWindowOpacity(0);
        // A full-screen window the window manager knows: it gives it the focus and keeps it there
        // until the user goes elsewhere, which ends the browser.
        window->showFullScreen();
        window->appear(!reducesMotion());
        m_windows.append(window);
        if (isMain)
            m_mainWindow = window;
    }
    if (m_windows.isEmpty()) {
        // No screen, so nothing to show: closing still runs onClose, and the owner does not keep a
        // browser without windows.
        close(false);
        return;
    }
    // The pointer's screen gets the keyboard; if no screen contains the pointer, the first window
    // does.
    HistoryWindow *key = m_mainWindow ? m_mainWindow.data() : m_windows.first().data();
    key->raise();
    key->activateWindow();
    if (fades) {
        auto *fade = new QParallelAnimationGroup(this);
        for (const QPointer<HistoryWindow> &window : std::as_const(m_windows)) {
            auto *in = new QPropertyAnimation(window, "windowOpacity");
            in->setDuration(180);
            in->setEndValue(1.0);
            fade->addAnimation(in);
        }
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    qApp->installEventFilter(this);
    // The menu that opened the browser can let go of the focus before the window manager hands it
    // to the browser, and the state change can come after the browser has the focus: only an app
    // left without the focus, once the browser had it, is the user gone elsewhere.
    const auto noteFocus = [this](QWindow *focused) {
        for (const QPointer<HistoryWindow> &window : std::as_const(m_windows))
            if (window && focused && window->windowHandle() == focused)
                m_hadFocus = true;
    };
    // All conditions must hold: the browser had the focus, no drag is running, no window of this
    // app has the focus and the app is not active. The focus is not given back, since the user has
    // already chosen where to go.
    const auto closeIfLeft = [this] {
        if (m_hadFocus && !m_dragging && !QGuiApplication::focusWindow()
            && QGuiApplication::applicationState() != Qt::ApplicationActive)
            close(false);
    };
    // The focus may have arrived before the signal below is connected, so the present state is
    // noted by hand.
    noteFocus(QGuiApplication::focusWindow());
    m_observers << connect(qApp, &QGuiApplication::focusWindowChanged, this, [noteFocus, closeIfLeft](QWindow *w) {
        noteFocus(w);
        closeIfLeft();
    });
    m_observers << connect(qApp, &QGuiApplication::applicationStateChanged, this, closeIfLeft);
    // The windows were made for the screens as they were, so a change ends the browser rather than
    // moving them.
    const auto screensChanged = [this] { close(false); };
    m_observers << connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    m_observers << connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
    for (QScreen *screen : QGuiApplication::screens())
        m_observers << connect(screen, &QScreen::geometryChanged, this, screensChanged);
}

void HistoryBrowser::close(bool restoringFocus, bool fading)
{
    // Closing can be asked for again, for instance by the timer after a drag or by the focus
    // change the close itself causes. The guard keeps onClose and the releases below to one run.
    if (m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    for (const QMetaObject::Connection &c : std::as_const(m_observers))
        disconnect(c);
    m_observers.clear();
    m_model->cancelLoads();
    // Taken out of m_windows so that the browser's destructor, which may run before the fade ends,
    // does not delete them. From here on owns matches nothing. The fade has no parent for the same
    // reason.
    const QList<QPointer<HistoryWindow>> windows = std::exchange(m_windows, {});
    m_mainWindow = nullptr;
    // The windows live on, ignoring clicks, until their fade has ended.
    auto *fade = new QParallelAnimationGroup;
    for (const QPointer<HistoryWindow> &window : windows) {
        if (!window)
            continue;
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *out = new QPropertyAnimation(window, "windowOpacity", fade);
        out->setDuration(fading && HistoryWindow::translucent() ? 150 : 0);
        // Without fading the window must be gone at once, as when a capture starts; the
        // zero-length animation then only leads to the clean-up.
        if (!fading)
            window->hide();
        // No start value is set, so the fade begins at the window's present opacity, even if it
        // was still appearing.
        out->setEndValue(0.0);
    }
    connect(fade, &QAbstractAnimation::finished, fade, [windows] {
        for (const QPointer<HistoryWindow> &window : windows)
            if (window) {
                window->hide();
                window->deleteLater();
            }
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    if (restoringFocus && m_previousApp && !Desktop::system().focus().activate(*m_previousApp))
        qCWarning(lcHistory) << "could not give the focus back to" << m_previousApp->name;
    m_model->store().releaseImages();
    m_model->store().holdThumbnails(false);
    // Last, because the owner drops its pointer and schedules the deletion of this browser here.
    if (onClose)
        onClose();
}

void HistoryBrowser::copySelected()
{
    // A copy of the entry, so it stays valid after the close for the callback.
    const std::optional<HistoryEntry> entry = m_model->selected();
    if (!entry)
        return;
    // Before the close, which lets the main window go.
    fly(*entry);
    close(true);
    if (onCopy)
        onCopy(*entry);
}

void HistoryBrowser::pinSelected()
{
    const std::optional<HistoryEntry> entry = m_model->selected();
    if (!entry)
        return;
    // No flight here, unlike copying; the browser is closed before the pin callback runs.
    close(true);
    if (onPin)
        onPin(*entry);
}

void HistoryBrowser::fly(const HistoryEntry &entry)
{
    if (!m_mainWindow || reducesMotion())
        return;
    // In the carousel the stage's frame is used if it belongs to this entry; otherwise the entry's
    // card frame is looked up. With no frame or no thumbnail the flight is left out and the copy
    // goes on.
    std::optional<QRectF> card;
    if (m_model->layout() == HistoryLayout::carousel && m_model->stageFrame && m_model->stageFrame->id == entry.id)
        card = m_model->stageFrame->rect;
    else if (const auto it = m_model->cardFrames.constFind(entry.id); it != m_model->cardFrames.constEnd())
        card = *it;
    const QImage picture = m_model->store().thumbnail(entry.id);
    if (!card || picture.isNull())
        return;
    // Card frames are relative to the window, the flight needs desktop coordinates: a card at
    // (100, 200) in a window at (1920, 0) starts at (2020, 200).
    const QRectF start = card->translated(m_mainWindow->geometry().topLeft());
    const QScreen *screen = m_mainWindow->screen();
    HistoryFlight::launch(
        picture, start,
        HistoryFlight::endFrame(start, m_flyTarget, screen ? screen->geometry() : m_mainWindow->geometry()));
}

void HistoryBrowser::beginDrag()
{
    if (m_dragging || m_closed)
        return;
    // Set before the windows are hidden, so that losing the focus to the drop target does not
    // close the browser and end the drag. It is not reset: dragOut closes the browser afterwards.
    m_dragging = true;
    qApp->removeEventFilter(this);
    // Still shown (a hidden source ends the drag), but a one-point shape takes it out of sight and
    // out of the drop's way, with or without a compositor.
    for (const QPointer<HistoryWindow> &window : std::as_const(m_windows)) {
        if (!window)
            continue;
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
        window->setWindowOpacity(0);
        window->setMask(QRegion(0, 0, 1, 1));
    }
}

void HistoryBrowser::dragOut(HistoryBrowserModel &model, const HistoryEntry &entry, QWidget *source)
{
    // A guarded pointer, because exec runs an event loop in which the browser can be closed and
    // deleted.
    const QPointer<HistoryBrowser> browser = model.browser;
    if (browser)
        browser->beginDrag();
    QMimeData *data = model.store().dragProvider(entry);
    // A missing file is only logged; the drag still runs with whatever the data holds.
    if (data->urls().isEmpty())
        qCWarning(lcHistory) << "no file to drag out for capture" << entry.id;
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    // Uses just the cached thumbnail, so the drag starts without a picture if there is none. It is
    // fitted into 160 by 160: 1600 by 900 becomes 160 by 90.
    if (const QImage thumbnail = model.store().cachedThumbnail(entry.id); !thumbnail.isNull())
        drag->setPixmap(QPixmap::fromImage(thumbnail.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Runs until the button is up.
    drag->exec(Qt::CopyAction);
    // Closed whether or not the drop was accepted. The browser is the timer's context, so nothing
    // runs if it is deleted meanwhile, and a browser already closed ignores the call.
    if (browser)
        QTimer::singleShot(450, browser, [browser] { browser->close(false); });
}

bool HistoryBrowser::owns(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return false;
    // Events arrive at child widgets, so the top-level window is compared. Objects that are not
    // widgets, such as the QWindow a key passes through first, are turned away above, which keeps
    // a key from being handled there as well.
    QWidget *top = widget->window();
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [top](const QPointer<HistoryWindow> &w) { return w.data() == top; });
}

bool HistoryBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && owns(watched))
        return handleKey(static_cast<const QKeyEvent &>(*event));
    if (event->type() == QEvent::Wheel && owns(watched))
        return handleScroll(static_cast<const QWheelEvent &>(*event));
    return QObject::eventFilter(watched, event);
}

void HistoryBrowser::togglePreview()
{
    // Closing the preview needs no selection, opening it does.
    if (m_model->previewing())
        m_model->setPreviewing(false);
    else if (m_model->selected())
        m_model->setPreviewing(true);
}

bool HistoryBrowser::handleKey(const QKeyEvent &event)
{
    // Returning true consumes the key; false lets it travel on to the focused widget, which is how
    // typed text reaches the search field.
    const KeyPress press = KeyPress::fromEvent(event);
    // The keypad bit comes with arrow keys; it is no modifier here.
    const Qt::KeyboardModifiers modifiers = press.modifiers;
    const bool grid = m_model->layout() == HistoryLayout::grid;
    // The search field's editor, when it has the focus of its window.
    HistorySearchField *search = m_mainWindow ? m_mainWindow->searchField() : nullptr;
    QLineEdit *editor = search && m_mainWindow->focusWidget() == search->editor() ? search->editor() : nullptr;
    // Keys of an input method's composition are its own.
    if (editor && search->isComposing())
        return false;
    if (modifiers == Qt::NoModifier) {
        switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: copySelected(); return true;
        case Qt::Key_Tab:
            // Tab is consumed even when the list is empty, so it does not move the focus between
            // widgets.
            if (!m_model->isEmpty())
                m_model->setLayout(HistoryLayouts::toggled(m_model->layout()));
            return true;
        case Qt::Key_Space:
            // With a query typed, a space belongs to the search text, unless the preview is open,
            // which it then closes.
            if (!m_model->query().isEmpty() && !m_model->previewing())
                return false;
            togglePreview();
            return true;
        case Qt::Key_Escape:
            // Escape goes back one step at a time: first the preview, then the browser.
            if (m_model->previewing())
                m_model->setPreviewing(false);
            else
                close(true);
            return true;
        // In the grid, left and right move by a tile and up and down by a row. In the carousel
        // both pairs step by one card.
        case Qt::Key_Left: grid ? m_model->moveInGrid(-1) : m_model->move(-1); return true;
        case Qt::Key_Right: grid ? m_model->moveInGrid(1) : m_model->move(1); return true;
        case Qt::Key_Up: grid ? m_model->moveInGridRows(-1) : m_model->move(-1); return true;
        case Qt::Key_Down: grid ? m_model->moveInGridRows(1) : m_model->move(1); return true;
        default: return false;
        }
    }
    // Control alone: Control with Shift, for example, is passed on.
    if (modifiers != Qt::ControlModifier)
        return false;
    if (event.key() == Qt::Key_Backspace) {
        // With a query, it deletes the query's text up to the caret.
        if (editor && !m_model->query().isEmpty())
            return false;
        m_model->deleteSelected();
        return true;
    }
    const std::optional<QString> letter = press.shortcutLetter();
    if (letter == QLatin1String("c")) {
        // Text selected in the search field is copied by the field itself; otherwise the selected
        // capture is copied.
        if (editor && editor->hasSelectedText())
            return false;
        copySelected();
    } else if (letter == QLatin1String("p")) {
        pinSelected();
    } else if (letter == QLatin1String("s")) {
        m_model->toggleStar();
    } else if (letter == QLatin1String("y")) {
        togglePreview();
    } else if (letter == QLatin1String("w")) {
        close(true);
    } else {
        return false;
    }
    return true;
}

bool HistoryBrowser::handleScroll(const QWheelEvent &event)
{
    // Swallowed, so the selection does not change behind the preview.
    if (m_model->previewing())
        return true;
    if (m_model->layout() == HistoryLayout::grid) {
        // The grid scrolls by itself; the tile under the pointer moves away.
        m_model->setHover(std::nullopt);
        return false;
    }
    // The tail after the fingers have lifted is dropped, so a flick does not run on past the cards
    // the user scrolled.
    if (event.phase() == Qt::ScrollMomentum)
        return true;
    // What was left over from the last gesture must not count towards the first step of a new one.
    if (event.phase() == Qt::ScrollBegin)
        m_scrollCarry = 0;
    const bool precise = !event.pixelDelta().isNull();
    const QPoint both = precise ? event.pixelDelta() : event.angleDelta();
    // The axis that moved further decides, so a sideways and an upright scroll both work; on a tie
    // it is the horizontal one.
    const double delta = std::abs(both.x()) >= std::abs(both.y()) ? both.x() : both.y();
    if (delta == 0)
        return true;
    if (precise) {
        constexpr double stepDistance = 56;
        m_scrollCarry += delta;
        // One step for every 56 pixels, the rest carried to the next event: from zero, a delta of
        // -130 moves two cards forward and leaves -18.
        while (std::abs(m_scrollCarry) >= stepDistance) {
            if (m_scrollCarry < 0) {
                m_model->move(1);
                m_scrollCarry += stepDistance;
            } else {
                m_model->move(-1);
                m_scrollCarry -= stepDistance;
            }
        }
        return true;
    }
    // A plain wheel steps one card at most every 60 ms, however far it turns.
    const quint64 time = event.timestamp();
    // Times are in milliseconds, counted from the last step taken, and ignored turns do not
    // restart the wait: after a step at 1000, a turn at 1050 is dropped and one at 1060 steps. The
    // first turn has no earlier step and counts at once.
    if (!m_lastWheelStep || time - *m_lastWheelStep >= 60) {
        m_lastWheelStep = time;
        m_model->move(delta < 0 ? 1 : -1);
    }
    return true;
}
