/*
 * Remembers where a press began and on which capture, and yields that capture once when the
 * pointer has moved far enough with the left button held.
 */
#include "HistoryBrowser/HistoryPress.h"

#include <QApplication>
#include <QMouseEvent>

void HistoryPress::begin(QPointF at, const HistoryEntry &entry)
{
    m_at = at;
    m_entry = entry;
}

void HistoryPress::end()
{
    m_at.reset();
    m_entry.reset();
}

std::optional<HistoryEntry> HistoryPress::dragged(const QMouseEvent &event)
{
    if (!m_at || !m_entry || !(event.buttons() & Qt::LeftButton)
        || (event.position() - *m_at).manhattanLength() < QApplication::startDragDistance())
        return std::nullopt;
    std::optional<HistoryEntry> entry = std::move(m_entry);
    // A moved-from optional still counts as set, so both fields are reset explicitly.
    end();
    return entry;
}
