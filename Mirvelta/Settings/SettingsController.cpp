/*
 * Stands between the settings window and the rest of the app: it creates, places and watches the
 * window, holds the state the pages show, and passes their changes on to the host, the login item
 * or the language choice. State flows back through signals, with changed() telling the pages to
 * read again, also when a change was refused. showSettings() turns on the conflict watch and the
 * capturable window, and windowClosed() turns them off again. Questions to the user are
 * asynchronous: the work continues in a future's continuation bound to this object, so it is
 * dropped if the controller goes first.
 */
#include "Settings/SettingsController.h"

#include "Beautify/BeautifyLibrary.h"
#include "Beautify/BeautifyPreviewStore.h"
#include "Capture/CaptureEngine.h"
#include "Commands/CommandTool.h"
#include "Glass/Toast.h"
#include "History/HistoryStore.h"
#include "Localization/UserFacingError.h"
#include "Logging/Logging.h"
#include "Output/OutputFolder.h"
#include "ScreenAccess.h"
#include "Settings/AppSettings.h"
#include "Settings/LoginItem.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsWindow.h"
#include "Shortcuts/EditorKeyBindings.h"
#include "Shortcuts/ShortcutRouting.h"

#include <algorithm>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QTimer>

SettingsController::SettingsController(SettingsHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_loginItem(std::make_unique<LoginItem>()), m_language(AppLanguage::choice())
{
    // The library reaches the host, the dialogs and the toast through these functions alone. They
    // capture this, which holds because the controller owns the library.
    BeautifyLibrary::Hooks hooks;
    hooks.style = [this] { return m_host.settings().beautify(); };
    hooks.setStyle = [this](const BeautifyStyle &style) {
        // An unchanged style is not stored again.
        if (style != m_host.settings().beautify())
            m_host.settings().setBeautify(style);
    };
    hooks.choose = [this](const QString &prompt, const QString &message, const QString &filter) {
        // exec() runs its own event loop, so the host is told before and after it. A cancelled
        // dialog gives an empty list, and leaveModal() is reached in that case too.
        m_host.enterModal();
        QFileDialog dialog(m_window, prompt, QString(), filter);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        dialog.setToolTip(message);
        QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        m_host.leaveModal();
        return chosen;
    };
    hooks.showError = [this](const QString &message) { (void)m_host.showError(message); };
    hooks.canAlert = [this] { return m_host.canAlert(); };
    hooks.alert = [this](const QString &text, const QString &informative) {
        auto *alert = new QMessageBox(QMessageBox::Warning, text, text);
        alert->setInformativeText(informative);
        alert->addButton(L("好"), QMessageBox::AcceptRole);
        (void)m_host.showAlert(alert);
    };
    hooks.toast = [this](const QString &text, const QString &symbol) { m_host.toast().show(text, symbol); };
    hooks.pruneThumbnails = [](const QStringList &keep) {
        BeautifyPreviewStore::shared().pruneThumbnails(QSet<QString>(keep.begin(), keep.end()));
    };
    m_beautifyLibrary = std::make_unique<BeautifyLibrary>(std::move(hooks));
    // A change found by the login item itself, such as an entry removed by another program,
    // reaches the pages by the same signal as the rest.
    connect(m_loginItem.get(), &LoginItem::changed, this, &SettingsController::changed);
}

SettingsController::~SettingsController()
{
    // The window was built with references to this controller and has no parent given to it here,
    // so it is deleted while the controller's members still exist.
    if (m_window)
        delete m_window.data();
}

SettingsWindow *SettingsController::window() const { return m_window; }

bool SettingsController::isVisible() const { return m_window && m_window->isVisible(); }

int SettingsController::windowHeight(std::optional<int> availableHeight)
{
    if (!availableHeight)
        return 620;
    // Leaves 80 pixels of the screen free, within 420 to 620: 1040 available gives 620, 600 gives
    // 520, and 450 gives 420 rather than 370.
    return std::max(420, std::min(620, *availableHeight - 80));
}

QRect SettingsController::fit(const QRect &frame, const QRect &visible, const QSize &minimum)
{
    // The minimum wins over the screen, so the result can be larger than the visible area.
    const int width = std::max(minimum.width(), std::min(visible.width(), frame.width()));
    const int height = std::max(minimum.height(), std::min(visible.height(), frame.height()));
    // Top-left origin: keeping the top edge keeps y; a window taller than the screen keeps to its top.
    const int x = std::max(visible.left(), std::min(visible.left() + visible.width() - width, frame.left()));
    // The outer max is applied last, so an oversized window starts at the visible edge. With a
    // 1920 by 1080 area at the origin, an 800 by 620 frame at (1800, 100) moves to x 1120 and
    // keeps y 100.
    const int y = std::max(visible.top(), std::min(visible.top() + visible.height() - height, frame.top()));
    return {x, y, width, height};
}

void SettingsController::showSettings()
{
    // Other programs may have taken keys since the window was last open.
    m_host.watchShortcutConflicts(true);
    m_host.refreshScreenPermission();
    m_beautifyLibrary->refreshFrameImages();
    m_beautifyLibrary->refreshUserBackgrounds();
    // Read and announced before the window is created or shown, so it opens with the folder now in
    // force.
    m_folderURL = m_host.folder().url();
    emit folderChanged();
    if (!m_window)
        createWindow();
    // Asking for the settings while they are open only raises the window: it is not moved, and the
    // openings are not counted up.
    if (!m_window->isVisible()) {
        fitWindow();
        ++m_openings;
        emit settingsOpeningsChanged();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Captures that keep the app's own windows keep this one while it is open.
    CaptureEngine::setCapturableOwnWindows({uint32_t(m_window->winId())});
}

namespace {

// How long after a screen change the window manager may still move the window off a monitor.
constexpr int screensSettleMs = 3000;

// What a window may cover on a screen. A monitor the window manager has not yet given a work area
// reports an empty one; its whole geometry stands in until it does.
QRect visibleFrame(const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    return available.isEmpty() ? screen->geometry() : available;
}

} // namespace

void SettingsController::fitWindow()
{
    // The screen holding most of the window, as its own may be a monitor that just went away.
    const QRect frame = m_window->frameGeometry();
    QScreen *screen = nullptr;
    qint64 most = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = visibleFrame(s).intersected(frame);
        // The area is computed in 64 bits so that large rectangles cannot overflow int. Starting
        // from zero, a window that touches no screen leaves the pointer null, and of two equal
        // shares the first listed screen keeps it.
        if (qint64(common.width()) * common.height() > most) {
            most = qint64(common.width()) * common.height();
            screen = s;
        }
    }
    // While a screen is being removed it is still the window's own, but no longer listed.
    if (!screen)
        screen = QGuiApplication::screens().contains(m_window->screen()) ? m_window->screen()
                                                                         : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window manager's frame has to fit too, not only what the window draws.
    const QRect inner = m_window->geometry();
    // setGeometry() places the content without its frame, so the frame's thickness is taken off
    // the visible area first. With a 30 pixel title bar and a screen starting at y 0, the content
    // may start no higher than y 30.
    const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                              frame.bottom() - inner.bottom());
    const QRect fitted = fit(inner, visibleFrame(screen).marginsRemoved(decoration), m_window->minimumSize());
    // A window whose minimum size exceeds the screen stays partly outside it and comes back here
    // on each check; its fitted rectangle no longer changes, so it is left alone.
    if (fitted != m_window->geometry())
        m_window->setGeometry(fitted);
}

