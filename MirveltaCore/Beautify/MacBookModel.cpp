/*
 * Chooses the MacBook whose screen proportions a drawn frame takes. The hardware identifier
 * decides first, then the physical size of the built-in screen, then a fixed default; a measured,
 * unmirrored screen afterwards overrides the catalogue's aspect and notch. The identifier table,
 * the size rules and the catalogue are joined only by id strings, so renaming a catalogue id means
 * changing it in all of them. A sure result is kept for the life of the process and shared between
 * threads under a lock.
 */
#include "Beautify/MacBookModel.h"

#include "Localization/Localization.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <QHash>

namespace {

// The modelID is a catalogue id, and several identifiers may share one. The chip text is UTF-8
// with a full-width comma, which detect swaps for the localised one.
struct Identified {
    const char *modelID;
    const char *chip;
};

const QHash<QString, Identified> &identifiers()
{
    static const QHash<QString, Identified> table = {
        {QStringLiteral("MacBookAir10,1"), {"air13-m1", "M1，2020"}},
        {QStringLiteral("MacBookPro17,1"), {"pro13", "M1，2020"}},
        {QStringLiteral("Mac14,7"), {"pro13", "M2，2022"}},
        {QStringLiteral("MacBookPro18,1"), {"pro16", "M1 Pro，2021"}},
        {QStringLiteral("MacBookPro18,2"), {"pro16", "M1 Max，2021"}},
        {QStringLiteral("MacBookPro18,3"), {"pro14", "M1 Pro，2021"}},
        {QStringLiteral("MacBookPro18,4"), {"pro14", "M1 Max，2021"}},
        {QStringLiteral("Mac14,2"), {"air13", "M2，2022"}},
        {QStringLiteral("Mac14,15"), {"air15", "M2，2023"}},
        {QStringLiteral("Mac14,5"), {"pro14", "M2 Max，2023"}},
        {QStringLiteral("Mac14,9"), {"pro14", "M2 Pro，2023"}},
        {QStringLiteral("Mac14,6"), {"pro16", "M2 Max，2023"}},
        {QStringLiteral("Mac14,10"), {"pro16", "M2 Pro，2023"}},
        {QStringLiteral("Mac15,3"), {"pro14", "M3，2023"}},
        {QStringLiteral("Mac15,6"), {"pro14", "M3 Pro，2023"}},
        {QStringLiteral("Mac15,8"), {"pro14", "M3 Max，2023"}},
        {QStringLiteral("Mac15,10"), {"pro14", "M3 Max，2023"}},
        {QStringLiteral("Mac15,7"), {"pro16", "M3 Pro，2023"}},
        {QStringLiteral("Mac15,9"), {"pro16", "M3 Max，2023"}},
        {QStringLiteral("Mac15,11"), {"pro16", "M3 Max，2023"}},
        {QStringLiteral("Mac15,12"), {"air13", "M3，2024"}},
        {QStringLiteral("Mac15,13"), {"air15", "M3，2024"}},
        {QStringLiteral("Mac16,1"), {"pro14", "M4，2024"}},
        {QStringLiteral("Mac16,6"), {"pro14", "M4 Max，2024"}},
        {QStringLiteral("Mac16,8"), {"pro14", "M4 Pro，2024"}},
        {QStringLiteral("Mac16,5"), {"pro16", "M4 Max，2024"}},
        {QStringLiteral("Mac16,7"), {"pro16", "M4 Pro，2024"}},
        {QStringLiteral("Mac16,12"), {"air13", "M4，2025"}},
        {QStringLiteral("Mac16,13"), {"air15", "M4，2025"}},
    };
    return table;
}

// Dereferences the result of find without a check, so the id has to be in the catalogue.
MacBookModel catalogModel(const char *id) { return *MacBookModel::find(QString::fromLatin1(id)); }

} // namespace

// Built on the first call and then kept, so the names stay as L gave them at that moment. An entry
// that ends in nullopt carries no notch.
const QList<MacBookModel> &MacBookModel::catalog()
{
    using F = Family;
    static const QList<MacBookModel> list = {
        {QStringLiteral("air13"), L("MacBook Air 13 英寸"), F::air, 20.0 / 13, QSizeF(0.122, 0.034)},
        {QStringLiteral("air15"), L("MacBook Air 15 英寸"), F::air, 360.0 / 233, QSizeF(0.108, 0.03)},
        {QStringLiteral("pro14"), L("MacBook Pro 14 英寸"), F::pro, 756.0 / 491, QSizeF(0.124, 0.033)},
        {QStringLiteral("pro16"), L("MacBook Pro 16 英寸"), F::pro, 1728.0 / 1117, QSizeF(0.109, 0.029)},
        {QStringLiteral("pro14-xdr"), L("MacBook Pro 14 英寸（PROLED XDR）"), F::pro, 504.0 / 331, std::nullopt},
        {QStringLiteral("pro16-xdr"), L("MacBook Pro 16 英寸（PROLED XDR）"), F::pro, 1736.0 / 1133, std::nullopt},
        {QStringLiteral("air13-m1"), L("MacBook Air 13 英寸（无刘海）"), F::air, 1.6, std::nullopt},
        {QStringLiteral("pro13"), L("MacBook Pro 13 英寸（无刘海）"), F::pro, 1.6, std::nullopt},
    };
    return list;
}

