/*
 * Answers, for each pointer button event of a grab, whether to drop it, and carries a right click
 * or a lost grab over to the main thread. install() builds the blocker and hands the grab a
 * callback that holds the shared rules. Each event then goes through Rules::shouldDrop(), which
 * remembers per button whether its press was dropped or let through. stop() ends the grab before
 * it clears that memory.
 */
#include "Scrolling/RegionClickBlocker.h"

#include "Desktop.h"
#include "Logging/Logging.h"

#include <QPointer>

RegionClickBlocker::Rules::Rules(QRect region, std::function<void()> onRightClick)
    : m_region(region), m_onRightClick(std::move(onRightClick))
{}

void RegionClickBlocker::Rules::exempt(QRect rect)
{
    std::lock_guard lock(m_exemptLock);
    m_exempt.append(rect);
}

bool RegionClickBlocker::Rules::inside(QPoint at)
{
    // The region is tested before the lock is taken, so points outside it never wait for exempt().
    if (!m_region.contains(at))
        return false;
    std::lock_guard lock(m_exemptLock);
    for (const QRect &r : std::as_const(m_exempt))
        if (r.contains(at))
            return false;
    return true;
}

// The press decides for its button until the release. A press inside puts the button in m_blocked,
// so its drag and release outside are dropped too; a press outside puts it in m_passing, so a
// release inside still goes through.
bool RegionClickBlocker::Rules::shouldDrop(Event event, int button, QPoint at)
{
    const bool in = inside(at);
    switch (event) {
    case Event::down:
        if (in) {
            m_passing.erase(button);
            m_blocked.insert(button);
            return true;
        }
        m_blocked.erase(button);
        m_passing.insert(button);
        return false;
    case Event::up:
        if (m_passing.erase(button))
            return false;
        if (m_blocked.erase(button)) {
            if (button == right && m_onRightClick)
                m_onRightClick();
            return true;
        }
        // No press is on record, for instance because it came before the grab or before clear():
        // the position alone decides.
        return in;
    case Event::drag:
        if (m_passing.count(button))
            return false;
        return in || m_blocked.count(button);
    case Event::other: return in;
    }
    return in;
}

void RegionClickBlocker::Rules::clear()
{
    m_passing.clear();
    m_blocked.clear();
}

RegionClickBlocker::RegionClickBlocker(QRect region, std::function<void()> onRightClick)
    : m_onRightClick(std::move(onRightClick))
{
    QPointer<RegionClickBlocker> self(this);
    // Never inside the grab's answer: the callback runs later, on the main thread.
    m_rules = std::make_shared<Rules>(region, [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self && self->m_onRightClick)
                    self->m_onRightClick();
            },
            Qt::QueuedConnection);
    });
}

std::unique_ptr<RegionClickBlocker> RegionClickBlocker::install(QRect region, std::function<void()> onRightClick,
                                                                std::function<void()> onLost)
{
    std::unique_ptr<RegionClickBlocker> blocker(new RegionClickBlocker(region, std::move(onRightClick)));
    // The grab's callback owns a share of the rules, so they stay valid without reaching through
    // the blocker.
    const std::shared_ptr<Rules> rules = blocker->m_rules;
    QPointer<RegionClickBlocker> self(blocker.get());
    QString why;
    blocker->m_grab = Desktop::system().grabButtons(
        [rules](ButtonGrab::Kind kind, int button, QPoint at) {
            const Event event = kind == ButtonGrab::Kind::press     ? Event::down
                                : kind == ButtonGrab::Kind::release ? Event::up
                                                                    : Event::drag;
            return rules->shouldDrop(event, button, at);
        },
        [self, onLost = std::move(onLost)] {
            QMetaObject::invokeMethod(
                self,
                [onLost] {
                    if (onLost)
                        onLost();
                },
                Qt::QueuedConnection);
        },
        &why);
    if (!blocker->m_grab) {
        qCInfo(lcCapture) << "the scrolling region stays clickable:" << why;
        return nullptr;
    }
    return blocker;
}

void RegionClickBlocker::stop()
{
    if (m_grab)
        m_grab->stop();
    m_grab.reset();
    m_rules->clear();
}

RegionClickBlocker::~RegionClickBlocker() { stop(); }
