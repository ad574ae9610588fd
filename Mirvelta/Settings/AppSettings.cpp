#include "Settings/AppSettings.h"

#include "History/HistoryStore.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"

#include <algorithm>
#include <iterator>
#include <QSettings>
#include <utility>

namespace {

enum class WriteRule { onAssign, onChange };

// One setting: where it is stored, how a stored value is read (invalid when unusable, so the
// fallback applies), what is written for a value, and when.
struct Field {
    const char *key;
    QVariant fallback;
    QVariant (*read)(const QVariant &stored);
    QVariant (*stored)(const QVariant &value);
    WriteRule rule;
    void (AppSettings::*changed)();
};

QVariant strictBool(const QVariant &stored)
{
    const auto on = Settings::strictBool(stored);
    return on ? QVariant(*on) : QVariant();
}

QVariant looseBool(const QVariant &stored) { return Settings::looseBool(stored); }

QVariant imageFormat(const QVariant &stored)
{
    const auto raw = Settings::text(stored);
    const auto format = raw ? ImageFormats::fromRawValue(*raw) : std::nullopt;
    return format ? QVariant::fromValue(*format) : QVariant();
}

QVariant historyDays(const QVariant &stored)
{
    const auto days = Settings::integer(stored);
    const auto &choices = HistoryStore::dayChoices;
    return days && std::ranges::find(choices, *days) != choices.end() ? QVariant(int(*days)) : QVariant();
}

// The style's JSON text; text that does not decode keeps the default style.
QVariant beautify(const QVariant &stored)
{
    const auto json = Settings::text(stored);
    const auto style = json ? BeautifyStyle::decoded(json->toUtf8()) : std::nullopt;
    return style ? QVariant::fromValue(*style) : QVariant();
}

QVariant asIs(const QVariant &value) { return value; }
QVariant beautifyJson(const QVariant &value) { return QString::fromUtf8(value.value<BeautifyStyle>().encoded()); }
QVariant rawImageFormat(const QVariant &value) { return ImageFormats::rawValue(value.value<ImageFormat>()); }

using Key = AppSettings::Key;
using WriteRule::onAssign, WriteRule::onChange;

// In the order of AppSettings::Key.
const Field &field(Key key)
{
    static const Field fields[] = {
        {"showsMenuBarIcon", true, strictBool, asIs, onAssign, &AppSettings::showsMenuBarIconChanged},
        {"playsCaptureSound", true, strictBool, asIs, onAssign, &AppSettings::playsCaptureSoundChanged},
        {"freezesScreen", true, strictBool, asIs, onAssign, &AppSettings::freezesScreenChanged},
        // Taskbar presence applies to the app's ordinary windows, which come with the settings window.
        {"showsDockIcon", true, strictBool, asIs, onChange, &AppSettings::showsDockIconChanged},
        {"opensRecognizedText", false, looseBool, asIs, onAssign, &AppSettings::opensRecognizedTextChanged},
        {ImageFormats::defaultsKey, QVariant::fromValue(ImageFormat::png), imageFormat, rawImageFormat, onAssign,
         &AppSettings::imageFormatChanged},
        // Turning it off keeps what is stored; captures made meanwhile are just not added.
        {"keepsHistory", true, strictBool, asIs, onAssign, &AppSettings::keepsHistoryChanged},
        {"historyDays", 7, historyDays, asIs, onAssign, &AppSettings::historyDaysChanged},
        {"allowsCommands", false, looseBool, asIs, onChange, &AppSettings::allowsCommandsChanged},
        {"beautify", QVariant::fromValue(BeautifyStyle()), beautify, beautifyJson, onChange,
         &AppSettings::beautifyChanged},
    };
    static_assert(std::size(fields) == AppSettings::keyCount);
    return fields[size_t(key)];
}

} // namespace

AppSettings::AppSettings(QSettings &preferences, QObject *parent) : QObject(parent), m_preferences(preferences)
{
    for (int i = 0; i < keyCount; ++i) {
        const Field &f = field(Key(i));
        const QVariant stored = preferences.value(QLatin1String(f.key));
        QVariant read = f.read(stored);
        if (!read.isValid()) {
            if (stored.isValid())
                qCWarning(lcSettings) << "stored" << f.key << "is unusable:" << stored << "- using"
                                      << f.stored(f.fallback).toString();
            read = f.fallback;
        }
        m_values[size_t(i)] = read;
    }
}

void AppSettings::assign(Key key, const QVariant &value)
{
    const Field &f = field(key);
    const QVariant previous = std::exchange(m_values[size_t(key)], value);
    emit(this->*f.changed)();
    if (f.rule == WriteRule::onChange && previous == value)
        return;
    const QString name = QLatin1String(f.key);
    const QVariant storedBefore = m_preferences.value(name);
    m_preferences.setValue(name, f.stored(value));
    m_preferences.sync();
    // QSettings keeps its first error for good: the file itself tells whether this value landed.
    if (m_preferences.status() != QSettings::NoError) {
        const std::optional<QVariantMap> onDisk = Settings::readFile(m_preferences.fileName());
        if (!onDisk || onDisk->value(name) != f.stored(value)) {
            qCWarning(lcSettings) << "could not write" << f.key << "to" << m_preferences.fileName();
            // The cache and the control go back to what the file holds.
            if (storedBefore.isValid())
                m_preferences.setValue(name, storedBefore);
            else
                m_preferences.remove(name);
            m_values[size_t(key)] = previous;
            emit(this->*f.changed)();
            emit writeFailed(m_preferences.fileName(),
                             SettingsFile::instance().writeFailureReason(m_preferences.fileName()));
            return;
        }
    }
    emit written(key);
}
