/*
 * Decides whether an update may be used, in steps that each refuse on doubt. verifiedRelease()
 * checks the signature over the raw feed bytes before parsing them, then turns the fields into a
 * Release. isNewer() compares that with the running version, and archiveMatches() holds the
 * fetched bytes against the size, digest and signature the Release carries. Both signature checks
 * go through verify() with the key the caller passes.
 */
#include "Updates/UpdateFeed.h"

#include "Localization/Localization.h"

#include <nlohmann/json.hpp>
#include <QCryptographicHash>
#include <QStringList>
#include <sodium.h>

namespace UpdateFeed {

namespace {

using json = nlohmann::json;

// The static runs the initialisation once, even with several threads. sodium_init() returns 1 when
// the library was already set up, so only a negative result is a failure.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QString> string(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> count(const json &object, const char *key)
{
    // A value written as 1.0 is a float and is refused. An unsigned number beyond the 64-bit
    // signed range turns negative in the conversion and is refused as well.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer() || it->get<int64_t>() < 0)
        return std::nullopt;
    return it->get<int64_t>();
}

// Dotted non-negative numbers; nothing for anything else.
std::optional<QList<qint64>> versionParts(const QString &version)
{
    QList<qint64> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        // toLongLong() would accept "+1", so the first character must be a digit. Empty parts, as
        // in "1..2", and numbers too large for 64 bits refuse the whole version.
        if (!ok || n < 0 || part.isEmpty() || !part.front().isDigit())
            return std::nullopt;
        parts << n;
    }
    return parts;
}

} // namespace

std::optional<QByteArray> publicKey(const QString &base64)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error to zero bytes, so the length has to be checked too.
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return decoded.decoded;
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &key)
{
    // libsodium reads fixed lengths through bare pointers, 64 bytes of signature and 32 of key;
    // shorter arrays would be read past their end.
    if (!sodiumReady() || signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       size_t(message.size()), reinterpret_cast<const unsigned char *>(key.constData()))
           == 0;
}

std::optional<Release> verifiedRelease(const QByteArray &feed, const QByteArray &feedSignature, const QByteArray &key,
                                       QString &error)
{
    if (!verify(feed, feedSignature, key)) {
        error = L("更新源的签名与公钥不符");
        return std::nullopt;
    }
    // Parsing without exceptions gives a discarded value for bad JSON, which the object test below
    // catches. That test must come before the field lookups, which need an object.
    const json document = json::parse(feed.constBegin(), feed.constEnd(), nullptr, false);
    if (!document.is_object()) {
        error = L("更新源不是 JSON 对象");
        return std::nullopt;
    }
    Release r;
    const auto version = string(document, "version");
    const auto build = count(document, "build");
    const auto url = string(document, "url");
    const auto size = count(document, "size");
    const auto sha256 = string(document, "sha256");
    const auto signature = string(document, "signature");
    if (!version || !versionParts(*version) || !build || !url || !size || !sha256 || !signature) {
        error = L("更新源缺少某一项，或某一项的类型不对");
        return std::nullopt;
    }
    r.version = *version;
    r.build = *build;
    r.url = QUrl(*url, QUrl::StrictMode);
    r.size = *size;
    // fromHex() reports no errors, so the length check below has to catch a digest of the wrong
    // size.
    r.sha256 = QByteArray::fromHex(sha256->toLatin1());
    const auto decoded = QByteArray::fromBase64Encoding(signature->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A signature that fails to decode becomes empty and is then refused by its length.
    r.signature = decoded ? decoded.decoded : QByteArray();
    // The notes are the one optional field; missing or mistyped ones become empty text.
    r.notes = string(document, "notes").value_or(QString());
    if (!r.url.isValid() || r.url.isRelative() || r.sha256.size() != 32 || r.signature.size() != crypto_sign_BYTES
        || r.size <= 0 || r.size > maximumArchiveSize) {
        error = L("更新源给出的安装包无法安全下载");
        return std::nullopt;
    }
    return r;
}

bool isNewer(const Release &release, const QString &version, qint64 build)
{
    const auto theirs = versionParts(release.version);
    const auto ours = versionParts(version);
    if (!theirs || !ours)
        return false;
    for (qsizetype i = 0; i < std::max(theirs->size(), ours->size()); ++i) {
        // A missing part counts as 0: 1.2 equals 1.2.0, leaving the build number to decide. Parts
        // compare as numbers, so 1.10.0 is newer than 1.9.3.
        const qint64 a = theirs->value(i), b = ours->value(i);
        if (a != b)
            return a > b;
    }
    return release.build > build;
}

bool archiveMatches(const Release &release, const QByteArray &archive, const QByteArray &key, QString &error)
{
    // The cheapest test comes first, and the first one to fail sets the reason. On success the
    // caller's error text is left untouched.
    if (archive.size() != release.size)
        error = L("安装包的大小与更新源不符");
    else if (QCryptographicHash::hash(archive, QCryptographicHash::Sha256) != release.sha256)
        error = L("安装包的 SHA-256 与更新源不符");
    else if (!verify(archive, release.signature, key))
        error = L("安装包的签名与公钥不符");
    else
        return true;
    return false;
}

} // namespace UpdateFeed
