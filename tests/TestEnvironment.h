#pragma once
// Environment variables and private XDG folders for one test: whatever is changed is put back.
#include <array>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <unistd.h>
#include <utility>
#include <vector>

// Sets one environment variable, or removes it when the value is null, until the end of the scope;
// then restores the old value, or removes the variable again when it was not set.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : m_name(name), m_saved(current(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ScopedEnv(const char *name, const QByteArray &value) : ScopedEnv(name, value.constData()) {}
    ScopedEnv(const char *name, const QString &value) : ScopedEnv(name, QFile::encodeName(value)) {}
    ~ScopedEnv()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    static std::optional<QByteArray> current(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// A temporary root with a home and the XDG folders below it (config, data, cache, state, and a
// private runtime folder), so nothing a test writes reaches the user's or another test's settings,
// history or socket.
// `environment()` points a child process there; with `thisProcess` this process follows the XDG
// folders too, for the life of the object (its HOME stays: a test that needs one sets it).
class PrivateXdg {
public:
    enum Scope { childrenOnly, thisProcess };

    explicit PrivateXdg(Scope scope = childrenOnly)
    {
        QDir().mkpath(home());
        for (const auto &[variable, folder] : folders) {
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
            if (scope == thisProcess)
                m_env.push_back(std::make_unique<ScopedEnv>(variable, filePath(QString::fromLatin1(folder))));
        }
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_root.path(); }
    QString filePath(const QString &relative) const { return m_root.filePath(relative); }
    QString home() const { return filePath(QStringLiteral("home")); }
    QString config() const { return filePath(QStringLiteral("config")); }
    QString data() const { return filePath(QStringLiteral("data")); }
    QString runtime() const { return filePath(QStringLiteral("runtime")); }

    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const
    {
        base.insert(QStringLiteral("HOME"), home());
        for (const auto &[variable, folder] : folders)
            base.insert(QString::fromLatin1(variable), filePath(QString::fromLatin1(folder)));
        return base;
    }

private:
    static constexpr std::array<std::pair<const char *, const char *>, 5> folders{{
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    }};
    QTemporaryDir m_root;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

// A file no write reaches until the end of the scope. As root the mode bits stop nothing, so the
// file is made immutable instead.
class UnwritableFile {
public:
    explicit UnwritableFile(QString path) : m_path(std::move(path))
    {
        m_made = ::geteuid() == 0 ? QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0
                                  : QFile::setPermissions(m_path, QFile::ReadOwner);
    }
    ~UnwritableFile()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;
    bool made() const { return m_made; }

private:
    QString m_path;
    bool m_made = false;
};
