/*
 * Looks up each device colour's stored word, display name and five shades in one table. Going from
 * a colour to its row uses the enumeration value as the index; going from a word searches the
 * rows.
 */
#include "Beautify/DeviceColor.h"

#include "Localization/Localization.h"

namespace DeviceColors {

namespace {

struct Entry {
    DeviceColor color;
    const char *raw;
    const char *name;
    std::array<std::array<int, 3>, 5> parts; // edge, face, shade, rim, scoop
};

// Rows must stand in the order of the DeviceColor values, counted from 0, as entry() checks
// nothing: a row out of place would give another colour's word and shades.
const Entry entries[] = {
    {DeviceColor::silver,
     "silver",
     LK("银色"),
     {{{222, 223, 225}, {210, 211, 213}, {138, 139, 141}, {160, 161, 163}, {236, 237, 239}}}},
    {DeviceColor::spaceBlack,
     "spaceBlack",
     LK("深空黑色"),
     {{{150, 148, 151}, {96, 94, 97}, {32, 30, 32}, {68, 66, 69}, {150, 148, 151}}}},
    {DeviceColor::midnight,
     "midnight",
     LK("午夜色"),
     {{{116, 122, 131}, {88, 96, 110}, {25, 30, 40}, {54, 60, 68}, {126, 138, 156}}}},
    {DeviceColor::starlight,
     "starlight",
     LK("星光色"),
     {{{232, 226, 217}, {226, 220, 211}, {145, 138, 128}, {166, 159, 150}, {242, 236, 227}}}},
    {DeviceColor::skyBlue,
     "skyBlue",
     LK("天蓝色"),
     {{{225, 235, 240}, {202, 215, 222}, {117, 129, 138}, {146, 160, 170}, {233, 243, 247}}}},
};

const Entry &entry(DeviceColor color) { return entries[size_t(color)]; }

QColor rgb(const std::array<int, 3> &c) { return QColor(c[0], c[1], c[2]); }

} // namespace

QString rawValue(DeviceColor color) { return QString::fromLatin1(entry(color).raw); }

// The match is exact, case included: "Silver" finds nothing, and the caller picks the fallback.
std::optional<DeviceColor> fromRawValue(const QString &raw)
{
    for (const Entry &e : entries)
        if (raw == QLatin1String(e.raw))
            return e.color;
    return std::nullopt;
}

QString name(DeviceColor color) { return L(entry(color).name); }

Finish finish(DeviceColor color)
{
    const auto &p = entry(color).parts;
    // Filled by position, so the order of the parts must be that of Finish's members.
    return {rgb(p[0]), rgb(p[1]), rgb(p[2]), rgb(p[3]), rgb(p[4])};
}

} // namespace DeviceColors
