/*
 * Exposes the painted timeline, whose handles and blocks are not widgets, as a tree of accessible
 * objects. Qt calls the installed factory to get the container, which derives its children from
 * the model at each query and creates an element when one is first asked for. An element holds
 * just the timeline and a key, so its text, state and rectangle follow the model without being
 * updated. Actions go back through the model's setters.
 */
#include "RecordingEditor/TimelineAccessibility.h"

#include "Localization/Localization.h"
#include "RecordingEditor/RecordingTimeline.h"
#include "RecordingEditor/TimelineClock.h"
#include "RecordingEditor/TimelineGeometry.h"

#include <map>
#include <mutex>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace G = TimelineGeometry;

namespace {

// A trim handle (segment -1 leading, -2 trailing) or a zoom block (its segment's id).
class TimelineElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Negative so that they can't meet a segment's id; isHandle() relies on ids being zero or
    // more.
    static constexpr int leading = -1, trailing = -2;

    TimelineElement(RecordingTimeline *timeline, int segment) : m_timeline(timeline), m_segment(segment) {}

    // The timeline is tested first because found() goes through it to the model. An element whose
    // block was deleted turns invalid even before the container drops it.
    bool isValid() const override { return m_timeline && (isHandle() || found()); }
    // There is no QObject behind an element, so window() and parent() are answered through the
    // timeline.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_timeline ? m_timeline->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_timeline); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return isHandle() ? QAccessible::Slider : QAccessible::Button; }

    // An element that lost its block reports itself invalid instead of reading a missing segment.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (!isHandle()) {
            state.selectable = true;
            state.selected = model().selectedSegment() == m_segment;
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (isHandle()) {
            if (t == QAccessible::Name)
                return m_segment == leading ? L("视频开头") : L("视频结尾");
            if (t == QAccessible::Value)
                return TimelineClock::preciseClock(m_segment == leading ? model().trimStart() : model().trimEnd());
            return {};
        }
        // The isValid() check above has already found the segment, so the optional holds a value.
        const ZoomSegment s = *found();
        if (t == QAccessible::Name)
            return L("缩放 %@", RecordingTimeline::blockText(model(), s));
        if (t == QAccessible::Value)
            return L("%@ 到 %@", TimelineClock::preciseClock(s.start), TimelineClock::preciseClock(s.end));
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Uses the same geometry functions with the current width and duration. Their rectangles
        // start at the lane's own origin, so they are moved by the track's left edge and the
        // lane's top before being mapped to the screen.
        const double w = m_timeline->trackWidth(), d = model().duration();
        QRectF area;
        if (isHandle()) {
            const G::VideoLane lane = G::videoLane(model().trimStart(), model().trimEnd(), d, w);
            area =
                (m_segment == leading ? lane.leadingHandle : lane.trailingHandle).translated(G::trackLeft, G::videoTop);
        } else {
            area = G::block(*found(), d, w).rect.translated(G::trackLeft, G::zoomTop);
        }
        return QRect(m_timeline->mapToGlobal(area.topLeft().toPoint()), area.size().toSize());
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Assistive technology reaches doAction() only through this cast; other interface types
        // get null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // Handles can be stepped up or down, blocks can only be pressed, matching their slider and
        // button roles.
        if (isHandle())
            return {increaseAction(), decreaseAction()};
        return {pressAction()};
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        TimelineModel &m = model();
        if (isHandle() && (name == increaseAction() || name == decreaseAction())) {
            // Increase means later in time for both handles: a leading trim at 2.0 goes to 2.1 and
            // so shortens the kept part, while the trailing one lengthens it.
            const double step = name == increaseAction() ? 0.1 : -0.1;
            if (m_segment == leading)
                m.setTrimStart(m.trimStart() + step);
            else
                m.setTrimEnd(m.trimEnd() + step);
        } else if (!isHandle() && name == pressAction()) {
            m.setSelectedSegment(m_segment);
        }
    }

private:
    bool isHandle() const { return m_segment < 0; }
    TimelineModel &model() const { return m_timeline->model(); }
    // Searches the model on every call and returns a copy, so no pointer into the segment list is
    // held across an edit.
    std::optional<ZoomSegment> found() const
    {
        for (const ZoomSegment &s : model().segments())
            if (s.id == m_segment)
                return s;
        return std::nullopt;
    }

    QPointer<RecordingTimeline> m_timeline;
    int m_segment;
};

class TimelineAccessible : public QAccessibleWidget {
public:
    explicit TimelineAccessible(RecordingTimeline *timeline)
        : QAccessibleWidget(timeline, QAccessible::Grouping), m_timeline(timeline)
    {}
    ~TimelineAccessible() override
    {
        // The elements were registered by this container, so it also has to take them out of Qt's
        // accessibility cache.
        for (const auto &[segment, id] : m_elements)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the value is answered here; the name and the rest come from the widget.
        if (t == QAccessible::Value && m_timeline)
            return TimelineClock::clock(m_timeline->model().currentTime());
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(keys().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> k = keys();
        return index >= 0 && index < k.size() ? element(k[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<int> k = keys();
        // Comparing pointers works because element() returns the same object for a key as long as
        // its entry lives.
        for (int i = 0; i < k.size(); ++i)
            if (element(k[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Goes backwards so that blocks are tried before handles, and later blocks before earlier
        // ones where they overlap.
        for (int i = childCount() - 1; i >= 0; --i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    // The handles, then the blocks in the model's order.
    QList<int> keys() const
    {
        // The handles come first and are always present, so they keep indexes 0 and 1 and the
        // first block is 2.
        QList<int> k{TimelineElement::leading, TimelineElement::trailing};
        if (m_timeline)
            for (const ZoomSegment &s : m_timeline->model().segments())
                k.append(s.id);
        // Elements of blocks that went away go with them.
        for (auto it = m_elements.begin(); it != m_elements.end();) {
            // Deletes the element, so a pointer to a vanished block's element must not be kept
            // across calls that list the children. If the timeline itself is gone, all blocks are
            // dropped.
            if (!k.contains(it->first)) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = m_elements.erase(it);
            } else {
                ++it;
            }
        }
        return k;
    }
    QAccessibleInterface *element(int key) const
    {
        auto it = m_elements.find(key);
        // Registering hands ownership to Qt's cache. The map stores the id it returns, which later
        // finds the same object again.
        if (it == m_elements.end())
            it = m_elements.emplace(key, QAccessible::registerAccessibleInterface(new TimelineElement(m_timeline, key)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }

    QPointer<RecordingTimeline> m_timeline;
    mutable std::map<int, QAccessible::Id> m_elements;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with the names of the object's classes; null lets it try other factories.
    if (className == QLatin1String("RecordingTimeline"))
        if (auto *timeline = qobject_cast<RecordingTimeline *>(object))
            return new TimelineAccessible(timeline);
    return nullptr;
}

} // namespace

namespace TimelineAccessibility {

void install()
{
    static std::once_flag once;
    // Holds even when several threads call at once.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

} // namespace TimelineAccessibility