std::optional<MacBookModel> MacBookModel::find(const QString &id)
{
    for (const MacBookModel &m : catalog())
        if (m.id == id)
            return m;
    return std::nullopt;
}

MacBookModel::Detection MacBookModel::detect(const Inputs &inputs)
{
    Detection d;
    const bool mirrored = inputs.builtIn && inputs.builtIn->mirrored;
    const auto known = identifiers().constFind(inputs.hardwareModel);
    // Looking the id up here as well keeps catalogModel from dereferencing an empty optional; an
    // identifier whose id has left the catalogue falls through to the screen rules.
    if (known != identifiers().constEnd() && find(QString::fromLatin1(known->modelID))) {
        d.model = catalogModel(known->modelID);
        // The suffix goes so that the label has one pair of brackets: pro13 with the first chip
        // reads "MacBook Pro 13 英寸（M1，2020）".
        const QString name = QString(d.model.name).remove(L("（无刘海）"));
        const QString chip = QString::fromUtf8(known->chip).replace(QStringLiteral("，"), L("，"));
        d.label = L("%@（%@）", name, chip);
        d.isFallbackOrMirrored = mirrored;
    } else if (inputs.builtIn) {
        const QSizeF mm = inputs.builtIn->physicalMillimetres;
        // The diagonal in inches: 302 × 196 mm gives about 360 mm, or 14.2 inches, which with a
        // top inset selects pro14.
        const double inches = std::hypot(mm.width(), mm.height()) / 25.4;
        const char *id = "air13-m1";
        // Size matters only when there is a top inset; without one the model stays air13-m1
        // however large the screen is.
        if (inputs.builtIn->safeTopInset > 0)
            id = inches < 13.9 ? "air13" : inches < 14.8 ? "pro14" : inches < 15.8 ? "air15" : "pro16";
        d.model = catalogModel(id);
        d.label = L("%@（按屏幕识别）", d.model.name);
        d.isFallbackOrMirrored = mirrored;
    } else {
        d.model = catalogModel("pro14");
        d.label = L("未检测到 MacBook，使用 MacBook Pro 14 英寸");
        d.isFallbackOrMirrored = true;
        return d;
    }
    // Measured proportions of an unmirrored built-in screen replace the catalogue's.
    if (inputs.builtIn && !inputs.builtIn->mirrored && inputs.builtIn->frame.height() > 0) {
        const BuiltInScreen &screen = *inputs.builtIn;
        d.model.aspect = screen.frame.width() / screen.frame.height();
        // The catalogue's notch goes even when nothing measured replaces it, so a screen without
        // an inset or without both side widths ends up with none.
        d.model.notch.reset();
        if (screen.safeTopInset > 0 && screen.auxiliaryLeftWidth && screen.auxiliaryRightWidth) {
            // The notch is what the two side areas leave free: 1512 − 660 − 660 = 192 points, or
            // 0.127 of the width. Side areas that add up to more than the screen give 0, not a
            // negative width.
            const double width =
                std::max(0.0, screen.frame.width() - *screen.auxiliaryLeftWidth - *screen.auxiliaryRightWidth);
            d.model.notch = QSizeF(width / screen.frame.width(), screen.safeTopInset / screen.frame.height());
        }
    }
    return d;
}

// The lock is not held while the probe runs, so a slow probe blocks nobody, but callers that
// arrive before the first result may each run their own. A fallback or mirrored result is returned
// without being stored, and the next call probes again.
MacBookModel::Detection MacBookModel::current(const std::function<Inputs()> &probe)
{
    static std::mutex lock;
    static std::optional<Detection> cached;
    {
        std::lock_guard guard(lock);
        if (cached)
            return *cached;
    }
    const Detection d = detect(probe());
    if (!d.isFallbackOrMirrored) {
        std::lock_guard guard(lock);
        cached = d;
    }
    return d;
}
