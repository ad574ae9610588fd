/*
 * Builds the windows in which recognised text is edited and copied, and tracks the open ones in
 * one process-wide list. Editor signals push text and selection into the model, and the model's
 * changed signal runs refresh(), which redraws the footer from the model's state. A close request
 * goes through closeEvent(), which either lets the window go or cancels the close and puts up a
 * question. The answer then starts a second close that skips the question.
 */
#include "TextWindow/RecognizedTextWindow.h"

#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Localization/Localization.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list holds plain pointers and owns nothing. An entry leaves when its close is accepted or,
// at the latest, in the window's destructor, so no entry outlives its window.
QList<RecognizedTextWindow *> &openList()
{
    static QList<RecognizedTextWindow *> windows;
    return windows;
}

constexpr QSize contentSize(560, 440);
// How far each new window sits down and right of the last visible one.
constexpr QPoint cascadeStep(22, 22);

} // namespace

// The window deletes itself once its close is accepted, so the returned pointer must not be
// deleted by the caller or kept without a guard.
RecognizedTextWindow *RecognizedTextWindow::showText(const QString &text, RecognizedTextModel::Services services)
{
    auto *window = new RecognizedTextWindow(text, std::move(services));
    QList<RecognizedTextWindow *> &windows = openList();
    RecognizedTextWindow *previous = nullptr;
    // Searched from the newest backwards, before the new window joins the list, so that it cannot
    // find itself. With A, B and C open and C hidden, B becomes the anchor.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->isVisible()) {
            previous = *it;
            break;
        }
    windows.append(window);
    if (previous) {
        // Both frameGeometry() and move() count the window frame, so the step is exact: a frame at
        // (100, 80) puts the next one at (122, 102).
        window->move(previous->frameGeometry().topLeft() + cascadeStep);
    } else {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a primary screen a fixed area stands in. There, a 560 by 440 window would be
        // centred with its top left at (440, 230).
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
        QRect content(QPoint(), window->size());
        content.moveCenter(area.center());
        window->setGeometry(content);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

const QList<RecognizedTextWindow *> &RecognizedTextWindow::openWindows() { return openList(); }

bool RecognizedTextWindow::hasUnsavedEdits()
{
    return std::ranges::any_of(openList(), [](RecognizedTextWindow *w) { return w->m_model->hasUnsavedEdits(); });
}

bool RecognizedTextWindow::showUnsavedEdits()
{
    for (RecognizedTextWindow *window : openList())
        if (window->m_model->hasUnsavedEdits()) {
            window->show();
            window->raise();
            window->activateWindow();
            return true;
        }
    return false;
}

RecognizedTextWindow::RecognizedTextWindow(const QString &text, RecognizedTextModel::Services services)
    : QWidget(nullptr, Qt::Window)
    , m_model(new RecognizedTextModel(text, std::move(services), this))
    , m_editor(new QTextEdit(this))
    , m_noteIcon(new QLabel(this))
    , m_status(new QLabel(this))
    , m_copySelection(new QPushButton(L("复制所选"), this))
    , m_copyAll(new QPushButton(L("复制全部"), this))
    , m_copyAndClose(new QPushButton(L("复制并关闭"), this))
{
    // An accepted close deletes the window, and its child model with it; an ignored close event
    // keeps both alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(L("识别出的文字"));

    // Pasted formatting is dropped, so what the editor shows matches the plain text handed to the
    // model.
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumSize(380, 200);
    m_editor->document()->setDocumentMargin(12);
    QFont font = m_editor->font();
    font.setPixelSize(14);
    m_editor->setFont(font);
    m_editor->setPlainText(text);
    // Line spacing for the recognised lines and for those the user types after them.
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spacing);
    m_editor->moveCursor(QTextCursor::Start);
    // Merging the block format is itself an undoable step. Without this, the user's first undo
    // would strip the line spacing.
    m_editor->document()->clearUndoRedoStacks();
    m_editor->document()->setModified(false);

    // Connected only after the text is loaded and spaced, so that setup never reaches the model as
    // a change.
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        m_model->setText(m_editor->toPlainText());
        // An edit shifts what the offsets refer to, so the selection is sent again, after the text
        // it belongs to.
        const QTextCursor cursor = m_editor->textCursor();
        m_model->setSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    });
    connect(m_editor, &QTextEdit::selectionChanged, this, [this] {
        const QTextCursor cursor = m_editor->textCursor();
        // The model takes a start and a length: a selection from position 3 to 8 is passed as 3
        // and 5.
        m_model->setSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    });

    QFont small = m_status->font();
    small.setPixelSize(12);
    m_status->setFont(small);
    m_copySelection->setToolTip(L("只复制选中的文字（Ctrl+C）"));
    m_copyAndClose->setToolTip(L("复制全部文字并关闭窗口（Ctrl+Enter）"));
    GlassStyle::glassButton(m_copySelection);
    GlassStyle::glassButton(m_copyAll);
    GlassStyle::glassButton(m_copyAndClose, true);
    for (QPushButton *button : {m_copySelection, m_copyAll, m_copyAndClose}) {
        button->setAutoDefault(false);
        // Clicking a button leaves the keyboard focus in the editor, so typing can go on at once.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_copySelection, &QPushButton::clicked, m_model, &RecognizedTextModel::copySelection);
    connect(m_copyAll, &QPushButton::clicked, m_model, &RecognizedTextModel::copyAll);
    connect(m_copyAndClose, &QPushButton::clicked, m_model, &RecognizedTextModel::copyAllAndClose);
    // Qt treats the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, m_model, &RecognizedTextModel::copyAllAndClose);
    // Exactly Ctrl+W: a user close, which asks when edits were not copied.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this, &QWidget::close);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->addWidget(m_noteIcon);
    row->addWidget(m_status);
    row->addStretch();
    // The stretch before this can shrink to nothing; the fixed 12 pixels still keep the status
    // text off the buttons.
    row->addSpacing(12);
    row->addWidget(m_copySelection);
    row->addWidget(m_copyAll);
    row->addWidget(m_copyAndClose);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.3);"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_editor, 1);
    layout->addWidget(divider);
    layout->addLayout(row);

    // The model asks for the window to close through this callback, which bypasses the question.
    // The guarded pointer turns a call after the window is gone into a no-op.
    m_model->close = [self = QPointer(this)] {
        if (self)
            self->closeWithoutAsking();
    };
    connect(m_model, &RecognizedTextModel::changed, this, &RecognizedTextWindow::refresh);
    // No changed signal has arrived yet, so the footer is filled in once by hand.
    refresh();
    resize(contentSize);
    // Runs when control is back in the event loop, by which time showText() has shown the window
    // and the focus can take effect.
    QTimer::singleShot(0, m_editor, [editor = QPointer(m_editor)] {
        if (editor)
            editor->setFocus();
    });
}

