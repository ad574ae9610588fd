#pragma once

#include "Shortcuts/DesktopShortcuts.h"
#include "Shortcuts/Shortcut.h"

#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Another holder of a capture shortcut's combination. A key held on the desktop is certain to
// collide; an application's is only possible, and the user may dismiss it.
struct ShortcutConflict {
    enum class Owner { system, app };

    Owner owner = Owner::system;
    // system: the desktop component and its action, none when only the X server knows the key is
    // taken. app: the application's name in `name`.
    std::optional<DesktopShortcut> desktop;
    QString name;

    bool isPossible() const { return owner == Owner::app; }
    bool operator==(const ShortcutConflict &) const = default;

    static ShortcutConflict system(std::optional<DesktopShortcut> desktop = std::nullopt)
    {
        return {Owner::system, std::move(desktop), {}};
    }
    static ShortcutConflict app(QString name) { return {Owner::app, std::nullopt, std::move(name)}; }

    // One line for the conflicts of one shortcut, and what the user can do about them.
    static QString summary(const QList<ShortcutConflict> &conflicts);
    static QString advice(const QList<ShortcutConflict> &conflicts);
};

namespace ShortcutConflicts {

// Combinations held on the desktop, with the desktop's name for them where its configuration
// gives one.
using SystemMap = QHash<Shortcut, std::optional<DesktopShortcut>>;
// Applications' combinations, with their names in the order found.
using AppMap = QHash<Shortcut, QStringList>;

// The system's holder first, then the applications by name.
QList<ShortcutConflict> conflicts(const Shortcut &combo, const SystemMap &system, const AppMap &apps);

} // namespace ShortcutConflicts
