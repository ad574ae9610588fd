#pragma once

#include "Annotation/Annotation.h"
#include "Capture/CaptureEngine.h"
#include "Geometry/CaptureTarget.h"

#include <cstdint>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

// One screen as the command listing numbers it.
struct CommandScreen {
    std::optional<uint32_t> displayID; // none when no capture display shows this screen
    QString name;
    QRectF frame; // global points
    double scale = 1;
};

// What the command handlers ask of the rest of the app. The app's own host forwards to the
// controller, the capture engine and image output; tests put fakes in its place. Main thread.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    virtual bool allowsCommands() const = 0;
    virtual void turnOffCommands() = 0;
    virtual void showToast(const QString &text, const QString &symbol) = 0;

    // May the app read the screen now.
    virtual bool hasScreenAccess() = 0;
    virtual void captureSucceeded() = 0;
    virtual void markCaptureDeclined() = 0;
    virtual void flashCommandCapture() = 0;
    virtual std::optional<QString> saveFolder() = 0;

    // In the listing's order: the primary screen first.
    virtual QList<CommandScreen> screens() = 0;
    virtual QFuture<QList<WindowCandidate>> windowCandidates() = 0;
    virtual QFuture<CaptureEngine::Shot> screenshot(const CaptureTarget &target) = 0;

    // The image in the user's beautify style with only the given parts switched on.
    virtual QFuture<QImage> dress(const QImage &image, double scale, bool frame, bool background) = 0;
    // A PNG in the folder; the file written.
    virtual QFuture<QString> save(const QImage &image, double scale, const QString &folder) = 0;
    virtual QFuture<void> copy(const QImage &image, double scale) = 0;
    // Into the capture history when the user keeps one.
    virtual void keepInHistory(const QImage &image, double scale) = 0;
    // Floats the image as a pin in `frame` (global points); `actualSize` is its size at zoom 1.
    virtual void pin(const QImage &image, const QRectF &frame, double scale, const QSizeF &actualSize) = 0;
    // Whether this build has an editing desk to open images in.
    virtual bool canOpenDesk() const = 0;
    // The desk on `image` in `region` (global points), with `marks` still editable; only called
    // when canOpenDesk() said yes.
    virtual void openDesk(const QImage &image, double scale, const QRectF &region,
                          const std::vector<Annotation> &marks) = 0;
};
