/*
 * Produces the signed material that the update tests hand to the code under test. The constructor
 * readies libsodium and fills both key arrays, which key() and sign() then use. feed() signs the
 * archive inside the document, but the caller must sign the finished feed itself.
 */
#pragma once

// A publisher made at test time: a fresh Ed25519 keypair that signs feeds and archives.
#include <nlohmann/json.hpp>
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <sodium.h>

struct Publisher {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    Publisher()
    {
        // A repeated call returns 1, not a negative value, so several publishers can exist in one
        // process.
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(publicKey, secretKey);
    }
    QByteArray key() const { return QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey); }
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
                             secretKey);
        return signature;
    }
    // The feed document for an archive at `url`.
    QByteArray feed(const QByteArray &archive, const QString &url, const char *version = "9.0.0", int build = 1) const
    {
        // Signatures are raw bytes, which JSON text can't hold, hence the base64.
        return QByteArray::fromStdString(nlohmann::json{
            {"version", version},
            {"build", build},
            {"url", url.toStdString()},
            {"size", archive.size()},
            {"sha256", QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toStdString()},
            {"signature", sign(archive).toBase64().toStdString()},
            {"notes", "fixes"}}.dump());
    }
};
