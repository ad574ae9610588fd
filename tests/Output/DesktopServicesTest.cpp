/*
 * Checks two desktop hooks: reading an integer out of a binary XSETTINGS property, and showing a
 * saved file to the user. SettingsBlob assembles properties record by record, in either byte
 * order, and its bytes go straight to the lookup under test. For showing a file, a fake service
 * takes the file manager's name on the session bus and records what it is asked, while a replaced
 * folder opener records the fallback. The fake has to leave the bus before the fallback can be
 * tried.
 */
#include "EventSound.h"
#include "FileManager.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

// --- the desktop's switch for event sounds ---

namespace {

// An _XSETTINGS_SETTINGS property as a settings daemon writes it.
class SettingsBlob {
public:
    explicit SettingsBlob(bool bigEndian) : m_big(bigEndian) {}
    SettingsBlob &integer(const QByteArray &name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        ++m_count;
        return *this;
    }
    // The length written is that of the text alone, and the padding after it is not counted:
    // "Adwaita" gives 7, seven bytes and one zero. A reader has to round up to reach the next
    // record.
    SettingsBlob &string(const QByteArray &name, const QByteArray &value)
    {
        header(1, name);
        card32(quint32(value.size()));
        m_body += value;
        pad();
        ++m_count;
        return *this;
    }
    SettingsBlob &colour(const QByteArray &name)
    {
        header(2, name);
        // Four 16-bit channels. All eight bytes are alike, so the byte order makes no difference
        // here.
        m_body += QByteArray(8, '\x7f');
        ++m_count;
        return *this;
    }
    // The record count is known only once all records are in, so the 12-byte header is made here
    // and put in front of the body.
    QByteArray bytes() const
    {
        QByteArray out(1, m_big ? '\1' : '\0');
        out += QByteArray(3, '\0');
        // A second blob serves only as a number writer, so the header gets the same byte order as
        // the records.
        SettingsBlob head(m_big);
        head.card32(7); // serial
        head.card32(quint32(m_count));
        return out + head.m_body + m_body;
    }

private:
    void card16(quint16 v)
    {
        uchar b[2];
        m_big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        m_body.append(reinterpret_cast<char *>(b), 2);
    }
    void card32(quint32 v)
    {
        uchar b[4];
        m_big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        m_body.append(reinterpret_cast<char *>(b), 4);
    }
    void pad()
    {
        // Counts from the start of the body, which works because each record starts on a multiple
        // of four: 4 bytes and the 13 of "Net/ThemeName" make 17, filled up to 20.
        while (m_body.size() % 4)
            m_body += '\0';
    }
    void header(uchar type, const QByteArray &name)
    {
        m_body += char(type);
        m_body += '\0';
        card16(quint16(name.size()));
        m_body += name;
        pad();
        card32(3); // serial of the last change
    }
    bool m_big;
    int m_count = 0;
    QByteArray m_body;
};

} // namespace

TEST(EventSounds, TheDesktopSwitchIsReadFromXsettingsInEitherByteOrder)
{
    for (bool big : {false, true}) {
        // The wanted integer comes last, behind a text and a colour, so the lookup must step over
        // both kinds. It also means that every shorter cut below loses at least one byte of the
        // value.
        const QByteArray off = SettingsBlob(big)
                                   .string("Net/ThemeName", "Adwaita")
                                   .colour("Gtk/Colour")
                                   .integer("Net/EnableEventSounds", 0)
                                   .bytes();
        // Zero is a value found, distinct from the empty result for a missing name.
        EXPECT_EQ(EventSound::xsettingsInteger(off, "Net/EnableEventSounds"), 0) << big;
        const QByteArray on = SettingsBlob(big).integer("Net/EnableEventSounds", 1).bytes();
        EXPECT_EQ(EventSound::xsettingsInteger(on, "Net/EnableEventSounds"), 1) << big;
        EXPECT_EQ(EventSound::xsettingsInteger(on, "Net/Other"), std::nullopt);
        // A name that holds text is no whole number.
        const QByteArray text = SettingsBlob(big).string("Net/EnableEventSounds", "yes").bytes();
        EXPECT_EQ(EventSound::xsettingsInteger(text, "Net/EnableEventSounds"), std::nullopt);
        // Damaged: cut short anywhere, never read past the end.
        for (qsizetype cut = 0; cut < off.size(); ++cut)
            EXPECT_EQ(EventSound::xsettingsInteger(off.left(cut), "Net/EnableEventSounds"), std::nullopt) << cut;
    }
}

// --- showing a file ---

namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }

public:
    // Gathers the addresses of all calls, so a repeated request would show as an extra entry.
    QStringList shown;
};

} // namespace

TEST(Reveal, AskTheFileManagerToShowTheFileElseOpenItsFolder)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir dir;
    // The space and the Chinese characters make the percent-encoding of the address matter.
    const QString file = dir.filePath("截图 1.png");
    QList<QUrl> opened;
    FileManager::setFolderOpener([&](const QUrl &folder) { opened << folder; });

    {
        FakeFileManager fake;
        // A connection of its own gives the fake its own place on the bus, separate from the
        // shared session connection.
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager");
        // The object goes up before the name, so whoever sees the name finds the object behind it.
        ASSERT_TRUE(peer.registerObject("/org/freedesktop/FileManager1", &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer.registerService("org.freedesktop.FileManager1"));
        FileManager::reveal(file);
        // The slot runs on this thread, so the event loop must turn for the call to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.shown.isEmpty(); }, 5000));
        EXPECT_EQ(fake.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        EXPECT_TRUE(opened.isEmpty());
        peer.unregisterService("org.freedesktop.FileManager1");
        peer.unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus("fake-file-manager");
    }

    // Without a file manager on the bus: the folder opens, never the file.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return !QDBusConnection::sessionBus()
                        .interface()
                        ->isServiceRegistered("org.freedesktop.FileManager1")
                        .value();
        },
        5000));
    FileManager::reveal(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // The opener holds a reference to the local list and must not outlive it.
    FileManager::setFolderOpener({});
}

#include "DesktopServicesTest.moc"
