#include "Shell/AppController.h"

#include "History/HistoryStore.h"
#include "ScreenAccess.h"
#include "Settings/Settings.h"
#include "Shell/ScreenContaining.h"
#include "Shell/StatusItem.h"
#include "X11Displays.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

AppController::AppController(QObject *parent)
    : QObject(parent), m_preferences(Settings::open()), m_language(AppLanguage::choice())
{
    // Values are assigned directly: no change path runs and nothing is written back.
    m_settings = ControllerSettings::read(*m_preferences);
    m_toast = std::make_unique<Toast>();
    m_folder = std::make_unique<OutputFolder>(*m_preferences);
    m_history = std::make_unique<HistoryStore>(m_settings.historyDays);
    createCommands();
}

AppController::~AppController() = default;

void AppController::applicationDidFinishLaunching(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    // The app runs where the package manager put it: there is nothing to offer to move.
    createMainMenu(nullptr);
    installStatusItem();
    updateStatusVisibility();
    updateMenu();
    refreshScreenPermission();
    updateCommandServer();
    updateMenu();
}

void AppController::applicationWillTerminate(QDeadlineTimer deadline)
{
    m_isTerminating = true;
    stopCommandServer();
    if (m_statusItem)
        m_statusItem->hide();
    m_history->flush(deadline);
    AppLanguage::openAgainAfterQuitting();
}

void AppController::requestQuit()
{
    if (m_isTerminating)
        return;
    // Captures still being written, then the index, get at most three seconds in all: a stuck disk
    // must not keep the app from quitting.
    const QDeadlineTimer deadline(3000);
    m_history->waitForPendingWrites(deadline);
    applicationWillTerminate(deadline);
    QCoreApplication::quit();
}

// --- persisted settings -------------------------------------------------------------------------

void AppController::writeBool(const char *key, bool value)
{
    m_preferences->setValue(QLatin1String(key), value);
    m_preferences->sync();
}

void AppController::setShowsMenuBarIcon(bool on)
{
    m_settings.showsMenuBarIcon = on;
    emit showsMenuBarIconChanged();
    writeBool("showsMenuBarIcon", on);
    updateStatusVisibility();
}

void AppController::setPlaysCaptureSound(bool on)
{
    m_settings.playsCaptureSound = on;
    emit playsCaptureSoundChanged();
    writeBool("playsCaptureSound", on);
}

void AppController::setFreezesScreen(bool on)
{
    m_settings.freezesScreen = on;
    emit freezesScreenChanged();
    writeBool("freezesScreen", on);
}

void AppController::setOpensRecognizedText(bool on)
{
    m_settings.opensRecognizedText = on;
    emit opensRecognizedTextChanged();
    writeBool("opensRecognizedText", on);
}

void AppController::setKeepsHistory(bool on)
{
    // Turning it off keeps what is stored; captures made meanwhile are just not added.
    m_settings.keepsHistory = on;
    emit keepsHistoryChanged();
    writeBool("keepsHistory", on);
}

void AppController::setShowsDockIcon(bool on)
{
    const bool previous = m_settings.showsDockIcon;
    m_settings.showsDockIcon = on;
    emit showsDockIconChanged();
    if (on == previous)
        return;
    // Taskbar presence applies to the app's ordinary windows, which come with the settings window.
    writeBool("showsDockIcon", on);
}

void AppController::setAllowsCommands(bool on)
{
    const bool previous = m_settings.allowsCommands;
    m_settings.allowsCommands = on;
    emit allowsCommandsChanged();
    if (on == previous)
        return;
    writeBool("allowsCommands", on);
    updateCommandServer();
}

void AppController::setImageFormat(ImageFormat format)
{
    m_settings.imageFormat = format;
    emit imageFormatChanged();
    m_preferences->setValue(QLatin1String(ImageFormats::defaultsKey), ImageFormats::rawValue(format));
    m_preferences->sync();
}

void AppController::setHistoryDays(int days)
{
    m_settings.historyDays = days;
    emit historyDaysChanged();
    m_preferences->setValue(QStringLiteral("historyDays"), days);
    m_preferences->sync();
    m_history->setKeptDays(days);
}

void AppController::setSettingsPage(int page)
{
    m_settingsPage = page;
    emit settingsPageChanged();
}

void AppController::setActiveSession(ActiveSession session)
{
    m_activeSession = std::move(session);
    updateMainMenuActions();
    emit activeSessionChanged();
}

// --- status item ------------------------------------------------------------------------------

void AppController::installStatusItem() { m_statusItem = new StatusItem(this); }

void AppController::updateStatusVisibility()
{
    if (!m_statusItem)
        return;
    updateStatusButton();
}

void AppController::updateStatusButton()
{
    if (m_statusItem)
        m_statusItem->update(m_settings.showsMenuBarIcon, m_statusShowsRecording);
}

void AppController::setStatusShowsRecording(bool on)
{
    m_statusShowsRecording = on;
    updateStatusButton();
}

void AppController::flashCommandCapture()
{
    if (m_statusItem)
        m_statusItem->flashCommandCapture();
}

void AppController::captureSucceeded()
{
    if (!m_captureDeclined)
        return;
    m_captureDeclined = false;
    refreshScreenPermission();
}

void AppController::markCaptureDeclined()
{
    m_captureDeclined = true;
    refreshScreenPermission();
}

void AppController::refreshScreenPermission()
{
    m_hasScreenPermission = ScreenAccess::system()->preflight() && !m_captureDeclined;
    if (m_hasScreenPermission)
        m_preferences->remove(QStringLiteral("hasRequestedScreenPermission"));
    emit hasScreenPermissionChanged();
}

