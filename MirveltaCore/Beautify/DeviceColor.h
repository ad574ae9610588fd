#pragma once

#include <array>
#include <optional>
#include <QColor>
#include <QString>

enum class DeviceColor { silver, spaceBlack, midnight, starlight, skyBlue };

namespace DeviceColors {

// The five colours the drawn frame uses for its parts (opaque sRGB).
struct Finish {
    QColor edge, face, shade, rim, scoop;
};

inline constexpr std::array<DeviceColor, 5> allCases = {
    DeviceColor::silver, DeviceColor::spaceBlack, DeviceColor::midnight, DeviceColor::starlight, DeviceColor::skyBlue};

QString rawValue(DeviceColor color); // also its id
std::optional<DeviceColor> fromRawValue(const QString &raw);
QString name(DeviceColor color); // localised
Finish finish(DeviceColor color);
inline QColor light(DeviceColor color) { return finish(color).face; }
inline QColor dark(DeviceColor color) { return finish(color).shade; }

} // namespace DeviceColors