void SettingsController::screensChanged()
{
    // A hidden window needs no check, as showSettings() fits it before showing it.
    if (!isVisible())
        return;
    // Started before the check, and started anew by each screen change, so moves that follow the
    // fitting fall within the period as well.
    m_screensSettle.setRemainingTime(screensSettleMs);
    fitIfOffScreen();
    emit changed();
}

bool SettingsController::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager moves a window off a monitor that went away in its own time, often after
    // the change reached us and the window was checked: its moves for a while after are checked too.
    // Only the window is watched; `watched` is not compared with it, as it may be mid-destruction.
    if (event->type() == QEvent::Move && !m_screensSettle.hasExpired())
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop, once the move has been handled. The window may have been
            // closed or destroyed by then, so it is looked up again.
            if (isVisible())
                fitIfOffScreen();
        });
    return QObject::eventFilter(watched, event);
}

void SettingsController::fitIfOffScreen()
{
    // Needs an existing window; both callers test isVisible() first.
    const QRect frame = m_window->frameGeometry();
    // A window manager moves a window off a monitor that went away only until it touches another
    // one, so a window partly outside every screen is fitted too, not only one outside them all.
    QRegion visible;
    for (const QScreen *screen : QGuiApplication::screens())
        visible += visibleFrame(screen);
    // Tested against all screens together, so a window spread over two adjoining monitors counts
    // as wholly visible.
    const bool whollyVisible = QRegion(frame).subtracted(visible).isEmpty();
    QScreen *own = m_window->screen();
    // The height is compared with the window's own screen alone: a 700 pixel frame across two
    // stacked monitors is wholly visible, yet is fitted if its own screen offers 600.
    if (!own || !whollyVisible || frame.height() > visibleFrame(own).height())
        fitWindow();
}

