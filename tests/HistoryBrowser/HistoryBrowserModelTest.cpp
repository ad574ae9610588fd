// The browser model: app choices, filters, what a refresh selects, day sections, the layout
// setting and the selected capture's full image.
#include "HistoryBrowserTestSupport.h"

#include <QSignalSpy>

using namespace browsertest;

namespace {

// Each test seeds the store before it makes a model, because the model takes its first entries,
// selection and layout from what it finds then. Later changes to the store reach the model through
// settleModel. Entries in shown run from oldest to newest, whereas the grid's sections run the
// other way.
class BrowserModel : public BrowserFixture {};

// The fields of an app choice that the tests compare, written out so the expected lists can be
// given as literals.
struct Choice {
    QString key;
    QString name;
    int count;
};

} // namespace

TEST_F(BrowserModel, AppChoicesCountEveryCaptureAndKeepTheSixMostUsed)
{
    // A null pointer stands for a capture without that name or bundle id, which is different from
    // an empty string.
    const auto app = [](int minutesAgo, const char *name, const char *bundle = nullptr) {
        return Shot{minutesAgo, name ? std::optional<QString>(name) : std::nullopt,
                    bundle ? std::optional<QString>(bundle) : std::nullopt};
    };
    struct Case {
        const char *name;
        QList<Shot> shots;
        QList<Choice> expected;
    };
    // Choices are ordered by count, then by latest use. In the last case A has two captures and B
    // to G one each; G, used eight minutes ago, is the seventh and drops out. A single app gives
    // no choices at all.
    const QList<Case> cases{
        {"one app", {app(1, "终端"), app(2, "终端")}, {}},
        {"no keys", {Shot{1}, Shot{2}}, {}},
        {"equal counts: the more recent first",
         {app(1, "B"), app(2, "A"), app(3, "A"), app(4, "B")},
         {{"B", "B", 2}, {"A", "A", 2}}},
        {"a bundle id without a name names the choice",
         {app(1, nullptr, "org.example.Draw"), app(2, "终端")},
         {{"org.example.Draw", "org.example.Draw", 1}, {"终端", "终端", 1}}},
        {"seven apps: among the fewest, the one used longest ago is left out",
         {app(1, "A"), app(2, "A"), app(3, "B"), app(4, "C"), app(5, "D"), app(6, "E"), app(7, "F"), app(8, "G")},
         {{"A", "A", 2}, {"B", "B", 1}, {"C", "C", 1}, {"D", "D", 1}, {"E", "E", 1}, {"F", "F", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the captures of the previous case, so the model must be made afterwards.
        reseed(c.shots);
        const auto m = model();
        QList<Choice> got;
        for (const auto &choice : m->appChoices())
            got << Choice{choice.key, choice.name, choice.count};
        ASSERT_EQ(got.size(), c.expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, c.expected[i].key);
            EXPECT_EQ(got[i].name, c.expected[i].name);
            EXPECT_EQ(got[i].count, c.expected[i].count);
        }
    }
}

TEST_F(BrowserModel, AFilterWithNothingLeftFallsBackToAll)
{
    seed({{1, "终端"}, {2, "画板"}, {3, "画板", std::nullopt, true}});
    const auto m = model();
    // Matches the first capture alone, so removing that one leaves the filter empty.
    m->setFilter(HistoryFilter::forApp("终端"));
    EXPECT_EQ(m->shown().size(), 1);
    store->remove(ids[0]);
    // The store was changed directly; the model has to take that in before it is checked.
    settleModel();
    EXPECT_EQ(m->filter(), HistoryFilter{});
    EXPECT_EQ(m->shown().size(), 2);

    m->setFilter({HistoryFilter::starred, {}});
    EXPECT_EQ(idsOf(m->shown()), QList<QUuid>{ids[2]});
    // Only this capture was starred. Without its star the filter matches nothing, and both
    // remaining captures are shown again.
    store->setStarred(false, ids[2]);
    settleModel();
    EXPECT_EQ(m->filter(), HistoryFilter{});
    EXPECT_EQ(m->shown().size(), 2);
}

TEST_F(BrowserModel, DeletingTheSelectionKeepsItsPlaceInTheLayoutsReadingOrder)
{
    struct Case {
        HistoryLayout layout;
        int deleted; // index in `shown`, oldest first
        int selected; // index of the new selection in the old `shown`
    };
    // The carousel reads from old to new, so the next newer capture takes over: deleting 2 selects
    // 3. The grid reads from new to old, so the next older one does: deleting 2 selects 1. At the
    // end of the reading order the neighbour before it is taken, which is 3 after 4 in the
    // carousel and 1 after 0 in the grid.
    const QList<Case> cases{
        {HistoryLayout::carousel, 2, 3}, {HistoryLayout::carousel, 4, 3}, {HistoryLayout::carousel, 0, 1},
        {HistoryLayout::grid, 2, 1},     {HistoryLayout::grid, 4, 3},     {HistoryLayout::grid, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << HistoryLayouts::rawValue(c.layout).toStdString() << " " << c.deleted);
        reseed({{5}, {4}, {3}, {2}, {1}});
        const auto m = model();
        m->setLayout(c.layout);
        // A copy of the old order, which the expected index refers to after the deletion.
        const QList<HistoryEntry> before = m->shown();
        m->setSelectedID(before[c.deleted].id);
        m->setPreviewing(true);
        m->deleteSelected();
        // The preview ends at once, before the model has caught up with the store.
        EXPECT_FALSE(m->previewing());
        settleModel();
        EXPECT_EQ(m->selectedID(), before[c.selected].id);
    }
}

TEST_F(BrowserModel, ASearchSelectsItsNewestMatchAndAMissEndsTheSelection)
{
    seed({{1, "终端", {}, false, "hello world"},
          {2, "终端", {}, false, "Hello again"},
          {3, "画板", {}, false, "other"}});
    const auto m = model();
    // Starts on a capture the search leaves out, so the selection has to move.
    m->setSelectedID(ids[2]);
    m->setQuery("HELLO");
    // Case is ignored. The match from two minutes ago comes before the newer one, and the newer
    // one is selected.
    EXPECT_EQ(idsOf(m->shown()), (QList<QUuid>{ids[1], ids[0]}));
    EXPECT_EQ(m->selectedID(), ids[0]);

    m->setPreviewing(true);
    // A search without matches has to empty the grid and the strip and end the preview, since no
    // capture is left for them to show.
    m->setQuery("nothing like it");
    EXPECT_TRUE(m->shown().isEmpty());
    EXPECT_TRUE(m->gridSections().isEmpty());
    EXPECT_TRUE(m->cells().isEmpty());
    EXPECT_FALSE(m->selectedID());
    EXPECT_FALSE(m->previewing());
}

TEST_F(BrowserModel, SearchFindsAppNamesAndRecognisedTextInEitherScript)
{
    seed({{1, "终端", {}, false, "编译完成 Build succeeded"},
          {2, "Safari", {}, false, "截图历史 随时找回"},
          {3, {}, {}, false, "Quarterly REPORT 季度报告"},
          {4, "微信", {}, false, std::nullopt}});
    const auto m = model();
    struct Case {
        const char *query;
        QList<int> shown; // oldest first
    };
    // Spaces around a query are ignored. The capture without recognised text is found by its app
    // name. Sharing only part of the query, as the second capture does with the one that finds
    // nothing, is no match.
    const QList<Case> cases{
        {"编译", {0}},        {"build", {0}},    {"  随时  ", {1}}, {"safari", {1}},  {"微信", {3}},
        {"report 季度", {2}}, {"季度报告", {2}}, {"终", {0}},       {"历史记录", {}}, {"", {3, 2, 1, 0}},
    };
    for (const Case &c : cases) {
        m->setQuery(QString::fromUtf8(c.query));
        QList<QUuid> expected;
        for (int i : c.shown)
            expected << ids[i];
        EXPECT_EQ(idsOf(m->shown()), expected) << c.query;
    }
}

TEST_F(BrowserModel, EveryQueryAssignmentRefreshesButAnEqualFilterDoesNot)
{
    seedCount(2);
    const auto m = model();
    QSignalSpy shown(m.get(), &HistoryBrowserModel::shownChanged);
    m->setQuery("");
    m->setQuery("");
    // The query was already empty, yet both assignments are signalled.
    EXPECT_EQ(shown.size(), 2);
    m->setFilter({});
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(BrowserModel, DaysSplitAtLocalMidnightAndTheStripTitlesEachNewDay)
{
    ScopedEnv tz("TZ", "UTC");
    // Makes the C library take up the new zone before a local day is worked out.
    tzset();
    // Set before seeding, because the captures are dated back from it. One minute past midnight
    // puts the captures 2 and 3 minutes old at 23:59 and 23:58 the day before, and the one 1470
    // minutes old at 23:31 on 28 February, as 2024 has a 29th.
    now = TimePoint(seconds(1709251200 + 60)); // 2024-03-01 00:01 UTC
    seed({{0}, {2}, {3}, {24 * 60 + 30}});
    const auto m = model();
    ASSERT_EQ(m->gridSections().size(), 3);
    EXPECT_EQ(m->gridSections()[0].title, "今天");
    EXPECT_EQ(idsOf(m->gridSections()[0].entries), QList<QUuid>{ids[0]});
    EXPECT_EQ(m->gridSections()[1].title, "昨天");
    // Within a day the grid also puts the newest first.
    EXPECT_EQ(idsOf(m->gridSections()[1].entries), (QList<QUuid>{ids[1], ids[2]}));
    // An older day by its month and day, in the interface language.
    const QString older = m->gridSections()[2].title;
    EXPECT_TRUE(older.contains("28") && older != "昨天") << older.toStdString();

    QList<std::optional<QString>> titles;
    for (const auto &cell : m->cells())
        titles << cell.dayTitle;
    // The strip runs from the oldest capture on, and a title stands at the first cell of each day.
    // Yesterday's title is therefore on the 23:58 capture, and the 23:59 one has none.
    EXPECT_EQ(titles, (QList<std::optional<QString>>{older, "昨天", std::nullopt, "今天"}));
    EXPECT_TRUE(m->cells().first().isFirst);
    EXPECT_FALSE(m->cells()[1].isFirst);
}

TEST_F(BrowserModel, OnlyTheExactStoredWordOpensTheGridAndAChangeIsStored)
{
    seedCount(1);
    // No stored value and a capital letter both end in the carousel.
    for (const auto &[stored, layout] :
         QList<std::pair<QVariant, HistoryLayout>>{{QVariant(), HistoryLayout::carousel},
                                                   {"grid", HistoryLayout::grid},
                                                   {"Grid", HistoryLayout::carousel},
                                                   {"carousel", HistoryLayout::carousel}}) {
        settings.setValue("historyLayout", stored);
        // The setting is read when a model is made, so each case needs a new one.
        EXPECT_EQ(model()->layout(), layout) << stored.toString().toStdString();
    }
    settings.remove("historyLayout");
    const auto m = model();
    // A frame measured in the old layout, which must not survive the change to another.
    m->cardFrames.insert(ids[0], QRectF(1, 2, 3, 4));
    m->setLayout(HistoryLayout::grid);
    EXPECT_EQ(settings.value("historyLayout").toString(), "grid");
    EXPECT_TRUE(m->cardFrames.isEmpty());
}

// Loads the test answers itself, in any order.
struct Loads {
    // A list for each capture, as the same one can be asked for again after its image was dropped.
    QHash<QUuid, QList<std::shared_ptr<QPromise<QImage>>>> requests;
    // Counts all requests made and does not fall when one is answered.
    int count = 0;
    HistoryBrowserModel::Environment environment()
    {
        HistoryBrowserModel::Environment e;
        // Points at this object, so the tests declare it before the model, which is then destroyed
        // first.
        e.loadImage = [this](const QUuid &id) {
            auto promise = std::make_shared<QPromise<QImage>>();
            promise->start();
            requests[id] << promise;
            ++count;
            return promise->future();
        };
        return e;
    }
    void answer(const QUuid &id, const QImage &image)
    {
        // Oldest request first. One must be waiting, as takeFirst needs a non-empty list.
        auto promise = requests[id].takeFirst();
        promise->addResult(image);
        promise->finish();
        // Lets the finished load reach the model before the caller checks it.
        QCoreApplication::processEvents();
    }
};

TEST_F(BrowserModel, OnlyTheLastSelectedCapturesImageIsKept)
{
    seedCount(3);
    Loads loads;
    const auto m = model(loads.environment());
    const QUuid a = ids[2], b = ids[1];
    EXPECT_EQ(loads.count, 1); // the newest, selected at opening
    loads.answer(a, solidImage(2880, 1800));
    ASSERT_TRUE(m->selectedImage());
    // 2880 pixels over 1440 points is a device pixel ratio of 2.
    EXPECT_EQ(m->selectedImage()->image.deviceIndependentSize(), QSizeF(1440, 900));

    // Starts B's load, then goes back to A before it is answered.
    m->setSelectedID(b);
    m->setSelectedID(a);
    EXPECT_EQ(loads.count, 2) << "A's image is still there; no new load";
    loads.answer(b, solidImage(10, 10));
    // B was no longer selected when its image came, so it must not replace A's.
    EXPECT_EQ(m->selectedImage()->id, a);

    // B's first image was not kept, so it is asked for again and overtaken again, this time by a
    // capture that has no image yet.
    m->setSelectedID(b);
    m->setSelectedID(ids[0]);
    loads.answer(b, solidImage(10, 10));
    // Until the selected capture's own image arrives, the previous one is still held, under its
    // own id.
    EXPECT_EQ(m->selectedImage()->id, a) << "B's late image was dropped";
    loads.answer(ids[0], solidImage(10, 10));
    EXPECT_EQ(m->selectedImage()->id, ids[0]);

    // Drops the image already held as well as the loads under way.
    m->cancelLoads();
    EXPECT_FALSE(m->selectedImage());
    EXPECT_TRUE(m->image(m->shown()[2]).isNull()) << "no thumbnail was loaded, and the full image is gone";
}

// An image fitted smaller than the capture keeps the capture's size in points.
TEST_F(BrowserModel, AFittedImageKeepsTheCapturesPoints)
{
    makeFolder();
    HistoryEntry e = makeEntry(QUuid::createUuid(), now);
    // Written by hand because the size matters: 2880 × 1800 pixels at scale 2 are 1440 × 900
    // points.
    e.pixelWidth = 2880;
    e.pixelHeight = 1800;
    e.scale = 2;
    writeImage(e.id);
    writeIndex({e});
    // Opened once the files are there, as the store reads its index on opening.
    store = open(30);
    Loads loads;
    const auto m = model(loads.environment());
    loads.answer(e.id, solidImage(1280, 800));
    ASSERT_TRUE(m->selectedImage());
    EXPECT_EQ(m->selectedImage()->image.size(), QSize(1280, 800));
    // 1280 pixels now cover 1440 points, a ratio of about 0.89. Using the capture's scale of 2
    // would have given 640 points.
    EXPECT_EQ(m->selectedImage()->image.deviceIndependentSize(), QSizeF(1440, 900));
}

TEST_F(BrowserModel, AppIconsAreLookedUpOnceAndOnlyForPlainIds)
{
    seedCount(1);
    QStringList asked;
    HistoryBrowserModel::Environment e;
    // Finds nothing, which shows that a failed lookup is remembered too.
    e.findIcon = [&asked](const QString &id) {
        asked << id;
        return QIcon();
    };
    const auto m = model(e);
    EXPECT_TRUE(m->appIcon(std::nullopt).isNull());
    m->appIcon(QString("org.example.Gone"));
    m->appIcon(QString("org.example.Gone"));
    m->appIcon(QString("../../etc/passwd"));
    // One lookup for the two equal ids; a missing id and one with slashes never reach findIcon.
    EXPECT_EQ(asked, QStringList{"org.example.Gone"});
}

TEST_F(BrowserModel, StarringTheSelectionReachesTheStore)
{
    seedCount(2);
    const auto m = model();
    m->toggleStar();
    // The newest capture is selected on opening and is also the store's first entry. The store has
    // the star at once; the model's own entry has it after settleModel.
    EXPECT_TRUE(store->entries().first().starred);
    settleModel();
    EXPECT_TRUE(m->selected()->starred);
    m->toggleStar();
    EXPECT_FALSE(store->entries().first().starred);
}
