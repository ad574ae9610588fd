#pragma once

#include "Capture/CaptureAction.h"
#include "Capture/CaptureEngine.h"
#include "Geometry/CaptureTarget.h"
#include "Selection/SelectionResult.h"
#include "WindowFocus.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSet>

class LoupeRefresh;
class OverlayWindow;
class QKeyEvent;
class QScreen;
class SelectionSurface;

// What the overlay asks of the desktop; tests put fakes in its place.
struct SelectionPlatform {
    // A whole-display picture, asked on the GUI thread; the window list, run off it.
    std::function<QFuture<CaptureEngine::Shot>(const CaptureTarget &)> screenshot;
    std::function<QList<WindowCandidate>()> windowCandidates;
    std::function<bool(const std::exception_ptr &)> isUserDeclined;
    std::function<std::optional<uint32_t>(const QScreen *)> displayID;
    std::function<QPointF()> pointer; // global points
    std::function<std::optional<RunningApplication>()> frontmost;
    // The live pixels of a display's area beneath the windows `skipped` (the panels), drawn over
    // `under`; null without a compositor. Reads off the GUI thread.
    std::function<QFuture<QImage>(uint32_t displayID, const QRect &pixels, const QImage &under,
                                  const QSet<uint32_t> &skipped)>
        livePixels;
    // How long the panels wait for the screens' pictures before they go up without them.
    std::chrono::milliseconds snapshotWait{1000};

    static SelectionPlatform system();
};

// The full-screen picker before every capture that needs a region, a window or a screen. It puts
// one panel on every screen, takes the keyboard, freezes each screen's picture, loads the pickable
// windows in the background, and reports exactly one outcome: a SelectionResult for a chosen
// window, region or screen, or none for a cancel.
//
// X11 shows our own windows in every capture, so every screen's picture is taken before any panel
// shows: the panels go up once the pictures have arrived (or after `snapshotWait`), and the loupe
// samples those pictures even when the screen is not frozen.
class SelectionOverlay : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<SelectionResult>)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    // `freezes` holds the screens only for actions that freeze. `onComplete` is called exactly once;
    // `onError` after it when the session refused screen capture. Either may run inside one of the
    // overlay's own event handlers, so a receiver that drops the overlay does so with deleteLater().
    SelectionOverlay(CaptureAction action, bool freezes, Completion onComplete, ErrorHandler onError = {},
                     SelectionPlatform platform = SelectionPlatform::system(), QObject *parent = nullptr);
    ~SelectionOverlay() override;

    // May be set before show(); else the window in front at show() (never this app's own).
    std::optional<RunningApplication> previousApp;

    // Puts the panels up and starts everything. Called once.
    void show();
    // Ends the selection; a second call does nothing. Without a result the focus goes back to the
    // application in front before, unless `suppressRestoreFocus`. The panel left for the in-place
    // editor (SelectionResult::window) then belongs to the result's receiver.
    void finish(std::optional<SelectionResult> result, bool suppressRestoreFocus = false);

    CaptureAction action() const { return m_action; }
    bool freezes() const { return m_freezes; }
    bool isFinished() const { return m_finished; }
    bool isShown() const { return m_revealed; }
    bool tookKeyboard() const { return m_tookKeyboard; }
    bool candidatesReady() const { return m_candidatesReady; }
    const QList<WindowCandidate> &candidates() const { return m_candidates; }
    std::optional<WindowCandidate> hovered() const { return m_hovered; }
    std::optional<RunningApplication> ownerAtStart() const { return m_ownerAtStart; }
    QList<SelectionSurface *> surfaces() const;
    QList<OverlayWindow *> panels() const;

    // Called by the surfaces.
    void mouseDown(SelectionSurface *surface, QPointF point);
    void mouseMoved(SelectionSurface *surface);
    void dragStarted(SelectionSurface *surface);
    void mouseUp(SelectionSurface *surface);

    // The window under a global point (the pointer when none), and every screen's highlight.
    void updateHoveredWindow(std::optional<QPointF> at = std::nullopt);
    // Resolves a click to a window or a screen, or parks it until the window list arrives.
    void chooseHovered(SelectionSurface *surface, QPointF globalPoint);
    // Escape and the ratio keys; true when the key was used.
    bool handleKey(QKeyEvent *event);

    // The smallest region a drag may select for an action (both sides must reach it).
    static QSizeF minimumRegion(CaptureAction action);
    // The ratio a key picks (an index into CanvasRatio::allCases()); none for other keys.
    static std::optional<int> ratioKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        OverlayWindow *window = nullptr;
        SelectionSurface *surface = nullptr;
        QPointer<QScreen> screen;
        std::optional<uint32_t> displayID;
    };

    const Entry *entryOf(const SelectionSurface *surface) const;
    QScreen *screenAt(QPointF global) const;
    void loadSnapshot(SelectionSurface *surface);
    void snapshotArrived(SelectionSurface *surface, const CaptureEngine::Shot &shot, qint64 startedMs);
    void snapshotFailed(const std::exception_ptr &error);
    void reveal();
    void takeKeyboard();
    void keepLoupeCurrent();
    void loadCandidates();
    void applyOptions();
    bool ownsWidget(QObject *object) const;
    void declined(const std::exception_ptr &error);

    QList<Entry> m_overlays;
    CaptureAction m_action;
    Completion m_onComplete;
    ErrorHandler m_onError;
    SelectionPlatform m_platform;
    QList<WindowCandidate> m_candidates;
    bool m_candidatesReady = false;
    QPointer<SelectionSurface> m_pendingClickSurface;
    QPointF m_pendingClickPoint;
    std::optional<WindowCandidate> m_hovered;
    QPointer<SelectionSurface> m_drawingIn;
    std::optional<RunningApplication> m_ownerAtStart;
    bool m_finished = false;
    std::optional<Entry> m_keyOverlay;
    bool m_tookKeyboard = false;
    bool m_freezes;
    QSet<const SelectionSurface *> m_snapshotsRequested;
    int m_snapshotsPending = 0;
    bool m_revealed = false;
    int m_keyboardTries = 0;
    LoupeRefresh *m_loupeRefresh = nullptr;
};
