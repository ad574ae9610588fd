#pragma once

#include <memory>
#include <optional>
#include <QSettings>
#include <QString>
#include <QVariant>

// The app's settings: QSettings in a JSON file, $XDG_CONFIG_HOME/Mirvelta/Mirvelta.json, so that
// stored types (Boolean, number, text, list) survive and the readers' fallbacks can tell them apart.
namespace Settings {

QSettings::Format jsonFormat();
QString filePath();
std::unique_ptr<QSettings> open();

// Readings with the fallback rules of the controller's settings.
// A value that is a Boolean, or the number 0 or 1; nothing otherwise (absent, text, other numbers).
std::optional<bool> strictBool(const QVariant &value);
// The loose Boolean reading: numbers other than 0, and texts such as "yes", "true" or "1" are true.
bool looseBool(const QVariant &value);
// A value that is a number (whole or not, truncated) or a Boolean; nothing for texts and the rest.
std::optional<qint64> integer(const QVariant &value);
// A value that is a text; nothing otherwise.
std::optional<QString> text(const QVariant &value);

} // namespace Settings
