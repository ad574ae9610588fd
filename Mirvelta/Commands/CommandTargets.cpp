/*
 * Builds the numbered display and window lists from screens and window candidates, and resolves a
 * request's target fields against such lists into one capture target. Both listings number screens
 * by list position plus one, so a window's display number and a display's index agree. Resolving
 * only reads the lists passed in and keeps no state between calls. A request that cannot be met
 * ends in a CommandError instead of an empty result.
 */
#include "Commands/CommandTargets.h"

#include "Commands/CommandError.h"
#include "Commands/CommandMessages.h"

#include <cmath>
#include <limits>

namespace CommandTargets {

namespace {

// Optional plus sign and ASCII digits within the 32-bit unsigned range.
std::optional<uint32_t> windowNumber(const QString &text)
{
    qsizetype i = text.startsWith(u'+') ? 1 : 0;
    // An empty text or a lone plus sign has no digits and is not a number.
    if (i == text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The range check after each digit keeps value below 2^32 before the next multiplication,
        // so the 64-bit sum cannot wrap however long the text is.
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }
    return uint32_t(value);
}

// Cuts the fraction off instead of rounding, so 1079.9 is shown as 1079.
QString wholePoints(double value) { return QString::number(qint64(std::trunc(value))); }

} // namespace

std::vector<DisplayInfo> displayInfos(const QList<CommandScreen> &screens)
{
    std::vector<DisplayInfo> displays;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const CommandScreen &s = screens[i];
        // The index comes from the screen's position, not from the output size: with three screens
        // and no identifier on the second, the list holds 1 and 3.
        if (!s.displayID)
            continue;
        displays.push_back(
            DisplayInfo{int64_t(i + 1), *s.displayID, s.name, s.frame.width(), s.frame.height(), s.scale, i == 0});
    }
    return displays;
}

std::vector<WindowInfo> windowInfos(const QList<WindowCandidate> &candidates, const QList<CommandScreen> &screens)
{
    std::vector<WindowInfo> windows;
    windows.reserve(candidates.size());
    for (const WindowCandidate &c : candidates) {
        const QPointF centre = c.bounds.center();
        // Stays unset when the centre lies on no screen. With frames spanning x 0 to 1920 and 1920
        // to 3840, a centre at x 1920 gets display 2; where frames overlap, the earlier screen
        // wins.
        std::optional<int64_t> display;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QRectF f = screens[i].frame;
            // Half-open, so a centre on a shared edge belongs to one screen only.
            if (f.left() <= centre.x() && centre.x() < f.right() && f.top() <= centre.y() && centre.y() < f.bottom()) {
                display = int64_t(i + 1);
                break;
            }
        }
        windows.push_back(WindowInfo{c.id, c.app, c.windowClass, c.title, c.bounds.x(), c.bounds.y(), c.bounds.width(),
                                     c.bounds.height(), display});
    }
    return windows;
}

bool namesWindow(const CommandRequest &request) { return request.app || request.window; }

void requireSingleKind(const CommandRequest &request)
{
    // A region alone counts as the display kind, since it applies to display 1 when no display is
    // named.
    if (namesWindow(request) && (request.display || request.region))
        throw CommandError(
            QStringLiteral("Choose either a window (app, window) or a part of a display (display, region), not both."));
}

Resolved resolveDisplay(const CommandRequest &request, const std::vector<DisplayInfo> &displays)
{
    const int64_t wanted = request.display.value_or(1);
    const DisplayInfo *display = nullptr;
    for (const DisplayInfo &d : displays) {
        // Compared by index because the list can have gaps, so position wanted - 1 may hold
        // another display.
        if (d.index == wanted) {
            display = &d;
            break;
        }
    }
    if (!display)
        throw CommandError(CommandMessages::noDisplay(wanted, int64_t(displays.size())));
    if (!request.region)
        return {CaptureTarget::display(display->id), std::nullopt, *display};

    const CommandRect &r = *request.region;
    // The finite check comes first because an infinite width would pass the test for being above
    // 0.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)
        || !(r.width > 0) || !(r.height > 0))
        throw CommandError(QStringLiteral(
            "The region is invalid. Provide finite x, y, width, and height with width and height above 0."));
    // The region is relative to the display's own top-left corner. On a 1920 by 1080 display, x
    // -10 with width 50 is clipped to x 0 with width 40.
    const QRectF clipped =
        QRectF(r.x, r.y, r.width, r.height).intersected(QRectF(0, 0, display->width, display->height));
    // A sliver under one point also counts as outside: x 1919.5 on a 1920-point width leaves only
    // 0.5.
    if (clipped.isEmpty() || clipped.width() < 1 || clipped.height() < 1)
        throw CommandError(QStringLiteral("The region is outside display %1, which is %2×%3 points.")
                               .arg(wanted)
                               .arg(wholePoints(display->width), wholePoints(display->height)));
    return {CaptureTarget::display(display->id, clipped), std::nullopt, *display};
}

Resolved resolveWindow(const CommandRequest &request, const std::vector<WindowInfo> &windows)
{
    requireSingleKind(request);
    // These pointers refer into the caller's vector. Every filter below keeps its order, so the
    // first one left is the earliest match in the list.
    std::vector<const WindowInfo *> left;
    for (const WindowInfo &w : windows)
        left.push_back(&w);

    if (request.app) {
        const QString q = request.app->toLower();
        std::vector<const WindowInfo *> exact, partial;
        for (const WindowInfo *w : left) {
            if (w->app.toLower() == q || (w->bundleID && w->bundleID->toLower() == q))
                exact.push_back(w);
            else if (w->app.toLower().contains(q))
                partial.push_back(w);
        }
        // One exact match on app or bundleID drops all partial ones: "code" picks an app called
        // Code and ignores Code Helper.
        left = exact.empty() ? partial : exact;
    }
    if (request.window) {
        const QString q = request.window->toLower();
        auto titled = [&] {
            std::vector<const WindowInfo *> found;
            for (const WindowInfo *w : left)
                if (w->title.toLower().contains(q))
                    found.push_back(w);
            return found;
        };
        std::vector<const WindowInfo *> found;
        // A number is tried as an id first, only among the windows the app filter left. If none
        // has it, the text is searched in titles, so "2024" still finds "Report 2024".
        if (const std::optional<uint32_t> id = windowNumber(*request.window)) {
            for (const WindowInfo *w : left)
                if (w->id == *id)
                    found.push_back(w);
        }
        left = found.empty() ? titled() : found;
    }
    if (left.empty()) {
        QStringList parts;
        if (request.app)
            parts << QStringLiteral("app \"%1\"").arg(*request.app);
        if (request.window)
            parts << QStringLiteral("window \"%1\"").arg(*request.window);
        throw CommandError(QStringLiteral("No visible window matches %1. List the windows with `mirvelta windows`.")
                               .arg(parts.join(QLatin1String(" and "))));
    }
    return {CaptureTarget::window(left.front()->id), *left.front(), std::nullopt};
}

} // namespace CommandTargets
