/*
 * Checks the rules that decide whether an update may be trusted and taken, as direct calls without
 * a server or an install folder. A signed feed passes through verifiedRelease, and the release it
 * yields is what archiveMatches then holds the archive against. Version order and the decoding of
 * the public key are tested apart from that path. Keys are made afresh in the tests, and refusals
 * give their reason through the `error` argument.
 */
#include "Updates/UpdateFeed.h"

#include "Localization/Localization.h"

#include "UpdateSigning.h"

#include <gtest/gtest.h>

namespace {
const QByteArray archive = "an archive's bytes";
const QString url = "https://example.invalid/Mirvelta-9.0.0.tar.gz";
} // namespace

TEST(UpdateFeed, FeedAndArchiveMustCarryThePublishersSignatures)
{
    const Publisher publisher, stranger;
    const QByteArray feed = publisher.feed(archive, url);
    QByteArray flippedFeed = feed;
    // The signature used with this copy is that of the untouched feed, so one changed bit must be
    // enough to refuse it.
    flippedFeed[10] = char(flippedFeed[10] ^ 1);
    // The last row carries a valid signature over "[1]", so it must be refused for its shape: a
    // good signature does not make an array a release.
    const struct {
        const char *name;
        QByteArray feed, signature, key;
        bool accepted;
    } cases[] = {
        {"good", feed, publisher.sign(feed), publisher.key(), true},
        {"flipped byte in the feed", flippedFeed, publisher.sign(feed), publisher.key(), false},
        {"another key", feed, stranger.sign(feed), publisher.key(), false},
        {"missing key", feed, publisher.sign(feed), {}, false},
        {"missing signature", feed, {}, publisher.key(), false},
        {"signed, not JSON", "[1]", publisher.sign("[1]"), publisher.key(), false},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(UpdateFeed::verifiedRelease(c.feed, c.signature, c.key, error).has_value(), c.accepted)
            << c.name << ": " << error.toStdString();
    }
}

TEST(UpdateFeed, ArchiveIsCheckedForSizeHashAndSignature)
{
    const Publisher publisher, stranger;
    const QByteArray feed = publisher.feed(archive, url);
    QString error;
    const auto release = UpdateFeed::verifiedRelease(feed, publisher.sign(feed), publisher.key(), error);
    ASSERT_TRUE(release);
    EXPECT_TRUE(UpdateFeed::archiveMatches(*release, archive, publisher.key(), error));
    QByteArray flipped = archive;
    // One bit changes and the length stays, so the check gets past the size and stops at the hash.
    flipped[3] = char(flipped[3] ^ 0x20);
    EXPECT_FALSE(UpdateFeed::archiveMatches(*release, flipped, publisher.key(), error));
    EXPECT_EQ(error, L("安装包的 SHA-256 与更新源不符"));
    // An extra byte spoils both size and hash; the message expected next shows that the size is
    // compared first.
    EXPECT_FALSE(UpdateFeed::archiveMatches(*release, archive + "x", publisher.key(), error));
    EXPECT_EQ(error, L("安装包的大小与更新源不符"));
    // A feed whose hash matches but whose archive signature is another key's.
    UpdateFeed::Release forged = *release;
    forged.signature = stranger.sign(archive);
    EXPECT_FALSE(UpdateFeed::archiveMatches(forged, archive, publisher.key(), error));
    EXPECT_EQ(error, L("安装包的签名与公钥不符"));
}

TEST(UpdateFeed, OnlyNewerVersionsAreTaken)
{
    // The running version is 1.2.3 with build 7. Parts compare as numbers, so 1.10.0 is newer
    // because 10 is above 2, though as text it would sort lower. The build decides just between
    // equal versions: 8 wins, 7 does not, and 99 can't lift 1.2.2. Malformed versions such as "v2"
    // are never newer.
    const struct {
        QString version;
        qint64 build;
        bool newer;
    } cases[] = {
        {"1.2.4", 0, true}, {"1.10.0", 0, true},  {"1.2.3", 8, true}, {"1.2.3", 7, false}, {"1.2.2", 99, false},
        {"1.2", 99, false}, {"1.2.3.1", 0, true}, {"v2", 0, false},   {"2.-1", 0, false},
    };
    for (const auto &c : cases) {
        UpdateFeed::Release r;
        r.version = c.version;
        r.build = c.build;
        EXPECT_EQ(UpdateFeed::isNewer(r, "1.2.3", 7), c.newer) << c.version.toStdString() << " " << c.build;
    }
}

TEST(UpdateFeed, PublicKeyIsThirtyTwoBase64Bytes)
{
    const Publisher publisher;
    EXPECT_EQ(UpdateFeed::publicKey(publisher.key().toBase64()), publisher.key());
    EXPECT_FALSE(UpdateFeed::publicKey(""));
    // Valid base64, but it decodes to 31 bytes, so the length is checked as well as the encoding.
    EXPECT_FALSE(UpdateFeed::publicKey(publisher.key().left(31).toBase64()));
    EXPECT_FALSE(UpdateFeed::publicKey("not base64!"));
}