// Covers a window destroyed without an accepted close; after one, the entry is already gone and
// this does nothing.
RecognizedTextWindow::~RecognizedTextWindow() { openList().removeAll(this); }

// A copy confirmation takes precedence over the counts. Without one, the status shows lines and
// characters of the whole text, or just the characters selected when the selection is not empty.
void RecognizedTextWindow::refresh()
{
    const QString &text = m_model->text();
    const std::optional<QString> &note = m_model->copied();
    QPalette status = m_status->palette();
    if (note) {
        const QColor green(52, 168, 83);
        m_noteIcon->setPixmap(
            QPixmap::fromImage(Symbols::image(QStringLiteral("circle-check"), 12, green, devicePixelRatioF())));
        m_status->setText(*note);
        status.setColor(QPalette::WindowText, green);
    } else {
        m_status->setText(m_model->selectionLength() < 1
                              ? L("%ld 行 · %ld 个字符", RecognizedTextModel::lineCount(text),
                                  RecognizedTextModel::characterCount(text))
                              : L("已选 %ld 个字符", RecognizedTextModel::characterCount(m_model->selectedText())));
        status.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    }
    // The icon keeps its last pixmap when the note goes away, so it has to be hidden as well.
    m_noteIcon->setVisible(note.has_value());
    m_status->setPalette(status);
    m_copySelection->setEnabled(m_model->selectionLength() > 0);
    m_copyAll->setEnabled(!text.isEmpty());
    m_copyAndClose->setEnabled(!text.isEmpty());
}

void RecognizedTextWindow::closeEvent(QCloseEvent *event)
{
    if (m_closesWithoutAsking || !m_model->hasUnsavedEdits()) {
        // Deletion follows later, so the window leaves the list now; otherwise hasUnsavedEdits()
        // could still count discarded edits.
        openList().removeAll(this);
        event->accept();
        return;
    }
    // The question is answered asynchronously, so this close has to be refused first.
    event->ignore();
    askBeforeClosing();
}

void RecognizedTextWindow::askBeforeClosing()
{
    // One question at a time. The guarded pointer clears itself when the alert is deleted, which
    // lets a later close ask again.
    if (m_sheet)
        return;
    auto *alert =
        new QMessageBox(QMessageBox::Warning, QString(), L("放弃修改过的文字吗？"), QMessageBox::NoButton, this);
    alert->setInformativeText(L("修改过的文字还没有复制，关闭后会丢失。"));
    QPushButton *copyAndClose = alert->addButton(L("复制并关闭"), QMessageBox::AcceptRole);
    QPushButton *discard = alert->addButton(L("放弃"), QMessageBox::DestructiveRole);
    alert->addButton(L("取消"), QMessageBox::RejectRole);
    alert->setDefaultButton(copyAndClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = alert;
    // Cancelling matches neither branch, so the window and its edits stay as they were.
    connect(alert, &QMessageBox::finished, this, [this, alert, copyAndClose, discard] {
        if (alert->clickedButton() == copyAndClose)
            m_model->copyAllAndClose();
        else if (alert->clickedButton() == discard)
            closeWithoutAsking();
    });
    // Returns at once instead of blocking, and being window modal it leaves the other text windows
    // usable.
    alert->open();
}

void RecognizedTextWindow::closeWithoutAsking()
{
    // Must be set before close(), which calls closeEvent() before it returns; otherwise the
    // question would come up again.
    m_closesWithoutAsking = true;
    close();
}
