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

private:
    Value m_value;
};
