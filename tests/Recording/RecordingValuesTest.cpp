/*
 * Checks the value types and stored preferences behind screen recording, without opening a window
 * or recording anything. Fixed ratios, export sizes and failure messages are compared with literal
 * tables, so changing a raw name or a text means changing the table here too. Tests that touch
 * preferences first create a temporary configuration folder, then write through one interface and
 * read back through another to pin both the stored form and the fallback for bad data. The last
 * two tests cover cursor tracks: cutting them to a clip's time span, and looking up the value in
 * force at a moment.
 */
#include "Geometry/CanvasRatio.h"
#include "Localization/Localization.h"
#include "Recording/CursorRecording.h"
#include "Recording/ExportResolution.h"
#include "Recording/RecordingFailure.h"
#include "Recording/RecordingOptions.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Points XDG_CONFIG_HOME at an empty temporary directory while it lives. The member order matters:
// dir must be constructed first because configHome takes its path, and it is destroyed last, so
// the directory outlives the variable's override.
struct SettingsFolder {
    QTemporaryDir dir;
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.path()};
};

} // namespace

TEST(CanvasRatio, ValuesAndMatching)
{
    // The comparison is exact, not within a tolerance: 16.0 / 9 must come out as the very same
    // double. The automatic case has no number at all, rather than zero.
    const std::vector<std::pair<CanvasRatio, std::optional<double>>> values = {
        {CanvasRatio::automatic, std::nullopt}, {CanvasRatio::wide, 16.0 / 9},
        {CanvasRatio::standard, 4.0 / 3},       {CanvasRatio::square, 1.0},
        {CanvasRatio::portraitStandard, 0.75},  {CanvasRatio::tall, 0.5625}};
    for (const auto &[ratio, value] : values)
        EXPECT_EQ(ratio.value(), value) << ratio.rawValue().toStdString();

    EXPECT_EQ(CanvasRatio::matching(AspectRatio(4, 3)), CanvasRatio::standard);
    EXPECT_EQ(CanvasRatio::matching(AspectRatio(9, 16)), CanvasRatio::tall);
    // 8:6 equals 4:3 as a quotient yet falls back to automatic, as does 32:18 for 16:9. Matching
    // therefore goes by the two terms, and comparing quotients would break this.
    EXPECT_EQ(CanvasRatio::matching(AspectRatio(8, 6)), CanvasRatio::automatic);
    EXPECT_EQ(CanvasRatio::matching(AspectRatio(32, 18)), CanvasRatio::automatic);
    EXPECT_EQ(CanvasRatio::matching(AspectRatio(21, 9)), CanvasRatio::automatic);
    EXPECT_EQ(CanvasRatio::matching(std::nullopt), CanvasRatio::automatic);
    EXPECT_FALSE(CanvasRatio::fromRawValue("Wide"));
    EXPECT_EQ(CanvasRatio::fromRawValue("portraitStandard"), CanvasRatio::portraitStandard);
}

TEST(ExportResolution, CasesSizesAndTitles)
{
    const QList<ExportResolution> all = ExportResolution::allCases();
    // Stops the test on a wrong count, since the loop below indexes three parallel lists by
    // position in allCases().
    ASSERT_EQ(all.size(), 4);
    const QStringList raw{"original", "uhd", "fullHD", "hd"};
    const std::vector<std::optional<int>> sides{std::nullopt, 2160, 1080, 720};
    const QStringList titles{"原始", "4K", "1080p", "720p"};
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), raw[i]);
        EXPECT_EQ(all[i].shortSide(), sides[size_t(i)]);
        EXPECT_EQ(all[i].title(), titles[i]);
        EXPECT_EQ(ExportResolution::fromRawValue(raw[i]), all[i]);
    }
    EXPECT_FALSE(ExportResolution::fromRawValue("UHD"));
}

TEST(RecordingFailure, MessagesFollowTheInterfaceLanguage)
{
    const std::vector<std::pair<RecordingFailure::Kind, QString>> table = {
        {RecordingFailure::exportFailed, "视频导出失败，请重试。"},
        {RecordingFailure::writerFailed, "无法写入录屏文件，请确认磁盘空间足够后重试。"},
        {RecordingFailure::tooShort, "录制时间太短，没有生成视频。"},
        {RecordingFailure::nothingRecorded, "没有录到画面，请确认要录的内容在屏幕上可见后再试。"},
    };
    for (const auto &[kind, text] : table)
        EXPECT_EQ(RecordingFailure(kind).errorDescription(), text);
    EXPECT_EQ(RecordingFailure(RecordingFailure::tooShort), RecordingFailure(RecordingFailure::tooShort));
    EXPECT_FALSE(RecordingFailure(RecordingFailure::tooShort) == RecordingFailure(RecordingFailure::exportFailed));

    // Must precede the language choice, so that a setting written under XDG_CONFIG_HOME goes to
    // the temporary folder.
    SettingsFolder folder;
    AppLanguage::choose(AppLanguage::english);
    QTranslator *translator = AppLanguage::install();
    ASSERT_TRUE(translator);
    EXPECT_EQ(RecordingFailure(RecordingFailure::tooShort).errorDescription(),
              "The recording was too short; no video was made.");
    EXPECT_EQ(ExportResolution(ExportResolution::original).title(), "Original");
    // The translator is installed application-wide, so leaving it in would turn later tests' texts
    // English. The check after it shows that the message is looked up at the call, not kept from
    // earlier.
    QCoreApplication::removeTranslator(translator);
    EXPECT_EQ(RecordingFailure(RecordingFailure::exportFailed).errorDescription(), "视频导出失败，请重试。");
}

