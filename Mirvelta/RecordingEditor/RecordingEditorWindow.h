#pragma once

#include <functional>
#include <memory>
#include <QFuture>
#include <QMessageBox>
#include <QWidget>

class RecordingEditorModel;
class RecordingEditorView;

// The window of one recording editor. It owns its model, asks before a close would lose the
// recording or its latest edits, and closes the model (which deletes the raw movie) as it closes.
class RecordingEditorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1180, 760};
    static constexpr QSize minimumContentSize{900, 600};

    // Shows an alert without blocking; the role of the button pressed.
    using ShowAlert = std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *)>;

    // Called once, as the window closes, after the model was closed.
    RecordingEditorWindow(std::unique_ptr<RecordingEditorModel> model, ShowAlert showAlert,
                          std::function<void(RecordingEditorWindow *)> onClose, QWidget *parent = nullptr);
    ~RecordingEditorWindow() override;

    RecordingEditorModel &model() const { return *m_model; }
    RecordingEditorView &view() const { return *m_view; }

    // Brings the window to the front and gives it the keyboard.
    void present();
    // Whether closing now would lose something: an export running, or edits not exported.
    bool closeNeedsConfirmation() const;
    // Closes without asking (quitting was confirmed).
    void closeWithoutAsking();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ask();

    std::unique_ptr<RecordingEditorModel> m_model;
    RecordingEditorView *m_view;
    ShowAlert m_showAlert;
    std::function<void(RecordingEditorWindow *)> m_onClose;
    bool m_asking = false;
    bool m_confirmed = false;
    bool m_closed = false;
};
