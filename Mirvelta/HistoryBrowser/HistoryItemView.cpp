/*
 * Gives painted items, which are not widgets, their tooltips and accessible objects. Qt calls the
 * installed factory for an object, and one that is both a widget and an item view gets a list
 * interface whose children are created on demand. A child stores just the capture's id and looks
 * its item up in a new items() list at each query, so moves and selection changes show without
 * notification. Tooltips read the same list and take the last item under the pointer.
 */
#include "HistoryBrowser/HistoryItemView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

namespace {

// The result points into the caller's list, so it is valid only while that list lives unchanged.
// Null when the capture is not among the items.
HistoryItemView::Item *itemOf(QList<HistoryItemView::Item> &items, const QUuid &id)
{
    for (HistoryItemView::Item &item : items)
        if (item.entry.id == id)
            return &item;
    return nullptr;
}

// One painted capture: a button named by its caption, selected when it is the selection.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleItem(QWidget *widget, HistoryItemView *view, QUuid id) : m_widget(widget), m_view(view), m_id(id) {}

    // Turns false when the widget is gone or the view no longer lists the capture, while the
    // interface object itself stays alive.
    bool isValid() const override { return m_widget && current(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<HistoryItemView::Item> item = current();
        // Name and description both give the caption; other kinds of text, and a capture no longer
        // listed, give an empty string.
        return item && (t == QAccessible::Name || t == QAccessible::Description) ? item->entry.caption() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const std::optional<HistoryItemView::Item> item = current();
        if (!item || !m_widget)
            return {};
        // Rounds outwards so that the whole item is covered: x 10.4 with width 100 becomes 10 to
        // 111, a width of 101. The result is then moved to screen coordinates.
        const QRect local = item->rect.toAlignedRect();
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<HistoryItemView::Item> item = current();
        state.selectable = true;
        state.selected = item && item->selected;
        state.invalid = !item;
        // An item may be listed and still lie wholly outside the widget, for example when scrolled
        // away. It is then reported as offscreen and invisible, but not invalid.
        state.offscreen = !item || !m_widget || !m_widget->rect().intersects(item->rect.toAlignedRect());
        state.invisible = state.offscreen;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches doAction through this cast; without it the item would offer no press action.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && m_widget)
            m_view->pressItem(m_id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Returns a copy because the list is local to the call. Each query builds the list again and
    // searches it from the start, so the cost of items() is paid for every property read.
    std::optional<HistoryItemView::Item> current() const
    {
        if (!m_widget)
            return std::nullopt;
        QList<HistoryItemView::Item> items = m_view->items();
        const HistoryItemView::Item *item = itemOf(items, m_id);
        return item ? std::optional(*item) : std::nullopt;
    }

    // Widget and view are the same object, seen through two types. Only this pointer clears itself
    // when the object is destroyed, so it is tested before m_view is used.
    QPointer<QWidget> m_widget;
    HistoryItemView *m_view;
    QUuid m_id;
};

// The view: a list of its items, one interface kept per capture for as long as the view lives.
class AccessibleView : public QAccessibleWidget {
public:
    AccessibleView(QWidget *widget, HistoryItemView *view) : QAccessibleWidget(widget, QAccessible::List), m_view(view)
    {}
    ~AccessibleView() override
    {
        // Registered interfaces belong to Qt's accessibility cache and are not freed with the
        // hash, so they are deleted here by id.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(m_view->items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<HistoryItemView::Item> items = m_view->items();
        if (index < 0 || index >= items.size())
            return nullptr;
        return interfaceFor(items[index].entry.id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<HistoryItemView::Item> items = m_view->items();
        // Compares registered ids instead of creating interfaces. A capture that has none yet
        // yields 0, which matches no registered interface.
        for (qsizetype i = 0; i < items.size(); ++i)
            if (m_children.value(items[i].entry.id) == QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)))
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPointF local = widget()->mapFromGlobal(QPoint(x, y));
        const QList<HistoryItemView::Item> items = m_view->items();
        // The last painted is on top.
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (items[i].rect.contains(local))
                return interfaceFor(items[i].entry.id);
        return nullptr;
    }

private:
    // Repeated requests for a capture return the same object and id, so a client can keep its
    // reference. An entry stays in the hash after its capture leaves the view and serves again if
    // the capture returns.
    QAccessibleInterface *interfaceFor(const QUuid &id) const
    {
        if (const auto known = m_children.constFind(id); known != m_children.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto *item = new AccessibleItem(widget(), m_view, id);
        m_children.insert(id, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    HistoryItemView *m_view;
    // Mutable because the const child queries create interfaces on first use.
    mutable QHash<QUuid, QAccessible::Id> m_children;
};

// Null tells Qt that this factory does not handle the object, leaving it to others.
// HistoryItemView is not a QObject, so the second cast has to be a dynamic_cast.
QAccessibleInterface *viewFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    auto *view = dynamic_cast<HistoryItemView *>(object);
    return widget && view ? new AccessibleView(widget, view) : nullptr;
}

} // namespace

bool HistoryItemView::showToolTip(QWidget *view, const HistoryItemView &items, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QList<Item> all = items.items();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i].rect.contains(help->pos())) {
            // Passing the item's rectangle makes Qt hide the tip once the pointer leaves that
            // item.
            QToolTip::showText(help->globalPos(), all[i].entry.caption(), view, all[i].rect.toAlignedRect());
            return true;
        }
    // Between items an open tip is closed and the event ignored. The result is still true, since
    // the tooltip event has been dealt with here.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void HistoryItemView::installAccessibility()
{
    // The static initialiser runs on the first call only, so each view may call this without
    // checking.
    static const bool installed = [] {
        QAccessible::installFactory(viewFactory);
        return true;
    }();
    (void)installed;
}
