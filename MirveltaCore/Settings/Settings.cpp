#include "Settings/Settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>

namespace {

using json = nlohmann::json;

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
    default:
        if (v.canConvert<QString>())
            return v.toString().toStdString();
        return nullptr;
    }
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    json root = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return false;
    for (auto it = root.begin(); it != root.end(); ++it)
        map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    json root = json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        root[it.key().toStdString()] = toJson(it.value());
    const std::string text = root.dump(2) + "\n";
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

} // namespace

namespace Settings {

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
    return std::make_unique<QSettings>(filePath(), jsonFormat());
}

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
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    default: return std::nullopt;
    }
}

std::optional<QString> text(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

} // namespace Settings