void SettingsController::applicationDidBecomeActive()
{
    if (!isVisible())
        return;
    // Permission, language and login entry can all change outside the app while another program is
    // in front.
    m_host.refreshScreenPermission();
    refreshLanguage();
    refreshLaunchAtLogin();
}

void SettingsController::createWindow()
{
    m_window = new SettingsWindow(m_host, *this);
    m_window->installEventFilter(this);
    connect(m_window, &SettingsWindow::closed, this, &SettingsController::windowClosed);
    QScreen *screen = QGuiApplication::primaryScreen();
    m_window->resize(SettingsWindow::minimumWindowSize.width(),
                     windowHeight(screen ? std::optional<int>(screen->availableGeometry().height()) : std::nullopt));
    // Centres the window as a starting place: 800 by 620 in a 1920 by 1040 area at the origin goes
    // to (560, 210).
    if (screen)
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    // Comes last, so that a frame it sets wins over the default size and place.
    m_window->restoreFrame();
}

void SettingsController::windowClosed()
{
    // Undoes what showSettings() turned on. m_window is not reset here, so a window that still
    // exists is used again at the next opening.
    CaptureEngine::setCapturableOwnWindows({});
    BeautifyPreviewStore::shared().clearPreview();
    m_host.shortcuts().endRecording(true);
    m_host.watchShortcutConflicts(false);
}

void SettingsController::setSettingsPage(int page)
{
    // Ends a shortcut recording before the page it belongs to is left.
    m_host.shortcuts().endRecording(true);
    m_settingsPage = page;
    emit settingsPageChanged();
}

std::optional<ConflictNotice> SettingsController::conflict(CaptureAction action) const
{
    return m_host.shortcutConflict(action);
}

void SettingsController::dismissShortcutConflicts(CaptureAction action) { m_host.dismissShortcutConflicts(action); }

// --- language ----------------------------------------------------------------------------------

QStringList SettingsController::restartQuestion(AppLanguage resolved)
{
    // Written in the language the app will show, so not looked up.
    switch (resolved) {
    // Each case gives four texts in the order chooseLanguage() reads them: question, explanation,
    // restart button, later button.
    case AppLanguage::traditionalChinese:
        return {QStringLiteral("要重新啟動 Mirvelta 以切換為繁體中文嗎？"),
                QStringLiteral("Mirvelta 重新啟動後會顯示新的語言。"), QStringLiteral("立即重新啟動"),
                QStringLiteral("稍後")};
    case AppLanguage::english:
        return {QStringLiteral("Restart Mirvelta to switch to English?"),
                QStringLiteral("The new language appears after Mirvelta restarts."), QStringLiteral("Restart Now"),
                QStringLiteral("Later")};
    // Simplified Chinese, and the fallback for a value without a case of its own.
    default:
        return {QStringLiteral("重新启动 Mirvelta 以切换到简体中文？"),
                QStringLiteral("Mirvelta 重新启动后会显示新的语言。"), QStringLiteral("立即重新启动"),
                QStringLiteral("稍后")};
    }
}

