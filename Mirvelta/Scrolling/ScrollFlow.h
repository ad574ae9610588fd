#pragma once

#include "Beautify/BeautifyStyle.h"
#include "Capture/CaptureAction.h"
#include "Capture/Delivery.h"
#include "Geometry/CaptureTarget.h"
#include "Scrolling/FrameSource.h"
#include "Scrolling/ScrollStitcher.h"
#include "WindowFocus.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

class CaptureHost;
class QScreen;
struct ScrollSession;

// A scrolling capture from start to result: the controls and the frame stream are made and tied
// together, each outcome of the stitcher becomes a hint or a warning, and the end turns the long
// image into a clipboard copy, a saved file or an editing desk, or drops it. Runs as the
// `scrolling` case of the app's one capture state, and as a busy task while the result goes out.
// Main thread only; the stream's callbacks are moved here first.
class ScrollFlow : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds startTimeout{8000};
        std::chrono::milliseconds warningDelay{180};
        std::chrono::milliseconds stopWaitLimit{5000};
        // The screen by default.
        std::function<std::unique_ptr<FrameSource>()> frameSource;
        // Whether to keep clicks out of the region.
        bool locksRegion = true;
    };
    struct Hooks {
        std::function<void(const BeautifyStyle &)> setBeautify;
        std::function<QFuture<std::optional<Delivered>>(const QImage &image, double scale, CaptureAction action)>
            deliver;
        // Opens the undressed long image in an editing desk; without it the controls offer no edit.
        std::function<void(const QImage &image, const QImage &dressed, double scale, const QRectF &region)> openDesk;
    };

    ScrollFlow(std::unique_ptr<CaptureHost> host, Hooks hooks, Options options, QObject *parent = nullptr);
    ~ScrollFlow() override;

    // `region`: global points on `screen`; `target` what the stream reads.
    void startScroll(const CaptureTarget &target, QScreen *screen, const QRectF &region, CaptureAction action,
                     std::optional<RunningApplication> previousApp);
    // The in-place editor's scroll command: a scrolling capture of its selection (`region`, global
    // points on `screen`), saving when the editor's `action` saves; a selection too small for it is
    // told in a toast.
    void startFromEditor(QScreen *screen, const QRectF &region, CaptureAction action,
                         std::optional<RunningApplication> previousApp);
    // Ends the capture in progress: keeps the image and delivers it as `as` (the session's own
    // action when none) or opens it in the desk, or drops it.
    void finishScroll(bool saveResult, std::optional<CaptureAction> as = std::nullopt, bool edit = false);
    // The Escape hot key: ends without a result unless an alert is open.
    void escape();

    // The last finish, done once the result went out (tests).
    QFuture<void> lastFinish() const { return m_lastFinish; }
    ScrollSession *session() const;

private:
    void changed(const QUuid &id, ScrollStitcher::Change change, bool leavesOutStillColumns);
    void showWarning(const QString &text, ScrollSession &session);
    void toggleBackground();
    QFuture<void> finish(const std::shared_ptr<ScrollSession> &session, bool saveResult,
                         std::optional<CaptureAction> as, bool edit);
    QFuture<void> output(const std::shared_ptr<ScrollSession> &session, const QImage &image,
                         std::optional<CaptureAction> as, bool edit);
    void keepInHistory(const QImage &image, const QByteArray &png, double scale,
                       const std::optional<RunningApplication> &app);
    // Ends the session without a result, then shows the error.
    void failed(const QUuid &id, const std::exception_ptr &error);

    std::unique_ptr<CaptureHost> m_hostOwned;
    CaptureHost &m_host;
    Hooks m_hooks;
    Options m_options;
    QFuture<void> m_lastFinish;
};
