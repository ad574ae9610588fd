/*
 * Checks how history entries pass between JSON and HistoryEntry, how a whole index is decoded, and
 * how an entry words its age and answers a search. The read helper parses a text and hands it to
 * HistoryEntry::fromJson, while keysOf lists the keys that toJson wrote. Single elements are
 * tested first; HistoryIndex::encode and decode then carry entries through a whole index. Each
 * test builds its own entries and shares only a constant id, so the tests need no order among
 * themselves.
 */
#include "HistoryTestSupport.h"

#include <set>

using namespace historytest;
using json = nlohmann::json;

namespace {

// The canonical form is upper case, with hyphens and without braces. Written ids are compared with
// this text, so its case matters.
const char *const someId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The element must be well-formed JSON, because json::parse throws on bad syntax. An empty result
// therefore means that fromJson refused the value.
std::optional<HistoryEntry> read(const std::string &element) { return HistoryEntry::fromJson(json::parse(element)); }

std::set<std::string> keysOf(const HistoryEntry &e)
{
    std::set<std::string> keys;
    // The object needs a name: items() refers to the value it is called on, and a temporary would
    // be gone before the loop body ran.
    const json object = e.toJson();
    for (const auto &[key, value] : object.items())
        keys.insert(key);
    return keys;
}

} // namespace

TEST(HistoryEntry, ElementsThatCannotBeReadAreDropped)
{
    // The cases go from values that are no object, through a missing or mistyped id or date, to
    // ids that are almost right. An id becomes part of file names, so braces, blanks, missing
    // hyphens, path parts and the non-hex digit G all cost the entry, even with a good date.
    for (const std::string element : {
             R"(42)",
             R"("text")",
             R"([])",
             R"({"date": 1})",
             R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E"})",
             R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "date": "2024-01-01T00:00:00Z"})",
             R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "date": null})",
             R"({"id": 7, "date": 1})",
             R"({"id": "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "date": 1})",
             R"({"id": " 0F8FAD5B-D9CB-469F-A165-70867728950E", "date": 1})",
             R"({"id": "0F8FAD5BD9CB469FA16570867728950E", "date": 1})",
             R"({"id": "../../../../etc/passwd", "date": 1})",
             R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E/../../x", "date": 1})",
             R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950G", "date": 1})",
         })
        EXPECT_FALSE(read(element)) << element;
}

TEST(HistoryEntry, MalformedOptionalKeysTakeTheirDefaults)
{
    struct Case {
        std::string extra;
        qint64 width;
        double scale;
        bool starred;
        bool hasRegion;
    };
    // Each row adds one optional key to a good element. A width must be whole, so 12.0 gives 12
    // and 12.5 falls back to 0; a scale must be a number above zero, or it becomes 2; starred
    // takes a JSON boolean only. The region is a pair of pairs, position then size.
    for (const Case &c : std::initializer_list<Case>{
             {R"("pixelWidth": "12")", 0, 2, false, false},
             {R"("pixelWidth": 12.5)", 0, 2, false, false},
             {R"("pixelWidth": 12.0)", 12, 2, false, false},
             {R"("starred": null)", 0, 2, false, false},
             {R"("starred": 1)", 0, 2, false, false},
             {R"("starred": true)", 0, 2, true, false},
             {R"("scale": 1.5)", 0, 1.5, false, false},
             {R"("scale": "1")", 0, 2, false, false},
             {R"("scale": 0)", 0, 2, false, false},
             {R"("scale": -3)", 0, 2, false, false},
             {R"("region": [[1, 2], [3, 4]])", 0, 2, false, true},
             {R"("region": [1, 2, 3, 4])", 0, 2, false, false},
             {R"("region": [[1, 2], [3, "4"]])", 0, 2, false, false},
         }) {
        const auto e = read(std::string(R"({"id": ")") + someId + R"(", "date": 5, )" + c.extra + "}");
        ASSERT_TRUE(e) << c.extra;
        EXPECT_EQ(e->pixelWidth, c.width) << c.extra;
        EXPECT_EQ(e->scale, c.scale) << c.extra;
        EXPECT_EQ(e->starred, c.starred) << c.extra;
        EXPECT_EQ(e->region.has_value(), c.hasRegion) << c.extra;
        if (c.hasRegion) {
            EXPECT_EQ(*e->region, QRectF(1, 2, 3, 4));
        }
    }
    // Values JSON text cannot hold, as a decoder might still hand them over.
    for (const double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // Positive infinity is greater than zero, so a test of the sign alone would let it through
        // as a scale.
        const auto e = HistoryEntry::fromJson(json{{"id", someId}, {"date", 5}, {"scale", odd}});
        ASSERT_TRUE(e);
        EXPECT_EQ(e->scale, 2);
    }
    // Names and texts of the wrong type become absent, the unknown key does no harm, and a
    // lower-case id is accepted and comes out in upper case.
    const auto e =
        read(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "date": 5, "appName": 3, "text": null, "other": 1})");
    ASSERT_TRUE(e);
    EXPECT_EQ(HistoryId::canonical(e->id), someId);
    EXPECT_FALSE(e->appName);
    EXPECT_FALSE(e->text);
}

