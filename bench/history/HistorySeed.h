#pragma once
// A large history on disk for the benchmarks.
#include "History/HistoryStore.h"

#include <chrono>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

// How the seeded history looks. The defaults make the smallest files; the browser bench asks for
// real thumbnail sizes, real full-size images for the newest few (the ones a browser opens on), a
// spread over many days and several apps.
struct SeedShape {
    QSize thumbnail = QSize(4, 3);
    int fullSizeImages = 0; // the newest this many get a 2880 × 1800 image
    int apps = 1;
    int secondsApart = 30;
    // Marks the texts as whole, so no recognition runs over the backlog while a bench measures.
    bool textComplete = false;
};

inline void seed(const QString &historyFolder, int count, const SeedShape &shape = {})
{
    QDir().mkpath(historyFolder);
    QImage tiny(4, 3, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::darkCyan);
    const QByteArray png = HistoryStore::png(tiny, 2);
    QByteArray fullPng;
    if (shape.fullSizeImages > 0) {
        QImage full(2880, 1800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&full);
        QLinearGradient shade(0, 0, 2880, 1800);
        shade.setColorAt(0, Qt::darkCyan);
        shade.setColorAt(1, Qt::darkMagenta);
        painter.fillRect(full.rect(), shade);
        painter.end();
        fullPng = HistoryStore::png(full, 2);
    }
    QImage small(shape.thumbnail, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::darkCyan);
    const QByteArray thumbnailPng = HistoryStore::png(small, 1);
    QList<HistoryEntry> entries;
    const auto now = std::chrono::system_clock::now();
    // Plain writes: a bench's history needs no crash safety, and syncing 100,000 files takes minutes.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not seed %s: %s", qPrintable(path), qPrintable(file.errorString()));
    };
    for (int i = 0; i < count; ++i) {
        HistoryEntry e;
        e.id = QUuid::createUuid();
        e.date = HistoryEntry::referenceSeconds(now - std::chrono::seconds(qint64(i) * shape.secondsApart));
        const int app = i % std::max(shape.apps, 1);
        e.appName = app == 0 ? QStringLiteral("终端") : QStringLiteral("应用 %1").arg(app);
        e.bundleID = app == 0 ? QStringLiteral("org.example.Terminal") : QStringLiteral("org.example.App%1").arg(app);
        e.region = QRectF(0, 0, 1440, 900);
        e.pixelWidth = 2880;
        e.pixelHeight = 1800;
        e.starred = true;
        e.text = QStringLiteral("第 %1 张截图里识别出的文字，用来搜索").arg(i);
        e.textComplete = shape.textComplete;
        put(historyFolder + u'/' + HistoryId::canonical(e.id) + ".png", i < shape.fullSizeImages ? fullPng : png);
        put(historyFolder + u'/' + HistoryId::canonical(e.id) + "-thumb.png", thumbnailPng);
        entries << e;
    }
    put(historyFolder + "/index.json", HistoryIndex::encode(entries));
}

// A history of `count` starred entries (so retention keeps them all) with an image and a thumbnail
// each and a line of recognised text; the thumbnails are `thumbnail` pixels large.
inline void seed(const QTemporaryDir &root, int count, QSize thumbnail = QSize(4, 3))
{
    seed(root.filePath("History"), count, SeedShape{thumbnail});
}
