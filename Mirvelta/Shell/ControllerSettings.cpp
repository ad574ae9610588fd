/*
 * Builds a settings snapshot from the store, replacing values it cannot use by defaults, so later
 * code need not validate them again.
 */
#include "Shell/ControllerSettings.h"

#include "History/HistoryStore.h"
#include "Settings/Settings.h"

#include <algorithm>

ControllerSettings ControllerSettings::read(const QSettings &p)
{
    ControllerSettings s;
    // A missing value and one strictBool rejects both count as on; only a stored false turns the
    // setting off.
    auto onUnlessFalse = [&p](const char *key) {
        return Settings::strictBool(p.value(QLatin1String(key))).value_or(true);
    };
    s.showsMenuBarIcon = onUnlessFalse("showsMenuBarIcon");
    s.playsCaptureSound = onUnlessFalse("playsCaptureSound");
    s.freezesScreen = onUnlessFalse("freezesScreen");
    s.showsDockIcon = onUnlessFalse("showsDockIcon");
    s.opensRecognizedText = Settings::looseBool(p.value(QStringLiteral("opensRecognizedText")));
    // An absent key leaves the struct's default, and an unknown format name gives PNG.
    if (auto raw = Settings::text(p.value(QLatin1String(ImageFormats::defaultsKey))))
        s.imageFormat = ImageFormats::fromRawValue(*raw).value_or(ImageFormat::png);
    s.keepsHistory = onUnlessFalse("keepsHistory");
    const qint64 days = Settings::integer(p.value(QStringLiteral("historyDays"))).value_or(7);
    const auto &choices = HistoryStore::dayChoices;
    // Compared before narrowing to int, so 4294967297 falls back to 7 instead of wrapping to 1.
    s.historyDays = std::ranges::find(choices, days) != choices.end() ? int(days) : 7;
    s.allowsCommands = Settings::looseBool(p.value(QStringLiteral("allowsCommands")));
    return s;
}