StatusMenuState AppController::statusMenuState() const
{
    StatusMenuState s;
    if (m_activeSession.kind == ActiveSession::recording)
        s.recordingPhase = m_activeSession.recordingPhase();
    s.updatesAvailable = false;
    s.isBuilt = [this](MenuAction action, std::optional<CaptureAction> tag) { return isRoadBuilt(action, tag); };
    return s;
}

void AppController::updateMenu()
{
    if (!m_statusItem)
        return;
    QPointer<AppController> self(this);
    QMenu *menu = StatusMenu::toMenu(StatusMenu::build(statusMenuState()),
                                     [self](MenuAction action, std::optional<CaptureAction> tag) {
                                         // Deferred one turn so the menu closes before the work starts.
                                         QTimer::singleShot(0, self, [self, action, tag] {
                                             if (self)
                                                 self->trigger(action, tag);
                                         });
                                     },
                                     {});
    m_statusItem->setMenu(menu);
}

bool AppController::isRoadBuilt(MenuAction action, std::optional<CaptureAction> tag) const
{
    // Copy and save go straight to their output; the other actions wait for their own subsystems.
    const bool copiesOrSaves = tag && (*tag == CaptureAction::quickCopy || *tag == CaptureAction::quickSave);
    switch (action) {
    case MenuAction::terminate: return true;
    case MenuAction::fromMenu:
    case MenuAction::fullScreenFromMenu: return copiesOrSaves;
    default: return false;
    }
}

void AppController::trigger(MenuAction action, std::optional<CaptureAction> tag)
{
    switch (action) {
    case MenuAction::fromMenu: fromMenu(tag); break;
    case MenuAction::fullScreenFromMenu: fullScreenFromMenu(tag); break;
    case MenuAction::terminate: requestQuit(); break;
    default: break;
    }
}

void AppController::fromMenu(std::optional<CaptureAction> tag)
{
    if (tag)
        start(*tag);
}

void AppController::fullScreenFromMenu(std::optional<CaptureAction> tag)
{
    if (!tag)
        return;
    QScreen *screen = screenContaining(QCursor::pos());
    const auto displayID = screen ? X11Displays::captureDisplayID(screen) : std::nullopt;
    if (!displayID) {
        showError(CaptureFailure(CaptureFailure::displayGone));
        return;
    }
    start(*tag, CaptureTarget::display(*displayID));
}

// --- errors and alerts ----------------------------------------------------------------------------

void AppController::showError(const std::exception &error)
{
    if (auto *failure = dynamic_cast<const CaptureFailure *>(&error))
        showError(failure->errorDescription());
    else
        showError(QString::fromUtf8(error.what()));
}

void AppController::showError(const QString &message)
{
    QMessageBox alert(QMessageBox::Warning, L("Mirvelta 无法完成操作"), message);
    alert.setText(L("Mirvelta 无法完成操作"));
    alert.setInformativeText(message);
    alert.addButton(L("好"), QMessageBox::AcceptRole);
    runModalAlert(alert);
}

int AppController::runModalAlert(QMessageBox &alert)
{
    ++m_modalDepth;
    if (onAlertShown)
        QTimer::singleShot(0, &alert, [this, &alert] { onAlertShown(alert); });
    const int result = alert.exec();
    --m_modalDepth;
    return result;
}

// --- main menu ------------------------------------------------------------------------------------

QMenuBar *AppController::createMainMenu(QWidget *parent)
{
    if (!m_settingsAction) {
        m_aboutAction = new QAction(L("关于 Mirvelta"), this);
        connect(m_aboutAction, &QAction::triggered, this, [] {
            QMessageBox::about(nullptr, L("关于 Mirvelta"),
                               QStringLiteral("Mirvelta %1").arg(QStringLiteral(MIRVELTA_VERSION)));
        });
        m_settingsAction = new QAction(L("设置…"), this);
        m_settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
        m_settingsAction->setEnabled(false); // the settings window comes with its own issue
        m_quitAction = new QAction(L("退出 Mirvelta"), this);
        m_quitAction->setShortcut(QKeySequence::Quit);
        connect(m_quitAction, &QAction::triggered, this, &AppController::requestQuit);
        updateMainMenuActions();
    }
    if (!parent)
        return nullptr;
    auto *bar = new QMenuBar(parent);
    QMenu *app = bar->addMenu(QStringLiteral("Mirvelta"));
    app->addAction(m_aboutAction);
    app->addSeparator();
    app->addAction(m_settingsAction);
    app->addSeparator();
    app->addAction(m_quitAction);
    // Editing goes to whatever text field has the focus.
    QMenu *edit = bar->addMenu(L("编辑"));
    const struct {
        const char *title;
        QKeySequence::StandardKey key;
        const char *slot;
    } editing[] = {
        {LK("撤销"), QKeySequence::Undo, "undo"},           {LK("重做"), QKeySequence::Redo, "redo"},
        {nullptr, QKeySequence::UnknownKey, nullptr},       {LK("剪切"), QKeySequence::Cut, "cut"},
        {LK("拷贝"), QKeySequence::Copy, "copy"},           {LK("粘贴"), QKeySequence::Paste, "paste"},
        {LK("全选"), QKeySequence::SelectAll, "selectAll"},
    };
    for (const auto &e : editing) {
        if (!e.title) {
            edit->addSeparator();
            continue;
        }
        QAction *a = edit->addAction(L(e.title));
        a->setShortcut(e.key);
        const char *slot = e.slot;
        connect(a, &QAction::triggered, this, [slot] {
            if (QWidget *focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot);
        });
    }
    return bar;
}

void AppController::updateMainMenuActions()
{
    if (m_quitAction)
        m_quitAction->setEnabled(StatusMenu::mainMenuEnabled(m_activeSession.kind));
}