void SettingsController::chooseLanguage(AppLanguage language)
{
    m_host.shortcuts().endRecording(true);
    if (language == m_language)
        return;
    // The shown choice and the stored one are changed together; otherwise refreshLanguage() would
    // find them different and set the old one again.
    setLanguage(language);
    AppLanguage::choose(language);
    const AppLanguage resolved = language.resolved();
    // What counts is the language the choice resolves to: if the app already runs in it, there is
    // nothing to restart for.
    if (resolved == AppLanguage::current())
        return;
    QPointer<SettingsController> self(this);
    // Asked from the event loop, so the control that reported the choice has finished its own
    // handling before an alert appears.
    QTimer::singleShot(0, this, [this, resolved] {
        const QStringList texts = restartQuestion(resolved);
        auto *alert = new QMessageBox(QMessageBox::NoIcon, texts[0], texts[0]);
        alert->setInformativeText(texts[1]);
        QPushButton *restart = alert->addButton(texts[2], QMessageBox::AcceptRole);
        alert->addButton(texts[3], QMessageBox::RejectRole);
        alert->setDefaultButton(restart);
        m_host.showAlert(alert).then(this, [this](QMessageBox::ButtonRole role) {
            // The choice was made before the question, so answering with the other button leaves
            // it in place and merely skips the restart.
            if (role == QMessageBox::AcceptRole)
                AppLanguage::relaunch([self = QPointer(this)] {
                    // The callback may run after the controller is gone, hence the guarded
                    // pointer.
                    if (self)
                        self->m_host.requestQuit();
                });
        });
    });
}

void SettingsController::refreshLanguage()
{
    if (const AppLanguage choice = AppLanguage::choice(); choice != m_language)
        setLanguage(choice);
}

void SettingsController::setLanguage(AppLanguage language)
{
    // Changes only the controller's copy and tells the pages; storing the choice is left to
    // chooseLanguage(), so a refresh writes nothing.
    m_language = language;
    emit changed();
}

// --- login item --------------------------------------------------------------------------------

void SettingsController::refreshLaunchAtLogin() { m_loginItem->refresh(); }

void SettingsController::setLaunchesAtLogin(bool on)
{
    const QString failure = m_loginItem->setLaunchesAtLogin(on);
    if (!failure.isEmpty())
        (void)m_host.showError(failure);
    // Sent even if the login item saw no change: a refused or failed switch has to fall back to
    // the real state. After a real change the pages hear it twice, which only makes them read
    // again.
    emit changed();
}

// --- history -----------------------------------------------------------------------------------

QFuture<void> SettingsController::changeHistoryDays(int days)
{
    AppSettings &settings = m_host.settings();
    if (days == settings.historyDays())
        return QtFuture::makeReadyFuture();
    const int expiring = m_host.history().expiredCount(days);
    // Only a shorter period that would delete something needs a question. From 30 days to 90 is
    // set at once, and so is 30 to 7 with nothing expiring; 30 to 7 with 12 expiring asks first.
    if (days > settings.historyDays() || expiring == 0) {
        settings.setHistoryDays(days);
        return QtFuture::makeReadyFuture();
    }
    auto *alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Mirvelta"), L("删除 %ld 张更早的截图？", expiring));
    alert->setInformativeText(
        L("保留时间改为「%@」后，更早的截图会立即删除（收藏的除外），无法恢复。", L("%ld 天", days)));
    alert->addButton(L("删除并修改"), QMessageBox::DestructiveRole);
    alert->addButton(L("取消"), QMessageBox::RejectRole);
    // The returned future finishes after the answer has been acted on, not when the alert appears.
    return m_host.showAlert(alert).then(this, [this, days](QMessageBox::ButtonRole role) {
        if (role == QMessageBox::DestructiveRole)
            m_host.settings().setHistoryDays(days);
        else
            emit changed(); // the picker returns to the period in force
    });
}

void SettingsController::clearHistory() { m_host.clearHistory(); }

// --- save folder -------------------------------------------------------------------------------

