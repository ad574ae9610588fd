#pragma once

#include <optional>
#include <QList>
#include <QString>

// The export sizes of a rendered recording, by the canvas's short side.
class ExportResolution {
public:
    enum Value { original, uhd, fullHD, hd };

    ExportResolution(Value v = uhd) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<ExportResolution> allCases() { return {original, uhd, fullHD, hd}; }
    static std::optional<ExportResolution> fromRawValue(const QString &raw);
    QString rawValue() const;
    QString title() const;
    // Pixels of the canvas's short side; nothing for `original`, which follows the source.
    std::optional<int> shortSide() const;

private:
    Value m_value;
};
