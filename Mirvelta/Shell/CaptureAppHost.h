/*
 * Lets capture code run against the CaptureHost interface while the calls end up in the live
 * controller. Getters that return references give access to objects kept elsewhere, so callers use
 * them in place and never delete them.
 */
#pragma once

#include "Capture/CaptureHost.h"

// A forward declaration is enough, as only a reference is stored; the full type is needed in the
// source file alone.
class AppController;

// The capture roads' way into the running app: the controller's capture state, settings, stores,
// toast, error routine and screen-permission marks.
class CaptureAppHost : public CaptureHost {
public:
    explicit CaptureAppHost(AppController &controller);

    const ActiveSession &activeSession() const override;
    void setActiveSession(ActiveSession session) override;
    bool freezesScreen() const override;
    bool keepsHistory() const override;
    bool opensRecognizedText() const override;
    ImageFormat imageFormat() const override;
    EditorKeyMap editorKeys() const override;
    BeautifyStyle beautify() const override;
    void setBeautify(const BeautifyStyle &style) override;
    void playCaptureSound() override;
    void pin(const QImage &image, const QRectF &frame, double scale, std::optional<QSizeF> actualSize) override;
    Toast &toast() override;
    OutputFolder &folder() override;
    HistoryStore &history() override;
    // The result may be empty, so callers must handle having no application.
    std::optional<RunningApplication> closeHistoryBrowser() override;
    void showHistory() override;
    void refreshScreenPermission() override;
    void captureSucceeded() override;
    void markCaptureDeclined() override;
    QFuture<void> showError(const std::exception &error) override;
    QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert) override;
    int modalDepth() const override;
    bool isTerminating() const override;
    void enterModal() override;
    void leaveModal() override;

private:
    // Set once at construction and never reseated.
    AppController &m_controller;
};
