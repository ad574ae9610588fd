#pragma once

#include <optional>

// Whether a desk's marks are saved: they are once their current revision has reached the history
// or was handed out as a copy, a file or a pin. Each revision reaches the history once.
class DeskRevisions {
public:
    int revision() const { return m_revision; }
    // The marks changed.
    void bump() { ++m_revision; }
    // A copy, save, save-as or pin goes out with the current marks.
    void dispatched() { m_dispatched = m_revision; }
    // True once per revision: the owner then adds the delivered picture to the history.
    bool claimHistory();
    // A handed-out copy or save did not complete: the marks count as unsaved again.
    void releasePendingDelivery();
    bool hasUnsaved(bool hasMarks) const;

private:
    int m_revision = 0;
    std::optional<int> m_kept;
    std::optional<int> m_dispatched;
};
