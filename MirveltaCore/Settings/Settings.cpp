/*
 * Keeps the settings in a JSON file through a custom QSettings format, and holds back writes over
 * content that could not be read. open() has check() look at the file once, then QSettings loads
 * and saves it through readJson() and writeJson(). Invalid JSON is renamed aside; when that fails,
 * or the file cannot be read, a read-only flag makes writeJson() refuse. That flag and the other
 * findings sit in one mutex-guarded state shared across the process. The functions at the end turn
 * stored values into typed ones with differing strictness.
 */
#include "Settings/Settings.h"

#include "Commands/CommandJson.h"
#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// Containers are converted recursively. Signed and unsigned numbers stay apart, so a value above
// the signed 64-bit maximum survives; null ends up as an invalid QVariant.
QVariant fromJson(const json &j)
{
    switch (j.type()) {
    case json::value_t::boolean: return QVariant(j.get<bool>());
    case json::value_t::number_integer: return QVariant(qint64(j.get<int64_t>()));
    case json::value_t::number_unsigned: return QVariant(quint64(j.get<uint64_t>()));
    case json::value_t::number_float: return QVariant(j.get<double>());
    case json::value_t::string: return QVariant(QString::fromStdString(j.get<std::string>()));
    case json::value_t::array: {
        QVariantList list;
        for (const auto &e : j)
            list.append(fromJson(e));
        return list;
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    default: return QVariant();
    }
}

json toJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short: return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no infinity or NaN, so these are stored as null and read back as an invalid
        // value.
        return std::isfinite(d) ? json(d) : json(nullptr);
    }
    case QMetaType::QString: return v.toString().toStdString();
    case QMetaType::QByteArray: return v.toByteArray().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        json a = json::array();
        for (const QVariant &e : v.toList())
            a.push_back(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        json o = json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            o[it.key().toStdString()] = toJson(it.value());
        return o;
    }
    // Other types that convert to text come back as a QString after a reload; the rest become
    // null.
    default:
        if (v.canConvert<QString>())
            return v.toString().toStdString();
        return nullptr;
    }
}

std::optional<json> parseObject(const QByteArray &bytes)
{
    std::optional<json> root = CommandJson::parse(bytes);
    if (root && !root->is_object())
        return std::nullopt;
    return root;
}

struct FileState {
    std::mutex mutex;
    QString movedAside;
    bool readOnly = false;
    int readOnlyError = 0;
    bool checked = false;
};
FileState &state()
{
    static FileState s;
    return s;
}

// Only top-level names become keys: a nested object is stored whole as one QVariantMap value, not
// split into group/key names.
void insertAll(const json &root, QSettings::SettingsMap &map)
{
    for (auto it = root.begin(); it != root.end(); ++it)
        map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    const std::optional<json> root = parseObject(bytes);
    if (!root) {
        // Edited into something unreadable while we run: keep it aside rather than have the next
        // write replace it with only the keys this process holds.
        auto *file = qobject_cast<QFile *>(&device);
        // Moving needs the file's name, hence the cast. Success returns true with no keys added,
        // so the settings go on from the defaults; failure turns read-only on, so the file left in
        // place is not overwritten.
        if (!file || SettingsFile::instance().moveAside(file->fileName()).isEmpty()) {
            if (file)
                SettingsFile::instance().setReadOnly(file->fileName(), 0);
            return false;
        }
        return true;
    }
    insertAll(*root, map);
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Refusing here covers every QSettings object of this format, since they all save through this
    // function.
    if (SettingsFile::instance().isReadOnly())
        return false;
    json root = json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        root[it.key().toStdString()] = toJson(it.value());
    // Files of ours are private whatever the umask; a file system without modes still gets the settings.
    if (auto *file = qobject_cast<QFileDevice *>(&device);
        file && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qCWarning(lcSettings) << "could not make the settings file private:" << file->errorString();
    const std::string text = root.dump(2) + "\n";
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The next free name beside `path` for a file that could not be read: never an earlier one.
FileToolkit::Status renameAside(const QString &path, QString &aside)
{
    const QFileInfo info(path);
    const QString stem =
        info.dir().filePath(info.completeBaseName() + QStringLiteral(".unreadable-")
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The starting EEXIST only lets the loop begin. A taken name moves on to the next, with -2,
    // then -3, up to -999; any other error ends the search at once.
    FileToolkit::Status moved = FileToolkit::Status::failure(EEXIST);
    for (int n = 1; n < 1000 && !moved && moved.error() == EEXIST; ++n) {
        aside = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".json");
        moved = FileToolkit::renameNoReplace(path, aside);
    }
    return moved;
}

} // namespace

// The object belongs to the thread that makes the first call, and fileMovedAside is emitted there.
// It is not deleted at exit.
SettingsFile &SettingsFile::instance()
{
    static auto *file = new SettingsFile;
    return *file;
}

QString SettingsFile::movedAside() const
{
    std::lock_guard lock(state().mutex);
    return state().movedAside;
}

bool SettingsFile::isReadOnly() const
{
    std::lock_guard lock(state().mutex);
    return state().readOnly;
}

// The first cause is kept and logged; later calls return early. Logging waits until the lock is
// released.
void SettingsFile::setReadOnly(const QString &path, int error)
{
    {
        std::lock_guard lock(state().mutex);
        if (state().readOnly)
            return;
        state().readOnly = true;
        state().readOnlyError = error;
    }
    qCWarning(lcSettings).noquote()
        << QStringLiteral("settings file %1 cannot be used (%2): settings are not saved in this launch")
               .arg(path, error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("not valid JSON"));
}

// Looks for the cause in order: the read-only flag, the file's own access, its directory's, then a
// general I/O error. A missing file is no obstacle by itself, since the directory decides whether
// it can be created.
QString SettingsFile::writeFailureReason(const QString &path) const
{
    {
        std::lock_guard lock(state().mutex);
        if (state().readOnly)
            return state().readOnlyError ? systemErrorText(state().readOnlyError) : L("内容不是有效的 JSON");
    }
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT)
        return systemErrorText(errno);
    if (::access(QFile::encodeName(QFileInfo(path).path()).constData(), W_OK | X_OK) != 0)
        return systemErrorText(errno);
    return systemErrorText(EIO);
}

