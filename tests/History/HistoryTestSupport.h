/*
 * Gives the history tests a real store on a temporary folder, with time and text recognition under
 * the test's control. A test can first lay down an index and images as plain files, then call
 * open, which hands the store an environment bound to the fixture's own members. Moving now moves
 * the store's clock, and recognition requests wait in the fake until the test answers them. After
 * a change, settle comes before the helpers that read the folder back.
 */
#pragma once

#include "History/HistoryStore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace historytest {

using namespace std::chrono;
using TimePoint = system_clock::time_point;

// 2024-03-01 12:00:00 UTC.
inline TimePoint fixedNow() { return TimePoint(seconds(1709294400)); }

inline QImage solidImage(int w, int h, QColor color = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// PNG bytes with the given density, or without any density chunk.
inline QByteArray pngBytes(const QImage &image, std::optional<double> dotsPerInch)
{
    // A copy, so the caller's image keeps its own density. PNG stores pixels per metre: 144 dpi
    // becomes 144 / 0.0254, rounded to 5669.
    QImage tagged = image;
    tagged.setDotsPerMeterX(int(std::lround(dotsPerInch.value_or(72) / 0.0254)));
    tagged.setDotsPerMeterY(int(std::lround(dotsPerInch.value_or(72) / 0.0254)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(tagged);
    if (dotsPerInch)
        return bytes;
    // The first eight bytes are the PNG signature; the chunks follow it.
    QByteArray stripped = bytes.left(8);
    // Each chunk is a four-byte length, a four-byte type, the data and a four-byte checksum, so 12
    // bytes besides the data. The checksum covers its own chunk alone, so leaving one chunk out
    // keeps the others valid.
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        // The length is big-endian. Without the uchar casts a byte above 127 could be
        // sign-extended and spoil the sum.
        const quint32 length = quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16
                               | quint32(uchar(bytes[at + 2])) << 8 | uchar(bytes[at + 3]);
        const qsizetype size = 12 + qsizetype(length);
        if (bytes.mid(at + 4, 4) != "pHYs")
            stripped += bytes.mid(at, size);
        at += size;
    }
    return stripped;
}

// A failed assertion here leaves this helper only; the calling test goes on.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as empty, just as an empty file does.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits with set-user, set-group and sticky bits, or -1 when the file cannot be
// examined.
inline int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Hidden files are listed too, so leftovers beginning with a dot show up in a comparison; the lock
// file alone is left out.
inline QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".lock"));
    names.sort();
    return names;
}

inline HistoryEntry makeEntry(const QUuid &id, TimePoint date, bool starred = false)
{
    HistoryEntry e;
    e.id = id;
    e.date = HistoryEntry::referenceSeconds(date);
    // 4 × 3 matches the picture that writeImage stores.
    e.pixelWidth = 4;
    e.pixelHeight = 3;
    e.starred = starred;
    return e;
}

// A recogniser whose answers the test gives one at a time.
struct FakeRecognizer {
    // In the order asked. Answered requests stay in the list, so an index keeps its meaning.
    QList<std::shared_ptr<QPromise<QString>>> requests;
    int running = 0;
    int mostAtOnce = 0;

    HistoryStore::Recognizer function()
    {
        // Holds a pointer to this object, which must outlive the store that calls it.
        return [this](const QImage &) {
            auto promise = std::make_shared<QPromise<QString>>();
            promise->start();
            requests << promise;
            mostAtOnce = std::max(mostAtOnce, ++running);
            return promise->future();
        };
    }
    void answer(int i, const QString &text)
    {
        // Lowered before finish, because finishing can run a continuation that asks for the next
        // reading at once; that one must not count as overlapping.
        --running;
        requests[i]->addResult(text);
        requests[i]->finish();
    }
    void fail(int i)
    {
        --running;
        // The future rethrows this when its result is taken.
        requests[i]->setException(std::make_exception_ptr(std::runtime_error("no engine")));
        requests[i]->finish();
    }
};

// A history folder and drag folder in a temporary directory, a settable clock and a fake recogniser.
class HistoryFixture : public ::testing::Test {
protected:
    // Declared before the folders, whose initialisers use it; members are initialised in this
    // order.
    QTemporaryDir root;
    QString folder = root.filePath("data/Mirvelta/History");
    QString dragFolder = root.filePath("runtime/Mirvelta Drag");
    TimePoint now = fixedNow();
    FakeRecognizer recognizer;

    HistoryStore::Environment environment()
    {
        // The clock reads now at each call, so a test can move time under an open store.
        return {folder, dragFolder, [this] { return now; }, recognizer.function(), {}, {}};
    }
    std::unique_ptr<HistoryStore> open(int days = 7) { return std::make_unique<HistoryStore>(days, environment()); }
    QString path(const QString &name) const { return folder + u'/' + name; }
    QString imageName(const QUuid &id) const { return HistoryId::canonical(id) + ".png"; }
    QString thumbName(const QUuid &id) const { return HistoryId::canonical(id) + "-thumb.png"; }

    // A folder as a former run could have left it.
    void makeFolder() { ASSERT_TRUE(QDir().mkpath(folder)); }
    void writeIndex(const QList<HistoryEntry> &entries)
    {
        writeFile(path("index.json"), HistoryIndex::encode(entries));
    }
    void writeImage(const QUuid &id, std::optional<double> dpi = 144)
    {
        writeFile(path(imageName(id)), pngBytes(solidImage(4, 3), dpi));
    }
    void writeThumb(const QUuid &id) { writeFile(path(thumbName(id)), pngBytes(solidImage(4, 3), 72)); }

    // An index that cannot be decoded gives an empty list, like one without entries.
    QList<HistoryEntry> indexOnDisk() const
    {
        const auto reading = HistoryIndex::decode(readFile(path("index.json")));
        return reading ? reading->entries : QList<HistoryEntry>();
    }
    // Lets queued saves reach the writer, then waits for it.
    static void settle(HistoryStore &store)
    {
        QCoreApplication::processEvents();
        store.flush();
    }
};

} // namespace historytest
