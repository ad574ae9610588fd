/*
 * Owns the app's long-lived parts and connects them, mostly through callbacks that lead back to
 * this object. The constructor builds the parts, applicationDidFinishLaunching() loads the
 * shortcuts and puts up the tray icon, and later events such as screen changes, sleep and written
 * settings are passed on from here. m_activeSession holds the capture in progress and decides who
 * gets Escape and which menu entries are enabled. Quitting runs from requestQuit() through
 * quitWithoutAsking() to applicationWillTerminate(), with m_isTerminating keeping it from starting
 * twice.
 */
#include "Shell/AppController.h"

#include "Shell/DesktopEvents.h"
#include "Shell/RecentCaptures.h"

#include "Common/WorkPools.h"
#include "Desk/EditorDesk.h"
#include "Desktop.h"
#include "History/HistoryCopy.h"
#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryActions.h"
#include "Localization/UserFacingError.h"
#include "Logging/Logging.h"
#include "LogindInhibitor.h"
#include "Output/ImageOutput.h"
#include "Pins/PinList.h"
#include "Pins/PinPlacement.h"
#include "Recognition/TextRecognition.h"
#include "Recording/RecordingFlow.h"
#include "Recording/RecordingRecovery.h"
#include "RecordingEditor/RecordingEditors.h"
#include "ScreenAccess.h"
#include "Scrolling/ScrollFlow.h"
#include "Scrolling/ScrollSession.h"
#include "Settings/AboutBox.h"
#include "Settings/Settings.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsWindow.h"
#include "Shell/CaptureAppHost.h"
#include "Shell/InstallOffer.h"
#include "Shell/QuitGuard.h"
#include "Shell/SettingsAppHost.h"
#include "Shell/ShortcutAppHost.h"
#include "Shell/StatusItem.h"
#include "Shell/TaskbarPresence.h"
#include "Shortcuts/ShortcutConflictCheck.h"
#include "Shortcuts/ShortcutRouting.h"
#include "Shortcuts/ShortcutStore.h"
#include "TextWindow/RecognizedTextWindow.h"
#include "Updates/StagedInstall.h"
#include "Updates/UpdateNotices.h"
#include "Updates/Updates.h"

#include <malloc.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPromise>
#include <QScreen>
#include <QSystemTrayIcon>

AppController::AppController(QObject *parent) : AppController(Options{}, parent) {}

