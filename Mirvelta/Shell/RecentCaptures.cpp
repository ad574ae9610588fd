/*
 * Fills a submenu with the newest captures and leads both ways of choosing one, the row widget's
 * callbacks and the action's trigger, into choose(). Opening the menu rebuilds it, remembers it in
 * m_open and starts a timer that keeps the rows in step with Alt until the menu hides. choose()
 * drops quick repeats, then looks the capture up again by id one event-loop turn later and hands
 * it to the host.
 */
#include "Shell/RecentCaptures.h"

#include "History/HistoryMenuRow.h"
#include "History/HistoryStore.h"
#include "Localization/Localization.h"

#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

namespace {
constexpr auto repeatGuard = std::chrono::milliseconds(500);
constexpr int altPollMs = 80;

// Null for separators and plain text actions, which lets callers walk the whole menu and touch
// capture rows alone.
HistoryMenuRow *rowOf(QAction *action)
{
    auto *widget = qobject_cast<QWidgetAction *>(action);
    return widget ? qobject_cast<HistoryMenuRow *>(widget->defaultWidget()) : nullptr;
}
} // namespace

RecentCaptures::RecentCaptures(HistoryStore &store, Host host, QObject *parent)
    : QObject(parent), m_store(store), m_host(std::move(host)), m_altTimer(new QTimer(this))
{
    m_altTimer->setInterval(altPollMs);
    // Polls because Alt can change without the menu hearing of it. m_open clears itself when the
    // menu is destroyed, and the timer then stops on its next tick.
    connect(m_altTimer, &QTimer::timeout, this, [this] {
        if (m_open)
            updateRows(m_open);
        else
            m_altTimer->stop();
    });
}

void RecentCaptures::attach(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        rebuild(menu);
        m_open = menu;
        updateRows(menu);
        m_altTimer->start();
    });
    connect(menu, &QMenu::aboutToHide, this, [this] { m_altTimer->stop(); });
    connect(menu, &QMenu::hovered, this, [menu](QAction *hovered) {
        for (QAction *action : menu->actions()) {
            if (HistoryMenuRow *row = rowOf(action))
                row->setHighlighted(action == hovered);
        }
    });
}

void RecentCaptures::rebuild(QMenu *menu)
{
    // Clearing comes first, as the menu still holds the rows of the last opening. Pruning precedes
    // reading the entries, so rows are built from what is left.
    menu->clear();
    m_store.prune();
    if (!m_host.keepsHistory()) {
        QAction *off = menu->addAction(L("截图历史已关闭，可在设置中打开"));
        connect(off, &QAction::triggered, this, [this] { m_host.showSettings(); });
        return;
    }
    const QList<HistoryEntry> &entries = m_store.entries();
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), maxRows); ++i) {
        const HistoryEntry &entry = entries[i];
        const QUuid id = entry.id;
        // The row belongs to the menu, which may outlive this object, so its callbacks check a
        // guarded pointer; the connection below needs none, since it ends with this object.
        QPointer<RecentCaptures> self(this);
        auto *row = new HistoryMenuRow(
            m_store.thumbnail(id), entry.caption(),
            [self, id] {
                if (self)
                    self->choose(id, false);
            },
            [self, id] {
                if (self)
                    self->choose(id, true);
            });
        auto *action = new QWidgetAction(menu);
        action->setText(entry.caption());
        action->setDefaultWidget(row);
        connect(action, &QAction::triggered, this,
                [this, id] { choose(id, m_host.eventModifiers().testFlag(Qt::AltModifier)); });
        menu->addAction(action);
    }
    if (entries.isEmpty())
        menu->addAction(L("还没有截图"))->setEnabled(false);
    menu->addSeparator();
    QAction *all = menu->addAction(L("显示全部…"));
    all->setEnabled(bool(m_host.showHistory));
    connect(all, &QAction::triggered, this, [this] {
        if (m_host.showHistory)
            m_host.showHistory();
    });
}

void RecentCaptures::updateRows(QMenu *menu)
{
    const bool alt = m_host.modifiers().testFlag(Qt::AltModifier);
    for (QAction *action : menu->actions()) {
        if (HistoryMenuRow *row = rowOf(action)) {
            row->setPins(alt);
            // Pinning waits for the pins: until then an Alt row cannot be chosen.
            const bool enabled = !alt || m_host.canPin;
            // Both are switched: the action governs keyboard choice and triggering, the widget its
            // own mouse input.
            action->setEnabled(enabled);
            row->setEnabled(enabled);
        }
    }
}

void RecentCaptures::choose(const QUuid &id, bool pins)
{
    if (pins && !m_host.canPin)
        return;
    const auto now = m_host.now();
    // A negative interval (a clock set back) counts as too soon.
    if (m_last && m_last->first == id && now - m_last->second < repeatGuard)
        return;
    // Recorded for accepted calls alone, so the guard runs from the last accepted one. Calls for
    // one capture at 0, 300 and 600 ms act at 0 and 600; choosing another capture in between
    // replaces the record.
    m_last = {id, now};
    // Carries the id, not the entry, because the list may change before the turn comes; a capture
    // gone by then does nothing.
    QTimer::singleShot(0, this, [this, id, pins] {
        for (const HistoryEntry &entry : m_store.entries()) {
            if (entry.id == id) {
                m_host.act(entry, pins);
                return;
            }
        }
    });
}
