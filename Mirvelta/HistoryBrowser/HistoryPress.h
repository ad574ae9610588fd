#pragma once

#include "History/HistoryEntry.h"

#include <optional>
#include <QPointF>

class QMouseEvent;

// A left-button press on a capture's card or tile, until it turns into a drag or ends.
class HistoryPress {
public:
    void begin(QPointF at, const HistoryEntry &entry);
    void end();
    const std::optional<HistoryEntry> &entry() const { return m_entry; }
    // The pressed capture once the button has moved far enough to drag it; the press ends then.
    std::optional<HistoryEntry> dragged(const QMouseEvent &event);

private:
    std::optional<QPointF> m_at;
    std::optional<HistoryEntry> m_entry;
};
