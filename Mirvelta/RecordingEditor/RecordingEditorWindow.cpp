/*
 * Hosts one editor view and decides how its window may close. A close event either goes through at
 * once or is refused while an alert asks; a confirming answer then closes again with m_confirmed
 * set. The close that goes through closes the model first and then calls the owner's callback, and
 * m_closed keeps that from happening twice. The view refers to the model, so it has to be
 * destroyed first.
 */
#include "RecordingEditor/RecordingEditorWindow.h"

#include "Localization/Localization.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingEditorView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

RecordingEditorWindow::RecordingEditorWindow(std::unique_ptr<RecordingEditorModel> model, ShowAlert showAlert,
                                             std::function<void(RecordingEditorWindow *)> onClose, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(std::move(model))
    , m_showAlert(std::move(showAlert))
    , m_onClose(std::move(onClose))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RecordingEditorView(*m_model, this);
    layout->addWidget(m_view);
    setWindowTitle(L("录屏编辑"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // There may be no primary screen; the window then keeps the position it would get anyway.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), defaultSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_model->setHostWindow(this);
}

RecordingEditorWindow::~RecordingEditorWindow()
{
    // The view works the model until it is gone.
    delete m_view;
    // m_model is a member and would be destroyed before QWidget deletes the child widgets, which
    // is why the view is deleted by hand. The close below also covers a window destroyed without a
    // close event.
    m_view = nullptr;
    m_model->close();
}

void RecordingEditorWindow::present()
{
    show();
    // Showing a minimized window does not restore it, so the flag is cleared before raising; other
    // state flags such as maximized stay.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool RecordingEditorWindow::closeNeedsConfirmation() const
{
    // Only a recording that was exported, has not changed since and is not being exported now
    // closes without a question.
    return m_model->isExporting() || !m_model->wasExported() || m_model->hasChangesSinceExport();
}

void RecordingEditorWindow::closeWithoutAsking()
{
    // Has to be set first, because close() delivers the close event before it returns.
    m_confirmed = true;
    close();
}

void RecordingEditorWindow::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_confirmed && closeNeedsConfirmation()) {
        // Refusing the event keeps the window open while the alert waits for its answer.
        event->ignore();
        ask();
        return;
    }
    // Set before the model and the owner are called, so a further close event is simply accepted
    // and does not reach the callback again.
    m_closed = true;
    event->accept();
    m_model->close();
    if (m_onClose)
        m_onClose(this);
}

void RecordingEditorWindow::changeEvent(QEvent *event)
{
    // Backdrops the user added elsewhere meanwhile show up when they come back to the editor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_model->isClosed())
        m_model->refreshUserBackgrounds();
    QWidget::changeEvent(event);
}

void RecordingEditorWindow::ask()
{
    // Closing again while the alert is open must not stack a second one.
    if (m_asking)
        return;
    m_asking = true;
    // A running export is named first, even if an earlier one had finished; the other two texts
    // tell unexported edits from a recording never exported.
    const QString question = m_model->isExporting()   ? L("正在导出，确定关闭吗？")
                             : m_model->wasExported() ? L("这段录屏的最新改动还没有导出")
                                                      : L("这段录屏还没有导出");
    auto *alert = new QMessageBox(QMessageBox::Warning, windowTitle(), question, QMessageBox::NoButton, this);
    alert->setInformativeText(L("关闭后这段录屏会被删除。"));
    QPushButton *discard = alert->addButton(L("关闭并删除"), QMessageBox::DestructiveRole);
    alert->addButton(L("取消"), QMessageBox::RejectRole);
    alert->setDefaultButton(discard);
    // With this window as context, the continuation does not run once the window is gone. Cancel
    // only clears m_asking, so the next close asks again.
    m_showAlert(alert).then(this, [this](QMessageBox::ButtonRole role) {
        m_asking = false;
        // Not from inside the close that asked, when the answer comes at once.
        if (role == QMessageBox::DestructiveRole)
            QMetaObject::invokeMethod(this, &RecordingEditorWindow::closeWithoutAsking, Qt::QueuedConnection);
    });
}
