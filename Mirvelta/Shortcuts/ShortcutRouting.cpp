/*
 * Turns hot-key presses into calls on the host and keeps the shortcut map those hot keys are
 * registered from. A changed map takes effect through refreshShortcuts(). A recording runs from
 * beginRecording(), which takes the hot keys down, through the recorder's callbacks into
 * applyRecordedShortcut(), and on to endRecording(), which puts them back when asked. m_recording
 * steers all of it: while it is set, hot-key presses are ignored and held modifiers are published.
 */
#include "Shortcuts/ShortcutRouting.h"

#include "Geometry/CaptureTarget.h"
#include "Localization/Localization.h"
#include "Shortcuts/Keymap.h"
#include "Shortcuts/ShortcutHost.h"

#include <QApplication>
#include <xkbcommon/xkbcommon-keysyms.h>

ShortcutRouting::ShortcutRouting(ShortcutHost &host, ShortcutStore &store, GlobalHotKeys &system, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_store(store)
    , m_hotkeys(system, [this](CaptureAction action) { handleHotKey(action); })
    , m_recorder([this] { return m_host.settingsWindow(); },
                 [this](const KeyPress &press) {
                     // A key handed over with no recording under way is dropped, which also guards
                     // the dereference.
                     if (m_recording)
                         applyRecordedShortcut(press, *m_recording);
                 })
{
    m_recorder.onModifiers = [this](Qt::KeyboardModifiers modifiers) { setRecordingModifiers(modifiers); };
    // Another application taking the focus ends a recording, as leaving the page does.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_recording)
            endRecording(true);
    });
}

// Runs while the members still exist; the hot-key callback captures this object.
ShortcutRouting::~ShortcutRouting() { m_hotkeys.tearDown(); }

void ShortcutRouting::setShortcuts(const ShortcutMap &shortcuts)
{
    m_shortcuts = shortcuts;
    emit shortcutsChanged();
}

Shortcut ShortcutRouting::shortcut(CaptureAction action) const
{
    const auto it = m_shortcuts.constFind(action);
    return it != m_shortcuts.cend() ? *it : ShortcutStore::defaultShortcut(action);
}

std::optional<QString> ShortcutRouting::unavailableNotice() const
{
    if (m_unavailable.isEmpty())
        return std::nullopt;
    QStringList lost;
    // Walks the actions in their fixed order instead of the set's, because a QSet has no
    // dependable order and the notice would list the keys differently from time to time.
    for (CaptureAction action : CaptureAction::allCases()) {
        if (m_unavailable.contains(action))
            lost.append(L("「%@」%@", action.menuTitle(), shortcut(action).display()));
    }
    return L("这些快捷键已被其他程序占用，暂不可用：%@", lost.join(L("，")));
}

bool ShortcutRouting::isBlockedByModal() const
{
    return m_host.modalDepth() > 0 || QApplication::activeModalWidget() != nullptr;
}

void ShortcutRouting::handleHotKey(CaptureAction action)
{
    if (m_recording || isBlockedByModal() || m_host.isChoosingFolder())
        return;
    // With no recording phase, the key falls through to start(). In the ready phase it begins the
    // screen recording, and in any other phase it stops it.
    if (action == CaptureAction::record) {
        if (const std::optional<RecordingPhase> phase = m_host.recordingPhase()) {
            if (*phase == RecordingPhase::ready)
                m_host.beginScreenRecording();
            else
                m_host.stopScreenRecording();
            return;
        }
    } else if (action == CaptureAction::history) {
        if (m_host.isHistoryOpen())
            m_host.closeHistory();
        else
            m_host.showHistory();
        return;
    }
    m_host.start(action);
}

void ShortcutRouting::refreshShortcuts()
{
    // Everything is released before anything is registered, so a combination that moved from one
    // action to another is not still held by its former owner.
    m_hotkeys.unregisterAll();
    QSet<CaptureAction> failed;
    for (CaptureAction action : CaptureAction::allCases()) {
        if (!m_hotkeys.registerShortcut(shortcut(action), action))
            failed.insert(action);
    }
    if (failed != m_unavailable) {
        m_unavailable = failed;
        emit unavailableShortcutsChanged();
    }
    // The host is told after every refresh, even when the set of failed actions stayed the same
    // and no signal went out.
    m_host.shortcutsRefreshed();
}

bool ShortcutRouting::registerEscape(std::function<void()> cancel)
{
    // The callback is in place before the key is registered. An empty cancel is accepted; the
    // press then does nothing.
    m_hotkeys.onEscape = [this, cancel = std::move(cancel)] {
        if (!isBlockedByModal() && cancel)
            cancel();
    };
    return m_hotkeys.registerEscape();
}