void SettingsController::chooseOutputFolder()
{
    m_host.shortcuts().endRecording(true);
    m_host.folder().choose().then(this, [this](QFuture<std::optional<QString>> chosen) {
        try {
            // The continuation takes the future itself so that a failure is thrown here, by
            // result(), and can be shown. No value means no folder was chosen, and the shown one
            // stays.
            if (!chosen.result())
                return;
        } catch (const std::exception &error) {
            (void)m_host.showError(UserFacingError::messageOf(error));
            return;
        }
        m_folderURL = m_host.folder().url();
        emit folderChanged();
    });
}

// --- editor keys -------------------------------------------------------------------------------

void SettingsController::setEditorKey(const EditorKey &key, EditorCommand command)
{
    // Works on a copy, so an assignment that is refused leaves the keys in force untouched and
    // sends no signal.
    EditorKeyMap keys = m_host.editorKeys();
    if (!EditorKeyBindings::assign(keys, key, command))
        return;
    m_host.setEditorKeys(keys);
    emit editorKeysChanged();
}

void SettingsController::resetEditorKeys()
{
    m_host.setEditorKeys(EditorCommand::defaultKeys());
    emit editorKeysChanged();
}

// --- command line ------------------------------------------------------------------------------

void SettingsController::installCommandTool()
{
    using CommandToolLink::Found, CommandToolLink::Outcome;
    // The link's place is inspected before anything is written: a folder there is left alone,
    // another program's command is replaced only after consent, and the remaining cases go
    // straight to the installation.
    CommandTool &tool = m_host.commandTool();
    const auto warn = [this](const QString &informative, const QStringList &buttons) {
        // The number of buttons picks the title: two make it a question about an existing command,
        // one a plain refusal.
        const QString message = buttons.size() > 1 ? L("已经有一个 mirvelta 命令") : L("无法安装命令行工具");
        auto *alert = new QMessageBox(QMessageBox::Warning, message, message);
        alert->setInformativeText(informative);
        QPushButton *first = alert->addButton(buttons[0], QMessageBox::AcceptRole);
        if (buttons.size() > 1)
            alert->addButton(buttons[1], QMessageBox::RejectRole);
        alert->setDefaultButton(first);
        return m_host.showAlert(alert);
    };
    const auto finish = [this](Outcome outcome) {
        // Fetched again, as this can run long after the function has returned, once the alert is
        // answered.
        CommandTool &tool = m_host.commandTool();
        if (outcome == Outcome::linked || outcome == Outcome::alreadyLinked) {
            m_host.toast().show(outcome == Outcome::linked ? L("命令行工具已安装")
                                                          : L("命令行工具已经安装好，%@ 指向 Mirvelta", tool.linkPath()),
                               QStringLiteral("terminal"));
            return;
        }
        QString message = L("无法在 %@ 创建 mirvelta 命令的链接。", tool.linkPath());
        // Without a manual command the message ends after the failure itself.
        if (const std::optional<QString> command = tool.manualCommand())
            message += QLatin1Char('\n') + L("可以在终端里运行：%@", *command);
        (void)m_host.showError(message);
    };
    switch (CommandToolLink::inspect(tool.linkPath(), tool.toolPath())) {
    case Found::folder:
        (void)warn(L("%@ 是一个文件夹，Mirvelta 不会改动它。把它移走后再安装。", tool.linkPath()), {L("好")});
        return;
    case Found::foreign:
        warn(L("%@ 属于另一个程序。替换后，它会改为 Mirvelta 的命令行工具。", tool.linkPath()),
             {L("替换"), L("取消")})
            .then(this, [this, finish](QMessageBox::ButtonRole role) {
                // The true that permits replacing is passed only on this path; the direct
                // installation below passes false.
                if (role == QMessageBox::AcceptRole)
                    finish(m_host.commandTool().install(true));
            });
        return;
    default: finish(tool.install(false));
    }
}

void SettingsController::requestScreenPermission()
{
    m_host.refreshScreenPermission();
    // Outside a Wayland session the request amounts to reading the permission again.
    if (ScreenAccess::isWaylandSession())
        (void)m_host.showError(m_host.screenAccessProblem());
}
