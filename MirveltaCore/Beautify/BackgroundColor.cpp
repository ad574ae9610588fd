/*
 * Supplies the flat backdrop colours from one table that is turned into a list on first use and
 * kept from then on. Lookups return references into that list, so they stay valid while the
 * program runs.
 */
#include "Beautify/BackgroundColor.h"

#include "Localization/Localization.h"

const QList<BackgroundColor> &BackgroundColor::presets()
{
    // The names are fetched once, so they stay as L returned them on the first call.
    static const QList<BackgroundColor> list = [] {
        struct Row {
            const char *id, *name;
            float r, g, b;
        };
        static const Row rows[] = {
            {"white", LK("白色"), 1, 1, 1},
            {"mist", LK("浅灰"), 0.949f, 0.949f, 0.965f},
            {"linen", LK("米白"), 0.965f, 0.945f, 0.906f},
            {"mint", LK("薄荷"), 0.867f, 0.953f, 0.918f},
            {"sky", LK("天蓝"), 0.863f, 0.922f, 0.98f},
            {"lavender", LK("薰衣草"), 0.914f, 0.89f, 0.969f},
            {"peach", LK("蜜桃"), 0.984f, 0.89f, 0.855f},
            {"graphite", LK("石墨"), 0.173f, 0.173f, 0.18f},
        };
        QList<BackgroundColor> out;
        for (const Row &row : rows)
            out.append({QString::fromLatin1(row.id), L(row.name), QColor::fromRgbF(row.r, row.g, row.b)});
        return out;
    }();
    return list;
}

// An unknown or empty id gives the first row, so the order of the table decides the fallback.
const BackgroundColor &BackgroundColor::preset(const QString &id)
{
    for (const BackgroundColor &c : presets())
        if (c.id == id)
            return c;
    return presets().front();
}