void ShortcutRouting::unregisterEscape() { m_hotkeys.unregisterEscape(); }

void ShortcutRouting::beginRecording(CaptureAction action)
{
    if (!m_host.isCaptureIdle() || m_hotkeys.isEscapeRegistered() || m_host.isChoosingFolder() || isBlockedByModal())
        return;
    // Drops a recording of another action. No reinstall here, as the hot keys would be registered
    // only to be released again by the next call.
    endRecording(false);
    // The combination the user presses must reach the settings window, not start a capture.
    m_hotkeys.unregisterAll();
    // endRecording() leaves the message alone when nothing was being recorded, so the notice of an
    // earlier reset has to be cleared here.
    setMessage(std::nullopt);
    // Set before the recorder is installed, since its callbacks discard what arrives without an
    // action.
    setRecording(action);
    m_recorder.install();
}

void ShortcutRouting::applyRecordedShortcut(const KeyPress &press, CaptureAction action)
{
    setRecordingModifiers({});
    // Only the key is compared, so Escape cancels with modifiers held too.
    if (press.keysym == XKB_KEY_Escape) {
        endRecording(true);
        return;
    }
    // This refusal and those below return with the recording still running, so the user can try
    // another combination at once.
    const std::optional<Shortcut> recorded = Shortcut::fromKeyPress(press);
    if (!recorded) {
        setMessage(L("请至少使用 Ctrl、Alt 或 Super 中的一个修饰键。"));
        return;
    }
    if (recorded->isStandardAppShortcut(Keymap::current().get())) {
        setMessage(CaptureFailure(CaptureFailure::invalidShortcut).errorDescription());
        return;
    }
    // Our own hot keys are released during a recording, so a clash between two actions has to be
    // found by comparing the map. The action's own entry is skipped: recording the same
    // combination again is allowed.
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        if (it.key() != action && it.value() == *recorded) {
            setMessage(L("这个组合键已用于 Mirvelta 的另一项操作。"));
            return;
        }
    }
    // A trial registration: only a combination that could be registered gets into the map and the
    // settings.
    if (!m_hotkeys.registerShortcut(*recorded, action)) {
        setMessage(CaptureFailure(CaptureFailure::invalidShortcut).errorDescription());
        return;
    }
    m_shortcuts.insert(action, *recorded);
    m_store.saveShortcuts(m_shortcuts);
    emit shortcutsChanged();
    // Comes after the insert, because the refresh it starts registers all hot keys from
    // m_shortcuts.
    endRecording(true);
}

void ShortcutRouting::endRecording(bool reinstall)
{
    // Read before setRecording() clears it. Without a recording, neither the message nor the hot
    // keys are touched, whatever reinstall says.
    const bool wasRecording = m_recording.has_value();
    m_recorder.remove();
    setRecording(std::nullopt);
    if (!wasRecording)
        return;
    setMessage(std::nullopt);
    if (reinstall)
        refreshShortcuts();
}

void ShortcutRouting::resetShortcuts()
{
    endRecording(false);
    ShortcutMap defaults;
    for (CaptureAction action : CaptureAction::allCases())
        defaults.insert(action, ShortcutStore::defaultShortcut(action));
    m_shortcuts = defaults;
    m_store.saveShortcuts(m_shortcuts);
    emit shortcutsChanged();
    // Must run before the check below, which reads the m_unavailable it fills.
    refreshShortcuts();
    if (m_unavailable.isEmpty())
        setMessage(std::nullopt);
    else
        setMessage(L("部分默认快捷键已被占用。可点按对应按键重新设置。"));
}

void ShortcutRouting::setRecording(std::optional<CaptureAction> action)
{
    if (m_recording == action)
        return;
    m_recording = action;
    // Cleared together with the change of action, so one signal covers both and modifiers never
    // carry over to the next recording.
    m_recordingModifiers = {};
    emit recordingChanged();
}

void ShortcutRouting::setRecordingModifiers(Qt::KeyboardModifiers modifiers)
{
    // Bits that cannot be part of a combination are masked off first, so a change in them alone
    // sends no signal.
    modifiers &= KeyPress::combinationModifiers;
    if (!m_recording)
        modifiers = {};
    if (m_recordingModifiers == modifiers)
        return;
    m_recordingModifiers = modifiers;
    emit recordingChanged();
}

void ShortcutRouting::setMessage(std::optional<QString> message)
{
    if (m_message == message)
        return;
    m_message = std::move(message);
    emit shortcutMessageChanged();
}
