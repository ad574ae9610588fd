#pragma once

#include "Geometry/RatioFitting.h"

#include <optional>
#include <QList>
#include <QString>

// The canvas ratios of a recording, which double as the ratios of a selection.
class CanvasRatio {
public:
    enum Value { automatic, wide, standard, square, portraitStandard, tall };

    CanvasRatio(Value v = automatic) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<CanvasRatio> allCases() { return {automatic, wide, standard, square, portraitStandard, tall}; }
    // Raw values are the case names ("auto", "wide", ...).
    static std::optional<CanvasRatio> fromRawValue(const QString &raw);
    QString rawValue() const;
    QString title() const;
    std::optional<AspectRatio> aspect() const;
    // Width divided by height; nothing for `automatic`.
    std::optional<double> value() const;
    // The fixed case with exactly this ratio (32:18 is not 16:9); `automatic` otherwise.
    static CanvasRatio matching(std::optional<AspectRatio> ratio);

private:
    Value m_value;
};
