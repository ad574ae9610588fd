#pragma once

#include "Annotation/MarkSpace.h"
#include "Annotation/RedactStyle.h"

#include <QColor>
#include <QString>
#include <variant>
#include <vector>

// One mark on a captured image, in mark space (points, bottom-left origin, y up). Hosts keep marks
// in a list whose order is the drawing order.
struct Annotation {
    struct Rectangle {
        MarkRect rect;
        bool operator==(const Rectangle &) const = default;
    };
    // Inscribed in the rectangle.
    struct Ellipse {
        MarkRect rect;
        bool operator==(const Ellipse &) const = default;
    };
    struct Line {
        MarkPoint start;
        MarkPoint end;
        bool operator==(const Line &) const = default;
    };
    // The head sits at the tip.
    struct Arrow {
        MarkPoint tail;
        MarkPoint tip;
        bool operator==(const Arrow &) const = default;
    };
    struct Pencil {
        std::vector<MarkPoint> points;
        bool operator==(const Pencil &) const = default;
    };
    // A cover over the rectangle in the style of `redact`.
    struct Mosaic {
        MarkRect rect;
        bool operator==(const Mosaic &) const = default;
    };
    struct Text {
        QString string;
        MarkPoint topLeft;
        bool operator==(const Text &) const = default;
    };
    // A numbered circle with an optional caption tag.
    struct Step {
        int number = 1;
        MarkPoint center;
        QString label;
        bool operator==(const Step &) const = default;
    };
    // A clear hole in a dimming layer over the whole image.
    struct Highlight {
        MarkRect rect;
        bool operator==(const Highlight &) const = default;
    };
    using Kind = std::variant<Rectangle, Ellipse, Line, Arrow, Pencil, Mosaic, Text, Step, Highlight>;

    Kind kind;
    // Stroke, fill and text colour; the fill of a solid cover.
    QColor color;
    // Index into the size tables; other values are clamped where they are used.
    int size = 0;
    // Used by covers only.
    RedactStyle redact = RedactStyle::frosted;

    bool isStep() const { return std::holds_alternative<Step>(kind); }
    template <class K> const K *as() const { return std::get_if<K>(&kind); }
    // A copy moved by (dx, dy); colour, size and cover style stay.
    Annotation translated(double dx, double dy) const;
    bool operator==(const Annotation &) const = default;
};
