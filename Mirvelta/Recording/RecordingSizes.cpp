/*
 * Supplies the fixed recording sizes and keeps the user's own list in the settings. saved() passes
 * the stored value through decode(), withSaved() works out a new list without touching the
 * settings, and setSaved() writes the list it is given. The limit is applied only in withSaved(),
 * and names are not stored, so a saved size comes back without one.
 */
#include "Recording/RecordingSizes.h"

#include "Localization/Localization.h"
#include "Settings/Settings.h"

namespace {

constexpr auto savedKey = "recordSavedSizes";

// 1920.0 gives 1920, while 1920.5, 0 and NaN give nothing. The range is tested before the cast, so
// the value fits an int.
std::optional<int> wholeNumber(const QVariant &v)
{
    if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < 1 || d > 1000000)
        return std::nullopt;
    return int(d);
}

} // namespace

namespace RecordingSizes {

QString Size::title() const
{
    QString t = QStringLiteral("%1 × %2").arg(width).arg(height);
    if (name)
        t += QStringLiteral("  ") + *name;
    return t;
}

QList<Size> presets()
{
    return {{3840, 2160, QStringLiteral("4K")},
            {2560, 1440, QStringLiteral("2K")},
            {1920, 1080, QStringLiteral("1080p")},
            {1280, 720, QStringLiteral("720p")},
            {1080, 1080, L("方形")},
            {1080, 1350, L("4:5 竖版")},
            {1080, 1920, L("9:16 竖屏")}};
}

QList<Size> decode(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QList<Size> sizes;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QVariantList)
            return {};
        const QVariantList pair = entry.toList();
        // Types are checked before the length: [1920, "x", 3] rejects the whole list, but [1920]
        // alone is just skipped.
        for (const QVariant &n : pair) {
            if (n.typeId() != QMetaType::Int && n.typeId() != QMetaType::LongLong && n.typeId() != QMetaType::Double)
                return {};
        }
        if (pair.size() != 2)
            continue;
        const auto w = wholeNumber(pair[0]), h = wholeNumber(pair[1]);
        if (w && h)
            sizes.append({*w, *h, std::nullopt});
    }
    return sizes;
}

QList<Size> saved() { return decode(Settings::open()->value(QLatin1String(savedKey))); }

void setSaved(const QList<Size> &sizes)
{
    QVariantList list;
    for (const Size &s : sizes)
        list.append(QVariant(QVariantList{s.width, s.height}));
    Settings::open()->setValue(QLatin1String(savedKey), list);
}

// Removing before prepending moves a size that is saved again to the front instead of doubling it.
// With six others saved, a new one pushes out the last.
QList<Size> withSaved(QList<Size> saved, int width, int height)
{
    saved.removeIf([&](const Size &s) { return s.width == width && s.height == height; });
    saved.prepend({width, height, std::nullopt});
    return saved.mid(0, savedLimit);
}

} // namespace RecordingSizes