TEST(HistoryEntry, WritesCanonicalIdsAndOnlyPresentKeys)
{
    HistoryEntry bare = makeEntry(*HistoryId::parse(u"0f8fad5b-d9cb-469f-a165-70867728950e"), fixedNow());
    EXPECT_EQ(keysOf(bare), (std::set<std::string>{"id", "date", "pixelWidth", "pixelHeight", "scale", "starred"}));
    EXPECT_EQ(bare.toJson()["id"], someId);

    HistoryEntry full = bare;
    full.id = QUuid::createUuid();
    full.appName = "终端";
    full.bundleID = "org.example.Terminal";
    full.region = QRectF(-10.5, 20, 300, 200.25);
    full.text = "";
    full.starred = true;
    full.scale = 1.25;
    // Ten keys are the six of the bare entry plus appName, bundleID, region and text. The empty
    // text counts as present, while textFailures and textComplete are still left out.
    EXPECT_EQ(keysOf(full).size(), 10u);
    // Failed recognitions are counted only once there are some.
    full.textFailures = 2;
    EXPECT_EQ(full.toJson()["textFailures"], 2);
    // A text read whole says so; one without the mark was cut short by an older reader.
    full.textComplete = true;
    EXPECT_EQ(full.toJson()["textComplete"], true);
    // The mark counts only as a JSON true beside a text: the number 1, or a mark without any text,
    // reads as incomplete.
    for (const auto &[extra, complete] : std::initializer_list<std::pair<std::string, bool>>{
             {R"("text": "a", "textComplete": true)", true},
             {R"("text": "a")", false},
             {R"("text": "a", "textComplete": 1)", false},
             {R"("textComplete": true)", false}}) {
        const auto e = read(std::string(R"({"id": ")") + someId + R"(", "date": 5, )" + extra + "}");
        ASSERT_TRUE(e) << extra;
        EXPECT_EQ(e->textComplete, complete) << extra;
    }

    // Both entries have the same date, since one was copied from the other, so this also shows
    // that decoding keeps the written order on a tie.
    const auto reading = HistoryIndex::decode(HistoryIndex::encode({full, bare}));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->entries, (QList<HistoryEntry>{full, bare}));
    EXPECT_EQ(reading->entries[0].text, QString(""));
    EXPECT_FALSE(reading->entries[1].text);
}

TEST(HistoryIndexFile, KeepsReadableElementsSortedNewestFirst)
{
    const QByteArray file = R"([
        {"id": "00000000-0000-0000-0000-000000000001", "date": 10},
        "not an entry",
        {"id": "00000000-0000-0000-0000-000000000002", "date": 30},
        {"id": "00000000-0000-0000-0000-000000000003", "date": "yesterday"},
        {"id": "00000000-0000-0000-0000-000000000004", "date": 10}
    ])";
    const auto reading = HistoryIndex::decode(file);
    ASSERT_TRUE(reading);
    // The two dropped elements are the plain string and the one dated "yesterday".
    EXPECT_EQ(reading->dropped, 2);
    QStringList order;
    for (const HistoryEntry &e : reading->entries)
        order << HistoryId::canonical(e.id).right(1);
    // The last digit of each id stands for the entry. Date 30 comes first; 1 and 4 share date 10
    // and stay in file order.
    EXPECT_EQ(order, (QStringList{"2", "1", "4"}));

    // An empty array is a good index without entries. An object, a cut-off array and an empty file
    // are failures, which a caller must be able to tell from an empty history.
    EXPECT_TRUE(HistoryIndex::decode("[]"));
    EXPECT_FALSE(HistoryIndex::decode("{}"));
    EXPECT_FALSE(HistoryIndex::decode("[{"));
    EXPECT_FALSE(HistoryIndex::decode(""));
}

TEST(HistoryEntry, Caption)
{
    HistoryEntry e = makeEntry(QUuid::createUuid(), fixedNow());
    const auto at = [&](double seconds) {
        // The clock counts in whole ticks, so fractional seconds such as 59.9 need an explicit
        // cast.
        return fixedNow() + duration_cast<system_clock::duration>(duration<double>(seconds));
    };
    // Ages are rounded down: 59.9 seconds is not yet a minute, 7205 seconds are 2 hours and 15
    // days are 2 weeks. A moment before the entry's date gives a negative age, which reads as just
    // now.
    EXPECT_EQ(e.caption(at(59.9)), "刚刚");
    EXPECT_EQ(e.caption(at(-3600)), "刚刚");
    EXPECT_EQ(e.caption(at(60)), "1 分钟前");
    EXPECT_EQ(e.caption(at(2 * 3600 + 5)), "2 小时前");
    EXPECT_EQ(e.caption(at(3 * 86400)), "3 天前");
    EXPECT_EQ(e.caption(at(15 * 86400)), "2 周前");
    EXPECT_EQ(e.caption(at(400 * 86400)), "1 年前");
    e.appName = "Safari";
    EXPECT_EQ(e.caption(at(0)), "刚刚 · Safari");
    // A date this large fits no calendar: dateTime turns invalid, and the caption must still come
    // out as just now.
    e.date = 1e300;
    EXPECT_EQ(e.caption(at(0)), "刚刚 · Safari");
    EXPECT_FALSE(e.dateTime().isValid());
}

TEST(HistoryEntry, SearchTest)
{
    HistoryEntry e = makeEntry(QUuid::createUuid(), fixedNow());
    e.appName = "Terminal";
    e.bundleID = "org.example.browser";
    // A query of blanks alone matches every entry. Spaces, tabs and the ideographic space are
    // trimmed and case is ignored, but a line break stays part of the query, and the bundle id is
    // not searched.
    EXPECT_TRUE(e.matches("   "));
    EXPECT_TRUE(e.matches(" \tterMINAL\u3000"));
    EXPECT_FALSE(e.matches("browser"));
    EXPECT_FALSE(e.matches("\nterminal"));
    EXPECT_FALSE(e.matches("密码"));
    e.text = "登录密码错误";
    EXPECT_TRUE(e.matches("密码"));
}
