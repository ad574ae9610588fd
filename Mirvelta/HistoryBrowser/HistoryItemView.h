#pragma once

#include "History/HistoryEntry.h"

#include <QList>
#include <QRectF>

class QEvent;
class QWidget;

// A view that paints captures as items of its own (the grid's tiles, the stage's cards, the
// strip's cells): it names them to tooltips and to assistive technology, each by its caption.
class HistoryItemView {
public:
    struct Item {
        HistoryEntry entry;
        QRectF rect; // in the view's coordinates
        bool selected = false;
    };

    virtual ~HistoryItemView() = default;
    // The items in reading order.
    virtual QList<Item> items() const = 0;
    // What a click on the item does.
    virtual void pressItem(const QUuid &id) = 0;

    // Shows the caption of the item under a tooltip event; false for every other event.
    static bool showToolTip(QWidget *view, const HistoryItemView &items, QEvent *event);
    // Lets assistive technology see the items of every view of this kind; once per process.
    static void installAccessibility();
};