// Returns an empty string when the rename failed; readJson() and check() then turn read-only on.
QString SettingsFile::moveAside(const QString &path)
{
    QString aside;
    if (const FileToolkit::Status moved = renameAside(path, aside); !moved) {
        qCWarning(lcSettings).noquote() << "could not move the unreadable settings file" << path << "aside:" << moved;
        return {};
    }
    qCWarning(lcSettings).noquote() << "settings file" << path << "was not valid JSON; moved to" << aside;
    {
        std::lock_guard lock(state().mutex);
        state().movedAside = aside;
    }
    // Queued, because this can run in the middle of a QSettings read: the signal goes out later,
    // from the event loop of this object's thread.
    QMetaObject::invokeMethod(
        this, [this, aside] { emit fileMovedAside(aside); }, Qt::QueuedConnection);
    return aside;
}

void SettingsFile::reset()
{
    std::lock_guard lock(state().mutex);
    state().movedAside.clear();
    state().readOnly = false;
    state().readOnlyError = 0;
    state().checked = false;
}

void SettingsFile::check(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer. A directory opens,
    // but read() then fails and turns read-only on.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            setReadOnly(path, errno);
        return;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, since close() may change errno.
            const int error = errno;
            ::close(fd);
            setReadOnly(path, error);
            return;
        }
        break;
    }
    ::close(fd);
    // The order matters: a blank file is accepted, valid JSON stays in place, and only a failed
    // move leads to read-only.
    if (!bytes.trimmed().isEmpty() && !parseObject(bytes) && moveAside(path).isEmpty())
        setReadOnly(path, 0);
}

namespace Settings {

// Registered once, since each registerFormat() call would use up another custom format slot.
QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Mirvelta/Mirvelta.json");
}

std::unique_ptr<QSettings> open()
{
    QDir().mkpath(QFileInfo(filePath()).path());
    {
        // checked is set before the lock is released, so only one caller runs the check. The lock
        // has to go first because check() can reach setReadOnly() or moveAside(), which take the
        // same non-recursive mutex and would deadlock.
        std::unique_lock lock(state().mutex);
        if (!state().checked) {
            state().checked = true;
            lock.unlock();
            SettingsFile::instance().check(filePath());
        }
    }
    return std::make_unique<QSettings>(filePath(), jsonFormat());
}

// Has no side effects on the file: invalid JSON gives nothing here, without the move or the
// read-only flag that readJson() brings about.
std::optional<QVariantMap> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::nullopt : std::optional<QVariantMap>(QVariantMap());
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return QVariantMap();
    const std::optional<json> root = parseObject(bytes);
    if (!root)
        return std::nullopt;
    QSettings::SettingsMap map;
    insertAll(*root, map);
    return map;
}

// Comparing as double lets 1, 1.0 and an unsigned 1 share one path; 2 or 0.5 give nothing.
std::optional<bool> strictBool(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == 0)
            return false;
        if (d == 1)
            return true;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Text is trimmed and its case ignored. "Yes" and "2" are true; "on" and "1.5" are false, being
// neither a listed word nor a whole number.
bool looseBool(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::Double: return v.toDouble() != 0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"yes" || s == u"true" || s == u"y" || s == u"t")
            return true;
        bool ok = false;
        const long long n = s.toLongLong(&ok);
        return ok && n != 0;
    }
    default: return false;
    }
}

// 2.9 gives 2 and -2.9 gives -2. Numbers that do not fit a signed 64-bit integer give nothing
// instead of wrapping.
std::optional<qint64> integer(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
    case QMetaType::Int: return v.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 u = v.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound lies just under 2^63, about 9.22e18, because casting a double beyond the range
        // is undefined behaviour.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    default: return std::nullopt;
    }
}

// Nothing is converted: a stored number 5 gives nothing, which keeps it apart from the text "5".
std::optional<QString> text(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

} // namespace Settings
