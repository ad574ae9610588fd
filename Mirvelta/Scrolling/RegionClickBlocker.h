#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <QList>
#include <QObject>
#include <QRect>
#include <set>

class ButtonGrab;

// Keeps clicks out of the region of a scrolling capture while the wheel still reaches the page:
// a press that begins inside the region is dropped with its drags and its release, wherever they
// happen; a press that begins outside (or on an exempt rectangle, such as the controls) stays
// whole. A right click inside also asks for the capture to be cancelled. Coordinates are root
// pixels.
class RegionClickBlocker : public QObject {
    Q_OBJECT
public:
    enum class Event { down, up, drag, other };
    enum Button { left = 0, right = 1, other = 2 };

    // The decisions alone. Called on one thread at a time; `exempt` may come from another.
    class Rules {
    public:
        // `onRightClick` comes with the release of a dropped right press: by then the press has had
        // its answer, so a grab that ends on it can no longer let that press through.
        Rules(QRect region, std::function<void()> onRightClick);
        void exempt(QRect rect);
        bool shouldDrop(Event event, int button, QPoint at);
        void clear();

    private:
        bool inside(QPoint at);

        QRect m_region;
        std::function<void()> m_onRightClick;
        std::mutex m_exemptLock;
        QList<QRect> m_exempt;
        std::set<int> m_passing;
        std::set<int> m_blocked;
    };

    // None when the buttons cannot be grabbed: the region then stays clickable. `onRightClick` and
    // `onLost` (the grab given up after a stall) run later on the main thread.
    static std::unique_ptr<RegionClickBlocker> install(QRect region, std::function<void()> onRightClick,
                                                       std::function<void()> onLost = {});
    ~RegionClickBlocker() override;

    void exempt(QRect rect) { m_rules->exempt(rect); }
    // Safe to call more than once.
    void stop();

private:
    RegionClickBlocker(QRect region, std::function<void()> onRightClick);

    std::function<void()> m_onRightClick;
    std::shared_ptr<Rules> m_rules;
    std::unique_ptr<ButtonGrab> m_grab;
};
