#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QUuid>

class HistoryStore;
struct HistoryEntry;
class QMenu;
class QTimer;

// The "最近截图" submenu: filled afresh each time it opens with the newest captures, their titles
// following the Alt key while it is open, and one path from a row to copying or pinning with a
// guard against the same row acting twice.
class RecentCaptures : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    struct Host {
        std::function<bool()> keepsHistory;
        std::function<void()> showSettings;
        std::function<void()> showHistory; // empty while there is no browser: the row is disabled
        std::function<void(const HistoryEntry &, bool pins)> act;
        // Held now, asked of the display: the rows follow Alt while the menu is open.
        std::function<Qt::KeyboardModifiers()> modifiers;
        // Held when the key press or click being handled was made: a row chosen with Alt+Return
        // pins even when Alt is let go before the app gets to the press.
        std::function<Qt::KeyboardModifiers()> eventModifiers;
        Clock now;
        bool canPin = false;
    };
    static constexpr int maxRows = 8;

    RecentCaptures(HistoryStore &store, Host host, QObject *parent = nullptr);

    // Hooks a submenu up: it is rebuilt whenever it is about to open.
    void attach(QMenu *menu);
    void rebuild(QMenu *menu);
    // Every row of `menu` shows "钉住：" while Alt is held.
    void updateRows(QMenu *menu);
    // The one way from a row to its action; a second call for the same capture within half a
    // second is ignored. The action runs one turn later, when the menu has closed.
    void choose(const QUuid &id, bool pins);

private:
    HistoryStore &m_store;
    Host m_host;
    QTimer *m_altTimer;
    QPointer<QMenu> m_open;
    std::optional<std::pair<QUuid, std::chrono::steady_clock::time_point>> m_last;
};
