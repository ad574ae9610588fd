#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QUrl>

// The signed update feed of a per-user install. The feed document is signed as a whole (a detached
// Ed25519 signature beside it) and names one archive with its size, SHA-256 and its own signature.
// Every check here fails closed: a missing key, a bad signature or an unreadable field refuses.
namespace UpdateFeed {

// Archives larger than this are refused before they are fetched.
inline constexpr qint64 maximumArchiveSize = 256LL * 1024 * 1024;

struct Release {
    QString version; // dotted numbers, "1.2.3"
    qint64 build = 0;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    QByteArray signature; // 64 bytes, over the archive
    QString notes;
};

// The 32-byte Ed25519 public key from its base64 text; nothing when it is missing or malformed.
std::optional<QByteArray> publicKey(const QString &base64);
// Whether `signature` (64 bytes) is the key's signature of `message`.
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &key);

// The release a feed names, after the feed's own signature is checked; nothing, with the reason,
// when the signature or any field is wrong.
std::optional<Release> verifiedRelease(const QByteArray &feed, const QByteArray &feedSignature, const QByteArray &key,
                                       QString &error);
// Whether the release is newer than the running version and build; equal or older is refused.
bool isNewer(const Release &release, const QString &version, qint64 build);
// Size, then SHA-256, then the archive's signature.
bool archiveMatches(const Release &release, const QByteArray &archive, const QByteArray &key, QString &error);

} // namespace UpdateFeed
