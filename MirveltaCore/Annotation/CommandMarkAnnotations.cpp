/*
 * Converts marks given in top-down pixel coordinates into annotations in y-up points. Each mark
 * goes through kindOf(), which checks that the needed geometry is present and finite and converts
 * it; colour, size and cover style are then filled in with defaults. A mark that fails is logged
 * and left out while the rest go on. Step numbering is carried from mark to mark, so the order of
 * the input matters.
 */
#include "Annotation/CommandMarkAnnotations.h"

#include "Annotation/AnnotationStyle.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace CommandMarkAnnotations {

namespace {

constexpr int64_t maxStepNumber = 999;

// Moves the origin, flips y and divides by the scale. With origin (100, 50), height 400 and scale
// 2, the point (300, 150) becomes (100, 150).
struct Conversion {
    double ox;
    double oy;
    double height;
    double scale;

    MarkPoint point(const CommandPoint &p) const { return {(p.x - ox) / scale, (oy + height - p.y) / scale}; }
    MarkRect box(const CommandRect &r) const
    {
        // The rectangle's height is subtracted as well, because a MarkRect starts at its bottom
        // edge. With the numbers above, y 150 and height 100 give a bottom of 100 and a height of
        // 50.
        return {(r.x - ox) / scale, (oy + height - r.y - r.height) / scale, r.width / scale, r.height / scale};
    }
};

// Tested after conversion, so it catches non-finite input as well as values that overflow when
// divided by a tiny scale.
bool finite(const MarkPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const MarkRect &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// The kind and geometry of one mark; nothing when the mark lacks what its kind needs.
std::optional<Annotation::Kind> kindOf(const CommandMark &mark, const Conversion &to, int64_t &stepCounter)
{
    using K = CommandMark::Kind;
    switch (mark.type) {
    case K::rectangle:
    case K::ellipse:
    case K::highlight:
    case K::cover: {
        if (!mark.rect)
            return std::nullopt;
        const MarkRect r = to.box(*mark.rect);
        if (!finite(r))
            return std::nullopt;
        if (mark.type == K::rectangle)
            return Annotation::Rectangle{r};
        if (mark.type == K::ellipse)
            return Annotation::Ellipse{r};
        if (mark.type == K::highlight)
            return Annotation::Highlight{r};
        return Annotation::Mosaic{r};
    }
    case K::line:
    case K::arrow: {
        if (!mark.from || !mark.to)
            return std::nullopt;
        const MarkPoint a = to.point(*mark.from);
        const MarkPoint b = to.point(*mark.to);
        if (!finite(a) || !finite(b))
            return std::nullopt;
        if (mark.type == K::line)
            return Annotation::Line{a, b};
        return Annotation::Arrow{a, b};
    }
    case K::pencil: {
        if (!mark.points || mark.points->empty())
            return std::nullopt;
        Annotation::Pencil pencil;
        pencil.points.reserve(mark.points->size());
        for (const CommandPoint &p : *mark.points) {
            pencil.points.push_back(to.point(p));
            // One bad point drops the whole stroke rather than leaving a gap in it.
            if (!finite(pencil.points.back()))
                return std::nullopt;
        }
        return pencil;
    }
    case K::text: {
        if (!mark.at || !mark.text)
            return std::nullopt;
        const MarkPoint at = to.point(*mark.at);
        if (!finite(at))
            return std::nullopt;
        return Annotation::Text{*mark.text, at};
    }
    case K::step: {
        if (!mark.at)
            return std::nullopt;
        const MarkPoint at = to.point(*mark.at);
        if (!finite(at))
            return std::nullopt;
        // A step without a number continues from the previous step: none, 7, none gives 1, 7, 8.
        // Values are held between 1 and 999, so steps after 999 repeat it.
        const int64_t number = std::clamp<int64_t>(mark.number.value_or(stepCounter + 1), 1, maxStepNumber);
        // Reached only by steps with valid geometry, so a dropped step uses up no number.
        stepCounter = number;
        return Annotation::Step{int(number), at, mark.text.value_or(QString())};
    }
    }
    return std::nullopt;
}

} // namespace

std::vector<Annotation> annotations(std::span<const CommandMark> marks, QPoint origin, qint64 height, double scale)
{
    // The negated comparison also catches NaN. An infinite scale has to be refused separately, as
    // it would collapse every finite coordinate to zero without failing the finite checks.
    if (!(scale > 0) || !std::isfinite(scale)) {
        qCWarning(lcCommands) << "marks refused: the scale" << scale << "is not a positive number";
        return {};
    }
    const Conversion to{double(origin.x()), double(origin.y()), double(height), scale};
    std::vector<Annotation> result;
    result.reserve(marks.size());
    // Local to the call, so numbering starts at 1 for each batch.
    int64_t stepCounter = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const CommandMark &mark = marks[i];
        std::optional<Annotation::Kind> kind = kindOf(mark, to, stepCounter);
        if (!kind) {
            qCWarning(lcCommands) << "mark" << i << "lacks the geometry its kind needs and is left out";
            continue;
        }
        const bool cover = mark.type == CommandMark::Kind::cover;
        const PaletteColor color = mark.color.value_or(cover ? AnnotationStyle::defaultCoverColor : PaletteColor::red);
        // The size's enum value serves directly as the index into the size tables. A style given
        // for anything but a cover is ignored.
        Annotation annotation{std::move(*kind), AnnotationStyle::color(color),
                              int(mark.size.value_or(MarkSize::medium)),
                              cover ? mark.style.value_or(RedactStyle::frosted) : RedactStyle::frosted};
        result.push_back(std::move(annotation));
    }
    return result;
}

} // namespace CommandMarkAnnotations
