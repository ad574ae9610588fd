/*
 * Wraps a capture action's number in a small value type that answers yes-or-no questions about it,
 * so callers can branch on flags instead of lists of actions. It converts to and from its enum,
 * which lets it be compared, used in a switch and passed as a plain enumerator. An action may
 * answer yes to several flags: quickSave saves, freezes the screen and opens the editor.
 */
#pragma once

#include "Geometry/CanvasRatio.h"

#include <optional>
#include <QList>
#include <QString>

// The nine capture actions with the flags that steer each one's road.
class CaptureAction {
public:
    // Raw values are stored in menu tags, settings and shortcuts: never renumber.
    enum Value {
        quickCopy = 1,
        quickSave = 2,
        scrollCopy = 3,
        scrollSave = 4,
        quickPin = 5,
        quickText = 6,
        record = 7,
        history = 8,
        quickEdit = 9,
    };

    CaptureAction(Value v) : m_value(v) {}
    operator Value() const { return m_value; }

    // The order is not numeric: quickEdit is 9 yet comes third. A new enumerator must be added
    // here too, or fromRawValue cannot find it.
    static QList<CaptureAction> allCases()
    {
        return {quickCopy, quickSave, quickEdit, quickPin, quickText, scrollCopy, scrollSave, record, history};
    }
    static std::optional<CaptureAction> fromRawValue(int raw);
    int rawValue() const { return int(m_value); }

    QString menuTitle() const;
    QString outputTitle() const;

    bool saves() const { return m_value == quickSave || m_value == scrollSave; }
    bool scrolls() const { return m_value == scrollCopy || m_value == scrollSave; }
    bool records() const { return m_value == record; }
    bool pins() const { return m_value == quickPin; }
    bool opensDesk() const { return m_value == quickEdit; }
    bool recognizesText() const { return m_value == quickText; }
    bool showsHistory() const { return m_value == history; }
    // Does not cover quickEdit, which answers opensDesk instead.
    bool opensEditor() const { return m_value == quickCopy || m_value == quickSave; }
    bool freezesScreen() const
    {
        return m_value == quickCopy || m_value == quickSave || m_value == quickEdit || m_value == quickPin
               || m_value == quickText;
    }
    // Differs from freezesScreen in two actions: record is in, quickText is out. It matches the
    // actions for which setSelectionRatio stores something.
    bool choosesRatio() const
    {
        return m_value == quickCopy || m_value == quickSave || m_value == quickEdit || m_value == quickPin
               || m_value == record;
    }

    // The ratio a selection for this action starts with, persisted per group of actions.
    CanvasRatio selectionRatio() const;
    void setSelectionRatio(CanvasRatio ratio) const;

private:
    const char *selectionRatioKey() const;
    Value m_value;
};

inline size_t qHash(CaptureAction a, size_t seed = 0) { return ::qHash(int(a.rawValue()), seed); }
