/*
 * Finds angles for a ring of discs around a ball and tests whether a point belongs to the ring.
 * layout() tries growing radii, taking a full circle or an arc as soon as the discs have enough
 * room, and falls back to a moved and turned circle. isInside() works on the layout's centre and
 * radius, so it also covers a ring moved off the ball.
 */
#include "Pins/PinRingLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PinRingLayout {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int directions = 360;

// The angle between neighbours that keeps two discs (and a little air) apart at `radius`.
double need(double radius) { return 2 * std::asin(std::min(46 / (2 * radius), 1.0)); }

QList<double> even(double from, int count)
{
    QList<double> out;
    for (int j = 0; j < count; ++j)
        out.append(from - 2 * pi * j / count);
    return out;
}

// Whole degrees clockwise from straight up: k = 90 points right.
double direction(int k) { return pi / 2 - 2 * pi * k / directions; }

bool inside(const QRectF &a, QPointF p)
{
    // Left and bottom edges in, right and top edges out.
    return p.x() >= a.left() && p.x() < a.right() && p.y() > a.top() && p.y() <= a.bottom();
}

} // namespace

QPointF point(QPointF center, double radius, double angle)
{
    // The sine is subtracted because y grows downwards while angles run counterclockwise.
    return {center.x() + radius * std::cos(angle), center.y() - radius * std::sin(angle)};
}

Layout layout(QPointF ball, double ballRadius, int count, const std::optional<QRectF> &usable)
{
    // Leaves early because the spacing below divides by count and by count - 1.
    if (count < 2 || !usable)
        return {ball, 56, even(pi / 2, std::max(count, 0))};
    const double step = 2 * pi / count;
    // Disc centres, not their edges, are tested against this smaller area.
    const QRectF a = usable->adjusted(23, 23, -23, -23);
    for (double radius : {56.0, 72.0, 88.0, 104.0, 120.0}) {
        bool ok[directions];
        int usableCount = 0;
        for (int k = 0; k < directions; ++k)
            usableCount += ok[k] = inside(a, point(ball, radius, direction(k)));
        if (usableCount == directions) {
            // At radius 56 neighbours need about 48.5°, so 7 discs (51.4° each) fit, while 8 (45°)
            // must try the next radius.
            if (step >= need(radius))
                return {ball, radius, even(pi / 2, count)};
            continue;
        }
        // The longest run of usable directions round the circle; the first found wins a tie.
        int start = 0, longest = 0;
        for (int k = 0; k < directions; ++k) {
            // Counts a run only from its first direction, so one that crosses the top stays whole:
            // 350 to 359 and 0 to 20 make a single run of 31.
            if (!ok[k] || ok[(k + directions - 1) % directions])
                continue;
            int m = 0;
            while (m < directions && ok[(k + m) % directions])
                ++m;
            if (m > longest) {
                longest = m;
                start = k;
            }
        }
        if (longest < 2)
            continue;
        // The outer discs sit on the run's two ends: 181 directions span 180°, which puts 4 discs
        // 60° apart.
        const double span = (double(longest - 1) / directions) * 2 * pi / (count - 1);
        if (span < need(radius))
            continue;
        QList<double> angles;
        for (int j = 0; j < count; ++j)
            angles.append(direction(start) - j * span);
        return {ball, radius, angles};
    }
    // A tight corner: move the circle inwards and turn it until no disc covers the ball.
    QPointF center = ball;
    // Without this much space the room for the centre would be empty, so the circle stays on the
    // ball.
    if (a.width() > 144 && a.height() > 144) {
        const QRectF room = a.adjusted(72, 72, -72, -72);
        center = QPointF(std::min(std::max(ball.x(), room.left()), room.right()),
                         std::min(std::max(ball.y(), room.top()), room.bottom()));
    }
    const double clearance = ballRadius + discRadius + 3;
    // Turning by a whole step would only repeat the first circle, so sixtieths of one step cover
    // the distinct positions.
    for (int j = 0; j < 60; ++j) {
        const QList<double> angles = even(pi / 2 - j * step / 60, count);
        const bool clear = std::ranges::all_of(angles, [&](double angle) {
            const QPointF d = point(center, 72, angle) - ball;
            return std::hypot(d.x(), d.y()) >= clearance;
        });
        if (clear)
            return {center, 72, angles};
    }
    // No turn clears the ball, so the discs start straight up again.
    return {center, 72, even(pi / 2, count)};
}

bool isInside(const Layout &ring, QPointF ball, double ballRadius, QPointF p, double padding)
{
    const auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    if (distance(p, ring.center) <= ring.radius + discRadius + padding)
        return true;
    if (distance(p, ball) <= ballRadius + padding)
        return true;
    const QPointF d = ring.center - ball;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // Centres this close leave no corridor to test, and the division below needs a length above
    // zero.
    if (length2 <= 1)
        return false;
    const QPointF rel = p - ball;
    // Position of the nearest point on the line from ball (0) to ring centre (1). With the ball at
    // (0, 0), the centre at (40, 0) and p at (10, 30), t is 0.25 and the distance 30.
    const double t = std::clamp((rel.x() * d.x() + rel.y() * d.y()) / length2, 0.0, 1.0);
    return distance(p, ball + t * d) <= padding + std::max(discRadius, ballRadius);
}

} // namespace PinRingLayout
