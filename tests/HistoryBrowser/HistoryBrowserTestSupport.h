#pragma once

#include "../History/HistoryTestSupport.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "TestEnvironment.h"

#include <QSettings>

namespace browsertest {

using namespace historytest;

// What a test capture carries besides its place in time.
struct Shot {
    Shot(int minutesAgo, std::optional<QString> app = {}, std::optional<QString> bundle = {}, bool starred = false,
         std::optional<QString> text = {})
        : minutesAgo(minutesAgo)
        , app(std::move(app))
        , bundle(std::move(bundle))
        , starred(starred)
        , text(std::move(text))
    {}
    int minutesAgo;
    std::optional<QString> app;
    std::optional<QString> bundle;
    bool starred;
    std::optional<QString> text;
};

// A history folder of given captures, the store over it and a private settings file.
class BrowserFixture : public HistoryFixture {
protected:
    QSettings settings{root.filePath("settings.ini"), QSettings::IniFormat};
    std::unique_ptr<HistoryStore> store;
    QList<QUuid> ids; // in the order given

    // Captures are given oldest first or in any order; each gets a tiny image and thumbnail.
    void seed(const QList<Shot> &shots)
    {
        makeFolder();
        QList<HistoryEntry> entries;
        for (const Shot &shot : shots) {
            HistoryEntry e = makeEntry(QUuid::createUuid(), now - minutes(shot.minutesAgo), shot.starred);
            e.appName = shot.app;
            e.bundleID = shot.bundle;
            e.text = shot.text.value_or(QString());
            e.textComplete = true;
            ids << e.id;
            writeImage(e.id);
            writeThumb(e.id);
            entries << e;
        }
        HistoryIndex::sortNewestFirst(entries);
        writeIndex(entries);
        store = open(30);
    }
    // A fresh folder with these captures.
    void reseed(const QList<Shot> &shots)
    {
        store.reset();
        QDir(folder).removeRecursively();
        ids.clear();
        seed(shots);
    }
    // `n` captures a minute apart, the first given the oldest.
    void seedCount(int n)
    {
        QList<Shot> shots;
        for (int i = 0; i < n; ++i)
            shots << Shot{n - i};
        seed(shots);
    }
    std::unique_ptr<HistoryBrowserModel> model(HistoryBrowserModel::Environment environment = {})
    {
        if (!environment.today)
            environment.today = [this] {
                return QDateTime::fromSecsSinceEpoch(duration_cast<seconds>(now.time_since_epoch()).count())
                    .toLocalTime()
                    .date();
            };
        return std::make_unique<HistoryBrowserModel>(*store, settings, std::move(environment));
    }
    // Lets the store's change reach the model.
    static void settleModel() { QCoreApplication::processEvents(); }
    static QList<QUuid> idsOf(const QList<HistoryEntry> &entries)
    {
        QList<QUuid> list;
        for (const HistoryEntry &e : entries)
            list << e.id;
        return list;
    }
};

} // namespace browsertest
