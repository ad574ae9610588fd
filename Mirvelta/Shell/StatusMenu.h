#pragma once

#include "Capture/ActiveSession.h"
#include "Capture/CaptureAction.h"

#include <functional>
#include <optional>
#include <QList>
#include <QRectF>
#include <QString>

class QMenu;
class QObject;

// What a status-menu row does when chosen.
enum class MenuAction {
    none,
    stopFromMenu,
    fromMenu,
    fullScreenFromMenu,
    showHistoryFromMenu,
    arrangeAllPinsAcross,
    arrangeAllPinsDown,
    closeAllPins,
    showSettings,
    checkForUpdates,
    terminate,
};

struct MenuRow {
    bool separator = false;
    QString title;
    QString symbol;
    MenuAction action = MenuAction::none;
    std::optional<CaptureAction> tag;
    bool enabled = true;
    bool recentCaptures = false; // the submenu that the recent-capture rows fill when it opens
    QString shortcut; // key equivalent, as a QKeySequence text
    QList<MenuRow> children;
    bool hasSubmenu() const { return !children.isEmpty() || recentCaptures; }
};

// Everything the status menu depends on, so the model can be built and checked without widgets.
struct StatusMenuState {
    std::optional<RecordingPhase> recordingPhase;
    QList<int> pinsPerScreen; // open pins grouped by the screen that holds each pin's centre
    bool updatesAvailable = false;
    std::function<QString(CaptureAction)> shortcutText;

    int pinCount() const;
};

namespace StatusMenu {

QList<MenuRow> build(const StatusMenuState &state);

// Open pins counted per screen: the screen whose frame holds a pin's centre, the main screen when none.
QList<int> pinsPerScreen(const QList<QRectF> &pinFrames, const QList<QRectF> &screens, qsizetype mainScreen);

// The main menu's settings and quit rows are refused while a capture is being made.
bool mainMenuEnabled(ActiveSession::Kind session);

// A fresh QMenu for the rows; `trigger` runs a row's action with its tag. `recent` is called with the
// recent-capture submenu so its owner can fill it when it opens.
QMenu *toMenu(const QList<MenuRow> &rows, const std::function<void(MenuAction, std::optional<CaptureAction>)> &trigger,
              const std::function<void(QMenu *)> &recent);

} // namespace StatusMenu
