#pragma once

#include <memory>
#include <optional>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

// What became of a settings file that could not be used. A file that is not valid JSON is moved
// aside (never over an earlier one) and the settings go on from the defaults; a file that cannot be
// read at all (permissions, I/O) makes the settings read-only for the rest of the launch, so a
// write never replaces content we could not see.
class SettingsFile : public QObject {
    Q_OBJECT
public:
    static SettingsFile &instance();
    // Where the last unreadable file went in this process; empty when none was moved.
    QString movedAside() const;
    bool isReadOnly() const;

    // Classifies the file at `path` before any QSettings reads it: invalid JSON is moved aside, an
    // unreadable file turns read-only on. Settings::open() runs it once per process.
    void check(const QString &path);

    // Why the file at `path` cannot be written, in the interface language.
    QString writeFailureReason(const QString &path) const;

    // Internal: called by the JSON format's reader and writer. `error` is an errno, or 0 for
    // content that is not JSON.
    QString moveAside(const QString &path);
    void setReadOnly(const QString &path, int error);
    // Forgets what this process saw, so a test can start again.
    void reset();

signals:
    void fileMovedAside(const QString &aside);

private:
    SettingsFile() = default;
};

// The app's settings: QSettings in a JSON file, $XDG_CONFIG_HOME/Mirvelta/Mirvelta.json, so that
// stored types (Boolean, number, text, list) survive and the readers' fallbacks can tell them apart.
namespace Settings {

QSettings::Format jsonFormat();
QString filePath();
std::unique_ptr<QSettings> open();
// What the file at `path` holds now, past the cache QSettings keeps; nothing when it cannot be read
// or holds no JSON object. An absent or empty file holds no keys.
std::optional<QVariantMap> readFile(const QString &path);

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
