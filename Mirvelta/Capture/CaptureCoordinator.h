#pragma once

#include "Annotation/Annotation.h"
#include "Capture/CaptureAction.h"
#include "Capture/CaptureEngine.h"
#include "Capture/CaptureHost.h"
#include "Capture/Delivery.h"
#include "Editor/EditorOutput.h"
#include "Geometry/CaptureTarget.h"
#include "Shortcuts/EditorCommand.h"
#include "WindowFocus.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <vector>

class EditorDesk;
class EditorSession;
class QScreen;
class QWidget;
class SelectionOverlay;
struct SelectionResult;

// The capture roads, from a trigger to the clipboard or a file: the start checks, the selection
// overlay or the direct screenshot, the picture of a finished selection, delivery by copy or save,
// keeping a capture whose delivery failed, the shutter and the history. Every road runs as a busy
// task of the app's one capture state. Main thread only.
//
// CaptureCoordinator.cpp: starts, busy tasks and the direct screenshot; CaptureCoordinatorSelection.cpp:
// the roads through the selection overlay; CaptureCoordinatorEditor.cpp: the in-place editor;
// CaptureCoordinatorDelivery.cpp: copy, save, Save As; CaptureCoordinatorDesk.cpp: the editing desks.
class CaptureCoordinator : public QObject {
    Q_OBJECT

public:
    struct Options {
        // How long a direct screenshot waits for the menu that started it to leave the screen.
        std::chrono::milliseconds screenshotDelay{85};
    };

    CaptureCoordinator(std::unique_ptr<CaptureHost> host, Options options, QObject *parent = nullptr);
    ~CaptureCoordinator() override;

    // The text of a capture, recognised in the foreground, copied with a toast that counts its lines.
    QFuture<void> recognizeAndCopy(const QImage &image);
    static int copiedLineCount(const QString &text);

    // The entry of every trigger: through the selection overlay, or straight to `directTarget`.
    // A start that may not begin now does nothing and says nothing.
    void start(CaptureAction action, std::optional<CaptureTarget> directTarget = std::nullopt);
    // The status menu's rows: a selection, or the whole screen under the pointer.
    void fromMenu(std::optional<CaptureAction> tag);
    void fullScreenFromMenu(std::optional<CaptureAction> tag);

    // The direct screenshot as a busy task; the future finishes once the task has ended.
    QFuture<void> takeScreenshot(const CaptureTarget &target, CaptureAction action,
                                 const std::optional<RunningApplication> &previousApp);
    // The pixels of a finished selection: from the frozen screen where it shows them, else fresh.
    QFuture<SelectionShot> shot(const SelectionResult &result);
    QFuture<ReadyShot> ready(const QImage &image, double scale, bool isLong);
    // Clipboard or save folder by the action; none when the folder choice was cancelled.
    QFuture<std::optional<Delivered>> deliver(const QImage &image, double scale, CaptureAction action);
    QFuture<bool> saveAs(const QImage &image, double scale);

    // Closes an in-place editor without output, as a screen change or sleep does.
    void abandonEditor(EditorSession *session);
    // A finished selection for a scrolling capture, handed on with the focus given back.
    std::function<void(const SelectionResult &result, CaptureAction action)> onScrollSelection;
    // The in-place editor's scroll command, with the editor's selection and action.
    std::function<void(QScreen *screen, const QRectF &region, CaptureAction action,
                       std::optional<RunningApplication> previousApp)>
        onScrollFromEditor;
    // An area chosen for a recording: a finished selection, or a whole display recorded directly.
    std::function<void(const SelectionResult &result)> onRecordSelection;

    // The save folder last delivered to or chosen.
    QString folderURL() const { return m_folderURL; }
    void chooseOutputFolder();

    // A desk on a picture, with marks that stay editable; it belongs to the coordinator until its
    // window closes. Shown once its first look is ready.
    EditorDesk *openDesk(const QImage &image, double scale, QRectF region, QScreen *screen,
                         std::optional<RunningApplication> app, const std::vector<Annotation> &marks, bool isLong);
    // The desks open now, in opening order.
    QList<EditorDesk *> desks() const;
    // The beautify style changed: the in-place editor's look buttons and the desks follow it.
    void refreshLooks();

    // Engine captures start here and nowhere else; off the main thread.
    QFuture<CaptureEngine::Shot> screenshot(const CaptureTarget &target);
    QFuture<QList<WindowCandidate>> windowCandidates();

signals:
    void folderURLChanged();

private:
    QUuid beginOneShot();
    void endOneShot(const QUuid &id, QFuture<void> road);
    QFuture<void> reportCaptureError(const std::exception &error);

    static void giveFocusBack(const std::optional<RunningApplication> &app);
    void startSelection(CaptureAction action, std::optional<RunningApplication> previousApp);
    void recordDirectly(const CaptureTarget &target, const std::optional<RunningApplication> &previousApp);
    void selectionCompleted(SelectionOverlay *overlay, CaptureAction action, std::optional<SelectionResult> result);
    void deliverSelection(const SelectionResult &result, CaptureAction action);
    void pinCapture(const SelectionResult &result);
    // A selection's picture taken as a busy task, then handed to `road`; a failure is reported.
    using ShotRoad = std::function<QFuture<void>(const SelectionShot &, const std::optional<RunningApplication> &)>;
    void runShotRoad(const SelectionResult &result, ShotRoad road);
    void recognizeCapture(const SelectionResult &result);
    // Sound and history for a picture whose text is read next, then the text copied or shown.
    QFuture<void> recognizeShot(const QImage &image, double scale, std::optional<QRectF> region,
                                const std::optional<RunningApplication> &app);
    // Flips the device frame or the backdrop of the stored style; the new state of that switch.
    bool toggleLook(EditorCommand command);
    void openEditor(const SelectionResult &result, CaptureAction action);
    void editorImageFailed(EditorSession *session, const std::exception &error);
    void finishEditor(EditorSession *session, EditorOutput output, std::optional<QImage> image);
    QFuture<void> restoreLookOfOwnWindow(uint32_t windowNumber);
    void deskCapture(const SelectionResult &result);
    void deliverFromDesk(EditorDesk *desk, EditorOutput output, const QImage &image);
    void deskDelivered(EditorDesk *desk, const QImage &clean, const QByteArray &png, std::optional<QRectF> region);
    void pinLongDesk(EditorDesk *desk, const QImage &image);

    QFuture<void> outputShot(const QImage &image, double scale, CaptureAction action, std::optional<QRectF> region,
                             std::optional<RunningApplication> app);
    void finishDelivery(const QImage &clean, const QByteArray &png, double scale, std::optional<QRectF> region,
                        const std::optional<RunningApplication> &app);
    QFuture<void> keepAfterFailedDelivery(const ReadyShot &shot, double scale, CaptureAction action,
                                          const std::exception &error, std::optional<QRectF> region,
                                          std::optional<RunningApplication> app);
    void setFolderURL(const QString &folder);

    std::unique_ptr<CaptureHost> m_host;
    Options m_options;
    QPointer<QWidget> m_keyWindowAtStart;
    QString m_folderURL;
    QList<QPointer<EditorDesk>> m_desks;
};