// Parts that take a reference to another are built after it, as the routing is after its host,
// store and hot keys. Callbacks capture `this` and look a part up when they run, so they may name
// one that is created further down.
AppController::AppController(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_preferences(Settings::open())
{
    // The settings are read, not assigned: no change path runs and nothing is written back.
    m_settings = std::make_unique<AppSettings>(*m_preferences);
    connect(m_settings.get(), &AppSettings::written, this, &AppController::settingWritten);
    // Once per launch: every later change fails the same way, and the controls show what is stored.
    connect(m_settings.get(), &AppSettings::writeFailed, this, [this](const QString &file, const QString &reason) {
        if (std::exchange(m_toldSettingsUnsaved, true))
            return;
        // The reason first: a long path is what the notice cuts.
        m_toast->show(L("设置无法保存（%@）：%@", reason, file), QStringLiteral("triangle-alert"), file);
    });
    new TaskbarPresence(*m_settings, TaskbarPresence::systemApply(), this);
    m_toast = std::make_unique<Toast>();
    m_quitGuard = std::make_unique<QuitGuard>([this](QMessageBox *alert) { return showAlert(alert); });
    m_folder = std::make_unique<OutputFolder>(*m_preferences);
    // Screen-sized buffers come and go with every capture; mapped on their own, they go back to the
    // system when freed instead of staying in the heap of the thread that freed them.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    m_history = std::make_unique<HistoryStore>(m_settings->historyDays());
    m_capture = std::make_unique<CaptureCoordinator>(std::make_unique<CaptureAppHost>(*this), m_options.capture);
    m_shortcutStore = std::make_unique<ShortcutStore>(*m_preferences);
    m_systemHotKeys = Desktop::system().makeHotKeys();
    m_shortcutHost = std::make_unique<ShortcutAppHost>(*this);
    m_shortcuts = std::make_unique<ShortcutRouting>(*m_shortcutHost, *m_shortcutStore, *m_systemHotKeys);
    // The check asks the routing for an action's key through this callback and needs no copy of
    // the shortcuts that could go stale.
    m_shortcutConflicts = std::make_unique<ShortcutConflictCheck>(
        *m_preferences, *m_systemHotKeys, [this](CaptureAction action) { return m_shortcuts->shortcut(action); },
        ShortcutConflictCheck::appDesktopNames(), ShortcutConflictCheck::installedAppNames());
    // The defaults stand until loadShortcuts() replaces them with the stored keys at launch.
    m_editorKeys = EditorCommand::defaultKeys();
    createPins();
    // The sources registered here use m_recordingEditors, which createRecording() makes two lines
    // further on. They read the pointer when they run, not when they are added.
    watchUnfinishedWork();
    createScroll();
    createRecording();
    createCommands();
    createHistoryActions();
    createRecentCaptures();
    m_settingsHost = std::make_unique<SettingsAppHost>(*this);
    m_settingsWindow = std::make_unique<SettingsController>(*m_settingsHost);
    // These connections come last because both ends must exist. The settings window only listens
    // here; none of the parts needs to know about it.
    connect(m_shortcutConflicts.get(), &ShortcutConflictCheck::changed, m_settingsWindow.get(),
            &SettingsController::conflictsChanged);
    connect(m_pins.get(), &PinList::countChanged, m_settingsWindow.get(), &SettingsController::pinsChanged);
    connect(this, &AppController::hasScreenPermissionChanged, m_settingsWindow.get(), &SettingsController::changed);
    // A changed shortcut makes the check look again, and what it finds reaches the settings pages
    // through its `changed` signal connected above.
    connect(m_shortcuts.get(), &ShortcutRouting::shortcutsChanged, m_shortcutConflicts.get(),
            &ShortcutConflictCheck::refresh);
    auto *desktop = new DesktopEvents(QDBusConnection::systemBus(), this);
    // New screens end a capture in progress, while changed work areas, connected below, only
    // inform the settings window.
    connect(desktop, &DesktopEvents::screensChanged, this, &AppController::applicationDidChangeScreenParameters);
    connect(desktop, &DesktopEvents::willSleep, this, &AppController::willSleep);
    connect(desktop, &DesktopEvents::workAreasChanged, m_settingsWindow.get(), &SettingsController::screensChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppController::applicationStateChanged);
}

void AppController::createRecentCaptures()
{
    RecentCaptures::Host host;
    host.keepsHistory = [this] { return m_settings->keepsHistory(); };
    // The action exists from the first createMainMenu() call on; before that the request does
    // nothing. Triggering it takes the same way as the menu entry.
    host.showSettings = [this] {
        if (m_settingsAction)
            m_settingsAction->trigger();
    };
    host.canPin = true;
    // One callback serves both uses of an entry: `pins` set pins the picture, otherwise it is
    // copied.
    host.act = [this](const HistoryEntry &entry, bool pins) {
        if (pins) {
            pinFromHistory(entry);
            return;
        }
        copyFromHistory(entry);
    };
    host.showHistory = [this] { m_historyActions->showHistory(); };
    // queryKeyboardModifiers() asks the window system for the keys held right now, while
    // keyboardModifiers() below gives the state as of the last event Qt received. The two can
    // differ when the keys changed while another program had the keyboard.
    host.modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    host.eventModifiers = [] { return QGuiApplication::keyboardModifiers(); };
    // The steady clock does not jump when the system time is set, so intervals measured with it
    // hold.
    host.now = [] { return std::chrono::steady_clock::now(); };
    m_recentCaptures = new RecentCaptures(*m_history, std::move(host), this);
}

void AppController::createHistoryActions()
{
    HistoryActions::Host host;
    host.keepsHistory = [this] { return m_settings->keepsHistory(); };
    // The history opens only when nothing else is waiting for the user: no session, no folder
    // being chosen, no alert counted by showAlert(), and no other modal widget.
    host.canOpen = [this] {
        return m_activeSession.isIdle() && !m_folder->isChoosing() && m_modalDepth == 0
               && !QApplication::activeModalWidget();
    };
    host.endShortcutRecording = [this] { m_shortcuts->endRecording(true); };
    host.toast = [this](const QString &text, const QString &symbol) { m_toast->show(text, symbol); };
    host.closeToast = [this] { m_toast->close(); };
    host.copy = [this](const HistoryEntry &entry) { copyFromHistory(entry); };
    host.pin = [this](const HistoryEntry &entry) { pinFromHistory(entry); };
    host.statusItemFrame = [this] { return statusItemFrame(); };
    host.showAlert = [this](QMessageBox *alert) { return showAlert(alert); };
    m_historyActions = new HistoryActions(*m_history, *m_preferences, std::move(host), this);
}

// Shared by the recent captures and the history browser, so both report a copy and its failure in
// the same way.
void AppController::copyFromHistory(const HistoryEntry &entry)
{
    HistoryCopy::copy(*m_history, entry, this,
                      {[this](const QString &text, const QString &symbol) { m_toast->show(text, symbol); },
                       [this](const std::exception &error) { (void)showError(error); }});
}

std::optional<QRectF> AppController::statusItemFrame() const
{
    // A switched-off icon, a tray that is not there and a tray that reports an empty rectangle all
    // give nullopt, so callers have one case to handle for an unknown place.
    if (!m_settings->showsMenuBarIcon() || !m_statusItem || !m_statusItem->tray())
        return std::nullopt;
    const QRect frame = m_statusItem->tray()->geometry();
    return frame.isEmpty() ? std::nullopt : std::optional<QRectF>(frame);
}

void AppController::createPins()
{
    PinList::Host host;
    host.deliver = [this](const QImage &image, double scale, CaptureAction action) {
        return m_capture->deliver(image, scale, action);
    };
    host.saveAs = [this](const QImage &image, double scale) { return m_capture->saveAs(image, scale); };
    // Refused while a capture session runs or the output folder is being chosen, so two such
    // dialogs do not compete.
    host.canSaveAs = [this] { return m_activeSession.isIdle() && !m_folder->isChoosing(); };
    host.toast = [this](const QString &text, const QString &symbol) { m_toast->show(text, symbol); };
    host.showError = [this](const std::exception &error) { (void)showError(error); };
    // Reads the current map on each call, so a pin that asks again sees what setEditorKeys()
    // changed.
    host.editorKeys = [this] { return m_editorKeys; };
    m_pins = std::make_unique<PinList>(std::move(host));
    connect(m_pins.get(), &PinList::countChanged, this, &AppController::updateMenu);
}

// Ties the scroll flow and the capture coordinator together in both directions: the hooks let the
// flow deliver its picture or open a desk through m_capture, and the two callbacks set at the end
// let m_capture start a scroll.
void AppController::createScroll()
{
    ScrollFlow::Hooks hooks;
    hooks.setBeautify = [this](const BeautifyStyle &style) { m_settings->setBeautify(style); };
    hooks.deliver = [this](const QImage &image, double scale, CaptureAction action) {
        return m_capture->deliver(image, scale, action);
    };
    // The long picture joins the history from the scroll flow; the desk must not add it again.
    hooks.openDesk = [this](const QImage &image, const QImage &, double scale, const QRectF &region) {
        // The desk opens on the screen under the middle of the captured region. If that point lies
        // on no screen, for instance after one was unplugged, the primary screen is used.
        QScreen *screen = QGuiApplication::screenAt(region.center().toPoint());
        EditorDesk *desk = m_capture->openDesk(image, scale, region, screen ? screen : QGuiApplication::primaryScreen(),
                                               std::nullopt, {}, true);
        (void)desk->claimHistory();
        desk->activateWindow();
    };
    m_scroll =
        std::make_unique<ScrollFlow>(std::make_unique<CaptureAppHost>(*this), std::move(hooks), m_options.scroll);
    // The coordinator runs the selection; once the region is chosen, the flow takes over with the
    // program that was in front before.
    m_capture->onScrollSelection = [this](const SelectionResult &result, CaptureAction action) {
        m_scroll->startScroll(result.target, result.screen, result.region, action, result.previousApp);
    };
    m_capture->onScrollFromEditor = [this](QScreen *screen, const QRectF &region, CaptureAction action,
                                           std::optional<RunningApplication> app) {
        m_scroll->startFromEditor(screen, region, action, std::move(app));
    };
}

// Sets up three parts that call each other: the flow opens finished clips in m_recordingEditors,
// and the recovery hands clips it finds to the flow, which opens them the same way.
void AppController::createRecording()
{
    RecordingFlow::Hooks hooks;
    // Each phase change re-evaluates Escape, which is held only in the ready phase, and rebuilds
    // the menu, whose entries depend on the phase.
    hooks.phaseChanged = [this] {
        updateEscapeHotKey();
        updateMenu();
    };
    hooks.showRecordingLook = [this](bool on) { setStatusShowsRecording(on); };
    hooks.reselect = [this] { m_capture->start(CaptureAction::record); };
    // An empty text means there is no key to show: an unregistered hot key would not respond if
    // the user pressed it.
    hooks.shortcutDisplay = [this] {
        if (m_shortcuts->unavailableShortcuts().contains(CaptureAction::record))
            return QString();
        return m_shortcuts->shortcut(CaptureAction::record).display();
    };
    hooks.inhibitor = [] { return std::make_unique<LogindInhibitor>(); };
    hooks.recorder = m_options.recorder;
    RecordingEditors::Hooks editorHooks;
    // A folder already set is returned in a finished future and the user is not asked. Only
    // without one does choose() run. If the controller is gone, the answer is no folder.
    editorHooks.chooseFolder = [self = QPointer(this)]() -> QFuture<std::optional<QString>> {
        if (!self)
            return QtFuture::makeReadyFuture(std::optional<QString>());
        if (const std::optional<QString> folder = self->m_folder->url())
            return QtFuture::makeReadyFuture(folder);
        return self->m_folder->choose();
    };
    // Unlike chooseFolder, this only reports the folder already set and does not ask for one.
    editorHooks.services.saveFolder = [self = QPointer(this)] {
        return self ? self->m_folder->url() : std::optional<QString>();
    };
    editorHooks.exported = [this](const QString &file) {
        m_toast->show(L("录屏已导出"), QStringLiteral("circle-check"), file);
    };
    editorHooks.showAlert = [this](QMessageBox *alert) { return showAlert(alert); };
    m_recordingEditors = std::make_unique<RecordingEditors>(std::move(editorHooks));
    // Tells the flow whether an editor really opened, since open() can return null.
    hooks.openEditor = [this](const RecordedClip &clip) { return m_recordingEditors->open(clip) != nullptr; };
    m_recording = std::make_unique<RecordingFlow>(std::make_unique<CaptureAppHost>(*this), std::move(hooks), this);
    m_capture->onRecordSelection = [this](const SelectionResult &result) {
        m_recording->prepareScreenRecording(result);
    };
    m_recordingRecovery = std::make_unique<RecordingRecovery>(
        RecordingRecovery::Hooks{[this](QMessageBox *alert) { return showAlert(alert); },
                                 [this](const RecordedClip &clip) { m_recording->openRecordingEditor(clip); }});
}

void AppController::offerLeftRecordings(const QStringList &movies) { m_recordingRecovery->offer(movies); }

// The picture is read asynchronously and placed when it arrives. Scale and region are copied out
// first, because the entry reference may no longer be valid by then. With `this` as context, the
// continuation runs on the controller's thread and is dropped if the controller is destroyed.
void AppController::pinFromHistory(const HistoryEntry &entry)
{
    const double scale = entry.scale;
    const std::optional<QRectF> region = entry.region;
    m_history->image(entry.id).then(this, [this, scale, region](QFuture<QImage> f) {
        QImage image;
        // result() rethrows an error from the read. It is logged and leaves the image null, so a
        // failed read and a missing capture both end in the message below.
        try {
            image = f.result();
        } catch (const std::exception &e) {
            qCWarning(lcHistory) << "could not read a stored capture to pin:" << e.what();
        }
        if (image.isNull()) {
            m_toast->show(L("这张截图已经找不到了"), QStringLiteral("circle-alert"));
            return;
        }
        // The screens are taken now, not when the pin was requested, so the placement fits the
        // current arrangement even if it changed during the read.
        QList<PinPlacement::Screen> screens;
        for (QScreen *screen : QGuiApplication::screens())
            screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
        // The index refers to the list just built, which has the same order. indexOf() gives -1
        // when there is no match, which becomes nullopt and not an invalid index.
        const qsizetype main = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
        const PinPlacement::Placed placed =
            PinPlacement::fromHistory(image.size(), scale, region, screens,
                                      main >= 0 ? std::optional<qsizetype>(main) : std::nullopt, QCursor::pos());
        m_pins->pin(image, placed.frame, scale, placed.actualSize);
    });
}

// Without these lines the members would go in reverse order of declaration, and m_historyActions,
// a child object, only after all of them, when the QObject base deletes its children.
AppController::~AppController()
{
    // An open browser goes before the history it shows.
    delete m_historyActions;
    // Its pages reach into the parts below.
    m_settingsWindow.reset();
    // The routing's hot keys go before the X grabs they stand on.
    m_shortcuts.reset();
}

// The order matters: shortcuts are loaded before the menu that shows their keys, and the status
// item is installed before updateStatusButton() and updateMenu(), which do nothing without it.
void AppController::applicationDidFinishLaunching(const QStringList &arguments)
{
    if (const InstallOffer::Environment environment = InstallOffer::current(); InstallOffer::shouldOffer(environment))
        InstallOffer::offer(
            environment, this, [this](QMessageBox *alert) { return showAlert(alert); },
            [this](const QString &executable) { AppLanguage::relaunch([this] { requestQuit(); }, executable); });
    // Without a parent no menu bar is built, only the shared actions. The recent captures menu
    // needs the settings action even if no window was ever opened.
    createMainMenu(nullptr);
    loadShortcuts();
    Updates::shared().start();
    watchUpdates();
    installStatusItem();
    updateStatusButton();
    updateMenu();
    // A settings file that could not be read was kept aside; the user hears once where it went.
    const auto tellMovedAside = [this](const QString &aside) {
        if (aside == m_toldSettingsAside)
            return;
        m_toldSettingsAside = aside;
        m_toast->show(L("设置文件无法读取，已移到 %@，现使用默认设置", aside), QStringLiteral("triangle-alert"));
    };
    // The file may have been moved aside while the constructor read the settings, before anything
    // was connected, so the present state is checked once and later moves come by signal. The
    // remembered path keeps one move from being announced twice.
    if (const QString aside = SettingsFile::instance().movedAside(); !aside.isEmpty())
        tellMovedAside(aside);
    connect(&SettingsFile::instance(), &SettingsFile::fileMovedAside, this, tellMovedAside);
    refreshScreenPermission();
    if (ScreenAccess::isWaylandSession())
        (void)showError(waylandMessage());
    updateCommandServer();
    linkCommandToolAtLaunch();
    updateMenu();
    if (arguments.contains(QStringLiteral("--settings")))
        showSettings();
}

// The last stage of quitting. The ways in which new work could arrive, commands and hot keys, are
// closed first, then the windows, then the background work. All waits share one deadline, so a
// slow step leaves less time for the next.
void AppController::applicationWillTerminate(QDeadlineTimer deadline)
{
    m_isTerminating = true;
    stopCommandServer();
    m_shortcuts->hotkeys().tearDown();
    if (m_statusItem)
        m_statusItem->hide();
    // Pins do not outlive the app; they go before Qt closes what is left of its windows.
    m_pins->clearAll();
    WorkPools::shutDown(deadline);
    TextRecognition::stopAll();
    m_history->stopRecognition(deadline);
    if (!m_history->flush(deadline))
        qCWarning(lcShell) << "quitting before the history index was saved";
    // A prepared update is applied only now, after the work pools have stopped and the history has
    // had its chance to be saved.
    if (Updates::shared().isAvailable())
        (void)StagedInstall::apply(QCoreApplication::applicationDirPath());
    AppLanguage::openAgainAfterQuitting();
}

void AppController::watchUpdates()
{
    // Without an updater nothing is created, and no notices can appear.
    if (!Updates::shared().isAvailable())
        return;
    // The restart callback goes through requestQuit(), so a restart for an update also asks about
    // unfinished work first.
    auto *notices =
        new UpdateNotices({[this](const QString &text, const QString &symbol) { m_toast->show(text, symbol); },
                           [this](QMessageBox *alert) { return showAlert(alert); },
                           [this] { AppLanguage::relaunch([this] { requestQuit(); }); }},
                          this);
    connect(&Updates::shared(), &Updates::checkFinished, notices, &UpdateNotices::checkFinished);
}

// What a quit would lose, in the order the quit question lists it.
void AppController::watchUnfinishedWork()
{
    // Each source is a pair: the first function says what would be lost, or nothing, and the
    // second brings that work to the front and returns whether there was something to show.
    m_quitGuard->addSource({[this] {
                                // The ready phase does not count as unfinished: the recording is
                                // set up but has not begun. Running exports and clips not yet
                                // exported are passed on alongside.
                                const std::optional<RecordingPhase> phase = m_activeSession.recordingPhase();
                                return QuitGuard::recordingUnit(phase && *phase != RecordingPhase::ready,
                                                                m_recordingEditors->isExporting(),
                                                                m_recordingEditors->unexportedCount());
                            },
                            [this] { return m_recordingEditors->showFirstPending(); }});
    // Finds the first desk with unsaved marks each time it is called. A desk closed or saved
    // between the question and the answer is thus never used through a stale pointer.
    const auto unsavedDesk = [this]() -> EditorDesk * {
        for (EditorDesk *desk : m_capture->desks())
            if (desk->hasUnsavedMarks())
                return desk;
        return nullptr;
    };
    m_quitGuard->addSource({[unsavedDesk]() -> std::optional<UnfinishedWork> {
                                if (unsavedDesk())
                                    return QuitGuard::deskUnit();
                                return std::nullopt;
                            },
                            [unsavedDesk] {
                                EditorDesk *desk = unsavedDesk();
                                if (desk)
                                    desk->present();
                                return desk != nullptr;
                            }});
    m_quitGuard->addSource({[]() -> std::optional<UnfinishedWork> {
                                if (RecognizedTextWindow::hasUnsavedEdits())
                                    return QuitGuard::recognizedTextUnit();
                                return std::nullopt;
                            },
                            [] {
                                // Checked again because the edits may have been saved or closed
                                // since the question was put together.
                                if (!RecognizedTextWindow::hasUnsavedEdits())
                                    return false;
                                RecognizedTextWindow::showUnsavedEdits();
                                return true;
                            }});
}

// The guard decides whether to ask. quitWithoutAsking() runs only when the guard calls back, so if
// it does not, the app simply carries on.
void AppController::requestQuit()
{
    if (m_isTerminating)
        return;
    m_quitGuard->ask([this] { quitWithoutAsking(); });
}

void AppController::quitWithoutAsking(UnfinishedRecordings recordings)
{
    if (m_isTerminating)
        return;
    // Marked before the wait below, which runs the event loop: a second quit, a new capture or a
    // command arriving meanwhile must find the app already quitting.
    m_isTerminating = true;
    m_shortcuts->endRecording(true);
    // Ends a selection, an editor or a scroll; a screen recording is ended separately by
    // m_recording->terminate() below.
    endCaptureInProgress();
    stopCommandServer();
    m_recordingRecovery->withdraw();
    // Captures still being saved, then written to the history, then the index, get at most three
    // seconds in all: a stuck disk must not keep the app from quitting.
    const QDeadlineTimer deadline(3000);
    const bool keep = recordings == UnfinishedRecordings::keep;
    // Editors and recorder get the same `keep` flag, so unfinished recordings are treated alike
    // wherever they are held.
    m_recordingEditors->terminate(deadline, keep);
    m_recording->terminate(deadline, keep);
    if (!ImageOutput::waitForSaves(deadline))
        qCWarning(lcShell) << "quitting while a capture is still being saved";
    if (!m_history->waitForPendingWrites(deadline))
        qCWarning(lcShell) << "quitting before every capture reached the history";
    // Passes on the same deadline, not a fresh one: if the waits above took two seconds, one
    // second is left for the work pools and the history index.
    applicationWillTerminate(deadline);
    QCoreApplication::quit();
}

void AppController::applicationShouldHandleReopen()
{
    if (m_isTerminating)
        return;
    showSettings();
}

// Selections, editors and scrolls are placed by the old screen geometry, so they are ended before
// the settings window is told about the new screens.
void AppController::applicationDidChangeScreenParameters()
{
    m_historyActions->closeHistoryQuietly();
    endCaptureInProgress();
    m_recording->stopScreenRecording();
    m_settingsWindow->screensChanged();
}

void AppController::applicationStateChanged(Qt::ApplicationState state)
{
    // Every state other than active counts as leaving the app, so inactive, hidden and suspended
    // all end a shortcut recording below.
    if (state == Qt::ApplicationActive) {
        m_settingsWindow->applicationDidBecomeActive();
        return;
    }
    // Keys typed in another program are not meant as the new shortcut.
    m_shortcuts->endRecording(true);
}

// Takes the same first steps as a change of screens, but leaves it to the recording flow how to
// handle sleep.
void AppController::willSleep()
{
    m_historyActions->closeHistoryQuietly();
    endCaptureInProgress();
    m_recording->willSleep();
}

void AppController::endCaptureInProgress()
{
    // Each kind of session that exists ends here; recording joins with its feature.
    if (SelectionOverlay *overlay = m_activeSession.selection())
        overlay->finish(std::nullopt);
    else if (EditorSession *editor = m_activeSession.editor())
        m_capture->abandonEditor(editor);
    else if (m_activeSession.scroll())
        m_scroll->finishScroll(false);
}

// --- persisted settings -------------------------------------------------------------------------

void AppController::settingWritten(AppSettings::Key key)
{
    // Only keys whose change must act on a running part are listed. Launch does not pass through
    // here: the constructor gives the history its days, and applicationDidFinishLaunching() brings
    // the status icon and the command server up to date itself.
    switch (key) {
    case AppSettings::Key::showsMenuBarIcon: updateStatusButton(); break;
    case AppSettings::Key::historyDays: m_history->setKeptDays(m_settings->historyDays()); break;
    case AppSettings::Key::allowsCommands: updateCommandServer(); break;
    case AppSettings::Key::beautify: m_capture->refreshLooks(); break;
    default: break;
    }
}

void AppController::showSettings() { m_settingsWindow->showSettings(); }

// The map in memory is replaced first, so pins that ask for the keys get the new ones at once; the
// store then keeps them for the next launch.
void AppController::setEditorKeys(const EditorKeyMap &keys)
{
    m_editorKeys = keys;
    m_shortcutStore->saveEditorKeys(keys);
}

// The one place where the session changes. It is stored first because both updates read it, and
// the signal comes last, so listeners find the menu actions and the Escape key already in step
// with the new session.
void AppController::setActiveSession(ActiveSession session)
{
    m_activeSession = std::move(session);
    updateMainMenuActions();
    updateEscapeHotKey();
    emit activeSessionChanged();
}

// --- shortcuts ----------------------------------------------------------------------------------

void AppController::loadShortcuts()
{
    // The loaded keys must be set and refreshed before unavailableNotice() is asked below, as it
    // reports on the state those two calls leave behind.
    const ShortcutStore::LoadedShortcuts loaded = m_shortcutStore->loadShortcuts();
    m_shortcuts->setShortcuts(loaded.shortcuts);
    m_shortcuts->refreshShortcuts();
    const ShortcutStore::LoadedEditorKeys editor = m_shortcutStore->loadEditorKeys();
    m_editorKeys = editor.keys;

    // A key another program holds would otherwise be dead without a word. Without an X server
    // there are no hot keys at all, which is not news to tell per action.
    std::optional<QString> notice;
    if (m_systemHotKeys->isAvailable())
        notice = m_shortcuts->unavailableNotice();
    else
        qCWarning(lcShell) << "no X server to register hot keys with; the shortcuts work from the menu only";
    // One notice at most: a dead key first, then what the loads changed.
    if (!notice)
        notice = loaded.toastMessage;
    if (!notice)
        notice = editor.toastMessage;
    if (notice)
        m_toast->show(*notice, QStringLiteral("keyboard"));
}

void AppController::updateEscapeHotKey()
{
    // The overlay holds the keyboard while it is up and takes Escape there itself; the hot key
    // cancels it when another client kept the keyboard. Either way ends in the same finish, once.
    if (SelectionOverlay *overlay = m_activeSession.selection()) {
        // The hot key can outlast the overlay for a moment. The weak pointer turns a late press
        // into nothing, not a call on a deleted overlay.
        const QPointer<SelectionOverlay> target(overlay);
        const bool registered = m_shortcuts->registerEscape([target] {
            if (target)
                target->finish(std::nullopt);
        });
        if (!registered && m_systemHotKeys->isAvailable())
            qCWarning(lcShell) << "Escape is held by another client; only the overlay's own keyboard cancels it";
    } else if (m_activeSession.scroll()) {
        const QPointer<AppController> self(this);
        m_shortcuts->registerEscape([self] {
            if (self)
                self->m_scroll->escape();
        });
    } else if (m_activeSession.recordingPhase() == RecordingPhase::ready) {
        // Escape cancels a recording only while it is ready to start. Without a recording phase
        // the comparison is false, so that case falls through to the branch below.
        const QPointer<AppController> self(this);
        m_shortcuts->registerEscape([self] {
            if (self)
                self->m_recording->escape();
        });
    } else {
        // With nothing to cancel the key is given back, because a registered hot key would keep
        // Escape from every other program.
        m_shortcuts->unregisterEscape();
    }
}

// --- status item ------------------------------------------------------------------------------

void AppController::installStatusItem() { m_statusItem = new StatusItem(m_options.statusItem, this); }

// Can be called before installStatusItem(): the recording flag is then only remembered, and the
// call at launch applies it.
void AppController::updateStatusButton()
{
    if (m_statusItem)
        m_statusItem->update(m_settings->showsMenuBarIcon(), m_statusShowsRecording);
}

void AppController::setStatusShowsRecording(bool on)
{
    // The flag is stored and not just applied, because a change of the icon setting redraws the
    // button later and must not lose the recording look.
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
    // Returns early in the usual case, so an ordinary capture does not test the permission again
    // or emit the signal.
    if (!m_captureDeclined)
        return;
    m_captureDeclined = false;
    refreshScreenPermission();
}

void AppController::markCaptureDeclined()
{
    // From now on permission counts as missing, whatever the system reports, until
    // captureSucceeded() clears the flag.
    m_captureDeclined = true;
    refreshScreenPermission();
    // A capture dropped without a word would look like a broken app: under Wayland, say why.
    if (ScreenAccess::isWaylandSession())
        m_toast->show(waylandMessage(), QStringLiteral("triangle-alert"));
}

QString AppController::waylandMessage()
{
    return L("Mirvelta 需要 X11 会话：Wayland 会话里只能看到空白画面。请注销，在登录界面选择 X11（Xorg）会话。");
}

void AppController::refreshScreenPermission()
{
    // Both conditions must hold: a positive preflight right after a declined capture still gives
    // false. The signal below is sent on every call, whether or not the value changed.
    m_hasScreenPermission = ScreenAccess::system()->preflight() && !m_captureDeclined;
    if (m_hasScreenPermission)
        m_preferences->remove(QStringLiteral("hasRequestedScreenPermission"));
    emit hasScreenPermissionChanged();
}

StatusMenuState AppController::statusMenuState() const
{
    StatusMenuState s;
    // Set only while the session itself is a recording; otherwise the phase stays empty.
    if (m_activeSession.kind == ActiveSession::recording)
        s.recordingPhase = m_activeSession.recordingPhase();

    // The rectangles keep the order of QGuiApplication::screens(), because the index of the
    // primary screen passed below refers to that same list.
    QList<QRectF> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append(QRectF(screen->geometry()));
    s.pinsPerScreen = StatusMenu::pinsPerScreen(m_pins->frames(), screens,
                                                QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    s.updatesAvailable = Updates::shared().isAvailable();
    // An action whose hot key is not registered shows no key: pressing it would do nothing.
    s.shortcutText = [this](CaptureAction action) {
        if (m_shortcuts->unavailableShortcuts().contains(action))
            return QString();
        // A shortcut that cannot be written as a Qt key sequence has no menu key and gives an
        // empty text.
        const std::optional<QKeySequence> key = m_shortcuts->shortcut(action).menuKey();
        return key ? key->toString(QKeySequence::PortableText) : QString();
    };
    return s;
}

// Builds the whole menu anew from a snapshot of the state instead of editing the old one, so
// whoever changes something the menu shows has to call this again.
void AppController::updateMenu()
{
    if (!m_statusItem)
        return;
    // The callback stays with the menu and defers its work, so it can come due when the controller
    // is already gone; the weak pointer covers that.
    QPointer<AppController> self(this);
    QMenu *menu = StatusMenu::toMenu(
        StatusMenu::build(statusMenuState()),
        [self](MenuAction action, std::optional<CaptureAction> tag) {
            // Deferred one turn so the menu closes before the work starts.
            QTimer::singleShot(0, self, [self, action, tag] {
                if (self)
                    self->trigger(action, tag);
            });
        },
        [this](QMenu *recent) { m_recentCaptures->attach(recent); });
    m_statusItem->setMenu(menu);
}

void AppController::trigger(MenuAction action, std::optional<CaptureAction> tag)
{
    // Carries out the menu entries. `tag` names the capture action and matters only to the two
    // capture entries. Quitting goes through requestQuit(), so the menu cannot skip the question
    // about unfinished work. Entries not listed do nothing here.
    switch (action) {
    case MenuAction::stopFromMenu: m_recording->stopFromMenu(); break;
    case MenuAction::fromMenu: m_capture->fromMenu(tag); break;
    case MenuAction::fullScreenFromMenu: m_capture->fullScreenFromMenu(tag); break;
    case MenuAction::closeAllPins: m_pins->clearAll(); break;
    case MenuAction::arrangeAllPinsAcross: m_pins->arrange(PinArrangement::horizontal); break;
    case MenuAction::arrangeAllPinsDown: m_pins->arrange(PinArrangement::vertical); break;
    case MenuAction::terminate: requestQuit(); break;
    case MenuAction::checkForUpdates: Updates::shared().checkForUpdates(); break;
    case MenuAction::showHistoryFromMenu: m_historyActions->showHistory(); break;
    case MenuAction::showSettings: showSettings(); break;
    default: break;
    }
}

// --- errors and alerts ----------------------------------------------------------------------------

QFuture<void> AppController::showError(const std::exception &error)
{
    // The exception is turned into text at once, because it will usually be gone while the alert
    // is still open.
    return showError(UserFacingError::messageOf(error));
}

QFuture<void> AppController::showError(const QString &message)
{
    auto *alert = new QMessageBox(QMessageBox::Warning, L("Mirvelta 无法完成操作"), message);
    // Replaces the message the constructor put in as main text with a fixed heading; the message
    // itself moves to the informative text beneath it.
    alert->setText(L("Mirvelta 无法完成操作"));
    alert->setInformativeText(message);
    alert->addButton(L("好"), QMessageBox::AcceptRole);
    // Drops the role of the button, so a caller can wait for the alert to close but learns nothing
    // about the answer.
    return showAlert(alert).then([](QMessageBox::ButtonRole) {});
}

// Returns at once; the future gets its result when the alert closes. The alert must be allocated
// with new and belongs to this function from here on, since it is deleted after the answer.
QFuture<QMessageBox::ButtonRole> AppController::showAlert(QMessageBox *alert)
{
    // A shortcut being recorded would take the keys meant for the alert.
    m_shortcuts->endRecording(true);
    auto answer = std::make_shared<QPromise<QMessageBox::ButtonRole>>();
    answer->start();
    // A count and not a flag, since alerts can overlap: with two open it is 2, and closing one
    // leaves 1, which still keeps the history from opening.
    ++m_modalDepth;
    connect(alert, &QDialog::finished, this, [this, alert, answer] {
        --m_modalDepth;
        QAbstractButton *button = alert->clickedButton();
        // An alert closed without a recorded button still answers, with InvalidRole, so nobody
        // waits on the future forever.
        answer->addResult(button ? alert->buttonRole(button) : QMessageBox::InvalidRole);
        answer->finish();
        alert->deleteLater();
    });
    // As modal as exec() makes it; open() would tie it to a parent window it does not have.
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
    // Runs one event loop turn after show(). With the alert as context, the call is dropped if the
    // alert is deleted first.
    if (m_options.onAlertShown)
        QTimer::singleShot(0, alert, [this, alert] { m_options.onAlertShown(*alert); });
    return answer->future();
}

void AppController::showAbout() { (void)showAlert(AboutBox::create()); }

// --- main menu ------------------------------------------------------------------------------------

QMenuBar *AppController::createMainMenu(QWidget *parent)
{
    // The actions are made on the first call and reused afterwards, so every menu bar shares them
    // and enabling or disabling one shows in all bars.
    if (!m_settingsAction) {
        m_aboutAction = new QAction(L("关于 Mirvelta"), this);
        connect(m_aboutAction, &QAction::triggered, this, &AppController::showAbout);
        m_settingsAction = new QAction(L("设置…"), this);
        m_settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
        connect(m_settingsAction, &QAction::triggered, this, &AppController::showSettings);
        m_quitAction = new QAction(L("退出 Mirvelta"), this);
        m_quitAction->setShortcut(QKeySequence::Quit);
        connect(m_quitAction, &QAction::triggered, this, &AppController::requestQuit);
        // Gives the new actions the state of the current session, since setActiveSession() may
        // have run before they existed.
        updateMainMenuActions();
    }
    if (!parent)
        return nullptr;
    // Each call with a parent makes a new bar, which the parent owns.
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
        // An entry without a title stands for a separator and has neither key nor slot.
        if (!e.title) {
            edit->addSeparator();
            continue;
        }
        QAction *a = edit->addAction(L(e.title));
        a->setShortcut(e.key);
        // Copied out of the entry because the table is gone when the action fires; the pointer
        // stays valid, as it refers to a string literal.
        const char *slot = e.slot;
        connect(a, &QAction::triggered, this, [slot] {
            // The slot is looked up by name on the focused widget, so text fields of different
            // classes work without a cast. A widget that lacks the slot is left alone, as the call
            // then fails without effect.
            if (QWidget *focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot);
        });
    }
    return bar;
}

void AppController::updateMainMenuActions()
{
    // The actions may not exist yet, as a session can be set before the first createMainMenu()
    // call. Quit and settings follow the same rule, which depends only on the kind of session.
    if (m_quitAction)
        m_quitAction->setEnabled(StatusMenu::mainMenuEnabled(m_activeSession.kind));
    if (m_settingsAction)
        m_settingsAction->setEnabled(StatusMenu::mainMenuEnabled(m_activeSession.kind));
}
