/*
 * Lets command handlers run against the CommandHost interface without knowing the controller. Slow
 * work comes back as futures, so a handler has to wait for the result before it reports success.
 */
#pragma once

#include "Commands/CommandHost.h"

// Only a reference is kept, so the header does not need the full type.
class AppController;

// The command handlers' way into the running app: the controller's settings and marks, the
// screens, the capture coordinator's engine calls and image output.
class CommandAppHost : public CommandHost {
public:
    explicit CommandAppHost(AppController &controller);

    bool allowsCommands() const override;
    void turnOffCommands() override;
    void showToast(const QString &text, const QString &symbol) override;
    bool hasScreenAccess() override;
    void captureSucceeded() override;
    void markCaptureDeclined() override;
    void flashCommandCapture() override;
    std::optional<QString> saveFolder() override;
    QList<CommandScreen> screens() override;
    QFuture<QList<WindowCandidate>> windowCandidates() override;
    QFuture<CaptureEngine::Shot> screenshot(const CaptureTarget &target) override;
    // The two flags replace the stored style's switches for this image only.
    QFuture<QImage> dress(const QImage &image, double scale, bool frame, bool background) override;
    QFuture<QString> save(const QImage &image, double scale, const QString &folder) override;
    QFuture<void> copy(const QImage &image, double scale) override;
    // Does nothing while the user keeps no history.
    void keepInHistory(const QImage &image, double scale) override;
    void pin(const QImage &image, const QRectF &frame, double scale, const QSizeF &actualSize) override;
    bool canOpenDesk() const override;
    void openDesk(const QImage &image, double scale, const QRectF &region,
                  const std::vector<Annotation> &marks) override;

private:
    // Borrowed; the controller has to live longer than this host and the work started through it.
    AppController &m_controller;
};
