#pragma once
// A large history on disk for the benchmarks.
#include "History/HistoryStore.h"

#include <chrono>
#include <QDir>
#include <QTemporaryDir>

// A history of `count` starred entries (so retention keeps them all) with an image and a thumbnail
// each and a line of recognised text; the thumbnails are `thumbnail` pixels large.
inline void seed(const QTemporaryDir &root, int count, QSize thumbnail = QSize(4, 3))
{
    const QString folder = root.filePath("History");
    QDir().mkpath(folder);
    QImage tiny(4, 3, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::darkCyan);
    const QByteArray png = HistoryStore::png(tiny, 2);
    QImage small(thumbnail, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::darkCyan);
    const QByteArray thumbnailPng = HistoryStore::png(small, 1);
    QList<HistoryEntry> entries;
    const auto now = std::chrono::system_clock::now();
    const auto put = [](const QString &path, const QByteArray &bytes) {
        if (const FileToolkit::Status written = FileToolkit::writeAtomically(path, bytes); !written)
            qFatal("could not seed %s: %s", qPrintable(path), qPrintable(written.description()));
    };
    for (int i = 0; i < count; ++i) {
        HistoryEntry e;
        e.id = QUuid::createUuid();
        e.date = HistoryEntry::referenceSeconds(now - std::chrono::seconds(i * 30));
        e.appName = QStringLiteral("终端");
        e.bundleID = QStringLiteral("org.example.Terminal");
        e.region = QRectF(0, 0, 1440, 900);
        e.pixelWidth = 2880;
        e.pixelHeight = 1800;
        e.starred = true;
        e.text = QStringLiteral("第 %1 张截图里识别出的文字，用来搜索").arg(i);
        put(folder + u'/' + HistoryId::canonical(e.id) + ".png", png);
        put(folder + u'/' + HistoryId::canonical(e.id) + "-thumb.png", thumbnailPng);
        entries << e;
    }
    put(folder + "/index.json", HistoryIndex::encode(entries));
}