TEST(RecordingOptions, FallbacksAndWrites)
{
    SettingsFolder folder;
    EXPECT_EQ(RecordingOptions::selectionRatio(), CanvasRatio::automatic);
    EXPECT_FALSE(RecordingOptions::systemAudio());
    EXPECT_FALSE(RecordingOptions::microphone());
    EXPECT_EQ(RecordingOptions::look(), RecordingLook());

    Settings::open()->setValue("recordSelectionRatio", "Wide");
    // QVariant's own toBool() turns the text "yes" into true, so expecting false here demands a
    // stricter reading of the stored value.
    Settings::open()->setValue("recordSystemAudio", "yes");
    EXPECT_EQ(RecordingOptions::selectionRatio(), CanvasRatio::automatic);
    EXPECT_FALSE(RecordingOptions::systemAudio());

    RecordingOptions::setSelectionRatio(CanvasRatio::tall);
    RecordingOptions::setSystemAudio(true);
    RecordingOptions::setMicrophone(true);
    // Reads the raw key rather than the getter, which pins the stored spelling as well as the
    // round trip.
    EXPECT_EQ(Settings::open()->value("recordSelectionRatio").toString(), "tall");
    EXPECT_EQ(RecordingOptions::selectionRatio(), CanvasRatio::tall);
    EXPECT_TRUE(RecordingOptions::systemAudio());
    EXPECT_TRUE(RecordingOptions::microphone());
}

TEST(RecordingOptions, LookIsStoredAsJsonAndBadDataReadsAsTheDefault)
{
    SettingsFolder folder;
    RecordingLook look;
    look.padding = 0.12;
    look.ratio = CanvasRatio::square;
    look.cursor.shown = false;
    RecordingOptions::setLook(look);
    EXPECT_EQ(RecordingOptions::look(), look);

    // Three kinds of bad data: text that does not parse, valid JSON whose top level is an array,
    // and a value that is not text.
    for (const QVariant &bad : {QVariant("not json"), QVariant("[1, 2]"), QVariant(qint64(3))}) {
        Settings::open()->setValue("recordLook", bad);
        EXPECT_EQ(RecordingOptions::look(), RecordingLook());
        EXPECT_EQ(Settings::open()->value("recordLook"), bad); // left alone until the next write
    }
}

TEST(CursorRecording, MeasuredCutsTheTracksToTheClip)
{
    CursorRecording r;
    r.shape = {{98, 1}, {99, 2}, {101, 3}, {110, 4}, {111, 5}};
    r.hidden = {{100, true}};
    r.releases = {99.5, 100, 110.5, 111.5};
    // The clip starts at 100 and lasts 10. In shape, 98 is superseded by 99, whose value 2 moves
    // to time 0 as the state in force at the start; 101 becomes 1, 110 becomes 10 because the end
    // is inclusive, and 111 is dropped.
    const CursorRecording m = r.measured(100, 10);
    EXPECT_EQ(m.shape, (std::vector<CursorChange<int>>{{0, 2}, {1, 3}, {10, 4}}));
    EXPECT_EQ(m.hidden, (std::vector<CursorChange<bool>>{{0, true}}));
    // Releases are moments, not states, so 99.5 is dropped instead of being moved to 0. The end is
    // looser than for shapes: 110.5 stays as 10.5, past the clip's length, while 111.5 is cut.
    EXPECT_EQ(m.releases, (std::vector<double>{0, 10.5}));
}

TEST(CursorRecording, ValueAtTakesTheLastChangeOrTheFirstBeforeAll)
{
    // Two changes share time 3, and the later entry wins: a lookup at 3.0 gives 5.0, not 4.0. The
    // fallback 9.0 is returned only for an empty track.
    const std::vector<CursorChange<double>> scale{{1, 2.0}, {3, 4.0}, {3, 5.0}};
    EXPECT_EQ(CursorTrack::valueAt(scale, 0.5, 9.0), 2.0);
    EXPECT_EQ(CursorTrack::valueAt(scale, 2.9, 9.0), 2.0);
    EXPECT_EQ(CursorTrack::valueAt(scale, 3.0, 9.0), 5.0);
    EXPECT_EQ(CursorTrack::valueAt<double>({}, 1, 9.0), 9.0);
    // For the same time valueAt gives the first value, but the index search reports -1, so a
    // caller must check for it before indexing.
    EXPECT_EQ(CursorTrack::lastAtOrBefore(scale, 0.5), -1);
}
