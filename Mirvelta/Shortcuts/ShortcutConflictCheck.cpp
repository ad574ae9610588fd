/*
 * Searches for other holders of the capture shortcuts and keeps the conflicts that are to be
 * shown. A search collects the current combinations and the refused ones on the calling thread,
 * reads names and saved shortcuts on a pool thread, then stores its result back on this object's
 * thread. A separate filtering step takes out dismissed conflicts and signals only when the
 * outcome differs. Dismissing runs that step alone, so it takes effect without a new search.
 */
#include "Shortcuts/ShortcutConflictCheck.h"

#include "AppShortcutFiles.h"
#include "Common/WorkPools.h"
#include "Desktop.h"
#include "DesktopShortcutFiles.h"
#include "GlobalHotKeys.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Shortcuts/AppShortcuts.h"
#include "Shortcuts/Keymap.h"

#include <algorithm>

ShortcutConflictCheck::ShortcutConflictCheck(QSettings &preferences, GlobalHotKeys &hotKeys,
                                             std::function<Shortcut(CaptureAction)> currentShortcut,
                                             DesktopNames desktopNames, AppNames appNames,
                                             WindowWatchers windowWatchers, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_hotKeys(hotKeys)
    , m_currentShortcut(std::move(currentShortcut))
    , m_desktopNames(std::move(desktopNames))
    , m_appNames(std::move(appNames))
    , m_windowWatchers(std::move(windowWatchers))
{}

ShortcutConflictCheck::~ShortcutConflictCheck() = default;

ShortcutConflictCheck::DesktopNames ShortcutConflictCheck::appDesktopNames()
{
    // The keymap is fetched when the function is made and kept inside it, so the worker thread
    // does not ask for the current one itself.
    return [keymap = Keymap::current()]() -> QHash<Shortcut, DesktopShortcut> {
        if (!keymap)
            return {};
        return DesktopShortcuts::combos(DesktopShortcutFiles::read(), *keymap);
    };
}

ShortcutConflictCheck::AppNames ShortcutConflictCheck::installedAppNames()
{
    return [keymap = Keymap::current()]() -> ShortcutConflicts::AppMap {
        if (!keymap)
            return {};
        return AppShortcuts::combos(AppShortcutFiles::read(), *keymap);
    };
}

void ShortcutConflictCheck::watchWindowList(bool on)
{
    // Destroying the watcher also ends its connection, so window changes start no more searches.
    if (!on) {
        m_windowList.reset();
        return;
    }
    if (m_windowList)
        return;
    m_windowList = m_windowWatchers ? m_windowWatchers() : Desktop::system().makeWindowListWatcher();
    // Connected before start(), so a change reported straight away is not missed.
    connect(m_windowList.get(), &WindowListWatcher::changed, this, &ShortcutConflictCheck::refresh);
    m_windowList->start();
}

void ShortcutConflictCheck::refresh()
{
    // Numbers this search. If searches 4 and 5 overlap, the result of 4 finds m_generation at 5
    // and is dropped, even when it arrives last.
    const int generation = ++m_generation;
    // Each shortcut as its key gives it in today's layout, the form the other holders' are read in.
    std::map<CaptureAction::Value, Shortcut> shortcuts;
    const std::shared_ptr<const Keymap> keymap = Keymap::current();
    // The X server is the one that knows: a combination it refuses us is held by another client.
    auto taken = std::make_shared<QSet<Shortcut>>();
    for (const CaptureAction action : CaptureAction::allCases()) {
        const Shortcut shortcut = m_currentShortcut(action);
        // Without a keymap, or when onKeyboard() gives nothing, the shortcut is used as it was
        // saved.
        const Shortcut combo =
            keymap ? Shortcut::onKeyboard(shortcut.keysym(), shortcut.modifiers(), *keymap).value_or(shortcut)
                   : shortcut;
        shortcuts.emplace(action, combo);
        // The trial uses the shortcut as saved, but the set holds its layout form, which is what
        // the name lookup below compares.
        if (m_hotKeys.isTakenElsewhere(shortcut.keysym(), shortcut.modifiers()))
            taken->insert(combo);
    }
    // Reading the desktop's files and settings can be slow; it never holds up the main thread.
    struct Found {
        QHash<Shortcut, DesktopShortcut> names;
        ShortcutConflicts::AppMap apps;
    };
    // The task gets copies of both functions and touches no member from the worker thread.
    // desktopNames must be callable, while an empty appNames simply means no saved shortcuts.
    runTask(*QThreadPool::globalInstance(),
            [desktopNames = m_desktopNames, appNames = m_appNames] {
                return Found{desktopNames(), appNames ? appNames() : ShortcutConflicts::AppMap{}};
            })
        .then(this,
              [this, generation, shortcuts, taken](const Found &found) {
                  if (generation != m_generation)
                      return;
                  const QHash<Shortcut, DesktopShortcut> &names = found.names;
                  ShortcutConflicts::SystemMap system;
                  // A refused combination stays in the map even when no name is known for it; its
                  // holder is then nullopt.
                  for (const Shortcut &combo : *taken)
                      system.insert(combo, names.contains(combo) ? std::optional(names.value(combo)) : std::nullopt);
                  // Rebuilt from nothing, so an action whose conflict has gone keeps no old entry.
                  m_found.clear();
                  for (const auto &[action, shortcut] : shortcuts) {
                      const QList<ShortcutConflict> conflicts =
                          ShortcutConflicts::conflicts(shortcut, system, found.apps);
                      if (!conflicts.isEmpty())
                          m_found.emplace(action, conflicts);
                  }
                  show();
              })
        .onFailed(this, [](const std::exception &e) {
            qCWarning(lcSettings) << "the search for shortcut conflicts failed:" << e.what();
        });
}

void ShortcutConflictCheck::show()
{
    Conflicts shown;
    for (const auto &[action, conflicts] : m_found) {
        // A dismissal hides only possible conflicts; the others are kept whatever is stored. An
        // action with nothing left gets no entry, which is how notice() knows to return none.
        QList<ShortcutConflict> kept;
        for (const ShortcutConflict &c : conflicts)
            if (!c.isPossible() || !dismissed().contains(dismissalKey(action, c)))
                kept << c;
        if (!kept.isEmpty())
            shown.emplace(action, kept);
    }
    // A search that finds the same conflicts again stays silent, so opening and closing windows
    // does not make listeners update for nothing.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    emit changed();
}

std::optional<ConflictNotice> ShortcutConflictCheck::notice(CaptureAction action) const
{
    const auto it = m_shown.find(action);
    if (it == m_shown.end())
        return std::nullopt;
    // One possible conflict among several is enough to offer dismissal; the rest stay shown
    // afterwards.
    return ConflictNotice{ShortcutConflict::summary(it->second), ShortcutConflict::advice(it->second),
                          std::ranges::any_of(it->second, &ShortcutConflict::isPossible)};
}

void ShortcutConflictCheck::dismiss(CaptureAction action)
{
    if (const auto it = m_shown.find(action); it != m_shown.end())
        for (const ShortcutConflict &c : it->second)
            if (c.isPossible())
                dismissed().insert(dismissalKey(action, c));
    // A QSet has no fixed order; sorting makes the same dismissals always save as the same list.
    QStringList sorted(dismissed().cbegin(), dismissed().cend());
    sorted.sort();
    m_preferences.setValue(QLatin1String(dismissedKey), sorted);
    // Called after the loop is done, because show() may replace the m_shown entries the loop
    // reads.
    show();
}

QSet<QString> &ShortcutConflictCheck::dismissed()
{
    // Read from the preferences on first use; afterwards the set in memory is what counts, and
    // dismiss() writes it back.
    if (!m_dismissed) {
        // Anything but a list of texts reads as no dismissals.
        const QVariant value = m_preferences.value(QLatin1String(dismissedKey));
        QStringList stored;
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
            stored = value.toStringList();
        m_dismissed = QSet<QString>(stored.cbegin(), stored.cend());
    }
    return *m_dismissed;
}

QString ShortcutConflictCheck::dismissalKey(CaptureAction action, const ShortcutConflict &conflict) const
{
    const Shortcut shortcut = m_currentShortcut(action);
    // The shortcut's text is part of the key, so a changed shortcut no longer matches its old
    // dismissal: action 3 with text T and name N gives 3:T:N. Both texts go into one arg() call,
    // so a percent sign followed by a digit in the first is not taken for a placeholder.
    return QStringLiteral("%1:%2:%3").arg(action.rawValue()).arg(shortcut.text(), conflict.name);
}
