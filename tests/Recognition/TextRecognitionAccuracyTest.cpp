// Reads the rendered corpus with the real recogniser and holds it to a little above the recorded
// baseline, and every Chinese screenshot to its own script. Run alone with: ctest -L accuracy
#include "OcrCanvas.h"
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionScript.h"
#include "Recognition/TextRecognitionTesseract.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <QFontDatabase>

namespace {

// Plain pages (32 pages, 8,507 characters, 1,361 of them with distinct Simplified and Traditional
// forms): character error rate 0.49 to 0.53 %, script accuracy 99.7 %; Simplified 0.20 to 0.47 %
// (fonts are drawn a little differently offscreen and on an X server), Traditional 0.54 %, English
// 0.06 %, mixed 1.49 %.
constexpr double maximumErrorRate = 0.007;
constexpr double minimumScriptAccuracy = 0.99;
// Per script, so that one script cannot hide behind the others.
const std::map<OcrCorpus::Script, double> maximumErrorRateOf = {
    {OcrCorpus::Script::simplified, 0.005},
    {OcrCorpus::Script::traditional, 0.008},
    {OcrCorpus::Script::english, 0.002},
    {OcrCorpus::Script::mixed, 0.02},
};

// Screenshot-like pages (16 pages, 3,038 characters): 2.07 %; Simplified 3.48 %, Traditional
// 4.23 %, English 0.37 %, mixed 1.93 %.
constexpr double maximumScreenErrorRate = 0.03;
const std::map<OcrCorpus::Script, double> maximumScreenErrorRateOf = {
    {OcrCorpus::Script::simplified, 0.045},
    {OcrCorpus::Script::traditional, 0.065},
    {OcrCorpus::Script::english, 0.006},
    {OcrCorpus::Script::mixed, 0.03},
};

void requireFonts()
{
    for (const char *family :
         {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Serif CJK SC", "Noto Serif CJK TC", "DejaVu Sans",
          "DejaVu Sans Mono", "Noto Sans", "Liberation Sans", "Liberation Mono", "WenQuanYi Zen Hei",
          "WenQuanYi Micro Hei", "AR PL UMing CN", "AR PL UKai TW", "Droid Sans Fallback", "LXGW WenKai"})
        ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family << " is missing (the fonts of scripts/setup)";
}

// Reads every page at once, as several requests of the app would run, and scores each.
std::map<OcrCorpus::Script, OcrScore> readAll(const QList<OcrCorpus::Page> &pages, OcrScore &total,
                                              QList<QString> *readings = nullptr)
{
    QList<QFuture<QString>> futures;
    for (const OcrCorpus::Page &page : pages)
        futures.append(TextRecognition::recognize(page.image));
    std::map<OcrCorpus::Script, OcrScore> byScript;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const OcrCorpus::Page &page = pages.at(i);
        const QString text = futures[i].result();
        if (readings)
            readings->append(text);
        OcrScore score = OcrScore::of(page.truth, text);
        total += score;
        byScript[page.script] += score;
        std::printf("%-26s %5.1f %%  script %3lld/%3lld\n", qPrintable(page.name), 100 * score.characterErrorRate(),
                    (long long)score.scriptRight, (long long)score.scriptCharacters);
    }
    std::printf("all: %.2f %% of %lld characters, script %.1f %%\n", 100 * total.characterErrorRate(),
                (long long)total.length, 100 * total.scriptAccuracy());
    for (const auto &[script, score] : byScript)
        std::printf("%s: %.2f %%, script %.1f %%\n", qPrintable(OcrCorpus::scriptName(script)),
                    100 * score.characterErrorRate(), 100 * score.scriptAccuracy());
    return byScript;
}

TEST(TextRecognitionAccuracy, ReadsThePlainPagesAtLeastAsWellAsTheBaseline)
{
    requireFonts();
    OcrScore total;
    const auto byScript = readAll(OcrCorpus::pages(), total);
    EXPECT_LE(total.characterErrorRate(), maximumErrorRate);
    EXPECT_GE(total.scriptAccuracy(), minimumScriptAccuracy);
    for (const auto &[script, score] : byScript)
        EXPECT_LE(score.characterErrorRate(), maximumErrorRateOf.at(script))
            << qPrintable(OcrCorpus::scriptName(script));
}

TEST(TextRecognitionAccuracy, ReadsScreenshotsInTheRightScript)
{
    requireFonts();
    const QList<OcrCorpus::Page> pages = OcrCorpus::screens();
    OcrScore total;
    QList<QString> readings;
    const auto byScript = readAll(pages, total, &readings);
    EXPECT_LE(total.characterErrorRate(), maximumScreenErrorRate);
    for (const auto &[script, score] : byScript)
        EXPECT_LE(score.characterErrorRate(), maximumScreenErrorRateOf.at(script))
            << qPrintable(OcrCorpus::scriptName(script));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages[i].script == OcrCorpus::Script::english)
            continue;
        const auto expected = pages[i].script == OcrCorpus::Script::traditional
                                  ? TextRecognition::ChineseScript::traditional
                                  : TextRecognition::ChineseScript::simplified;
        EXPECT_EQ(TextRecognition::scriptEvidence(readings[i]).verdict(), expected) << qPrintable(pages[i].name);
    }
}

// Generated pages of the held-out seeds, which the method was never tuned on; bench/ocr reads
// them all beside the engine's own best call. The first 16 (14 whose truth shows a script):
// 18.0 % character error, the right script on all 14 pages.
TEST(TextRecognitionAccuracy, ReadsHeldOutGeneratedPagesInTheirScript)
{
    requireFonts();
    QList<OcrCorpus::Page> pages;
    for (quint32 seed : OcrCorpus::heldOutSeeds().mid(0, 16))
        pages.append(OcrCorpus::generated(seed));
    OcrScore total;
    QList<QString> readings;
    readAll(pages, total, &readings);
    EXPECT_LE(total.characterErrorRate(), 0.21);
    int shown = 0, right = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const auto expected = TextRecognition::scriptEvidence(pages[i].truth).verdict();
        if (expected == TextRecognition::ChineseScript::unknown)
            continue;
        ++shown;
        const bool same = TextRecognition::scriptEvidence(readings[i]).verdict() == expected;
        right += same;
        if (!same)
            std::printf("wrong script: %s\n", qPrintable(pages[i].name));
    }
    EXPECT_EQ(right, shown);
}

// Small menus and code whose Chinese is two or three short lines or quoted labels, so that one
// glyph judged wrongly, or one model surer of a small word, would decide the page's script: serif,
// Ming and brush faces at 11 and 12 pixels.
TEST(TextRecognitionAccuracy, ReadsPagesWithLittleChineseInTheirScript)
{
    requireFonts();
    QList<OcrCorpus::Page> pages;
    for (quint32 seed : {1013, 3056, 3203})
        pages.append(OcrCorpus::generated(seed));
    OcrScore total;
    QList<QString> readings;
    readAll(pages, total, &readings);
    for (qsizetype i = 0; i < pages.size(); ++i)
        EXPECT_EQ(TextRecognition::scriptEvidence(readings[i]).verdict(),
                  TextRecognition::scriptEvidence(pages[i].truth).verdict())
            << qPrintable(pages[i].name);
}

// A light chat in a brush face at 11 px, whose layout analysis also returns boxes over the whole
// page: the lines found apart in its blue bubble and beside its names are lines all the same.
TEST(TextRecognitionAccuracy, ReadsTheBubblesOfAChatWhoseLayoutCameBackAsTheWholePage)
{
    requireFonts();
    const OcrCorpus::Page page = OcrCorpus::generated(6405);
    const QString text = TextRecognition::recognize(page.image).result();
    for (const char *expected : {"在设置页面打开 OCR 功能", "13:24", "14:07"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
}

// The blue bubble at the top of a chat, whose upper edge layout analysis took for a line two
// pixels high: read, it came out as Latin noise ("OOOO") and cost a third of the page's time.
TEST(TextRecognitionAccuracy, FindsNoLineOnTheEdgeOfAChatsBubble)
{
    requireFonts();
    const OcrCorpus::Page page = OcrCorpus::generated(1239);
    const QList<QRectF> lines = TextRecognition::TesseractEngine::shared().findLines(page.image, [] { return false; });
    ASSERT_FALSE(lines.isEmpty());
    for (const QRectF &line : lines)
        EXPECT_GT(line.height() * page.image.height(), 3) << qPrintable(QString("%1,%2 %3 wide")
                                                                            .arg(line.left() * page.image.width())
                                                                            .arg(line.top() * page.image.height())
                                                                            .arg(line.width() * page.image.width()));
    EXPECT_FALSE(TextRecognition::recognize(page.image).result().contains("OOOO"));
}

// Two ideographs between Latin words of a line, which the engine read surely as capitals ("BAY"
// for 里的): their ink is as high as the line's other ideographs, which letters never are.
TEST(TextRecognitionAccuracy, ReadsIdeographsThatTheEngineTookForCapitalsBetweenLatinWords)
{
    requireFonts();
    const OcrCorpus::Page page = OcrCorpus::generated(6099);
    const QString text = TextRecognition::recognize(page.image).result();
    EXPECT_TRUE(text.contains(QString::fromUtf8("config.json 里的 timeout"))) << qPrintable(text);
}

// Windows captured with their frame read about as well as without it, their title first: a light
// shaded bar with boxed buttons, a tall header bar with round ones and a dark bar with bare marks.
// A frame may cost two errors at most (a button read as a mark), and the title one.
TEST(TextRecognitionAccuracy, ReadsWindowsWithTheirFrameAsWithout)
{
    requireFonts();
    QList<OcrCorpus::Page> pages;
    for (quint32 seed : {5157, 5146, 5193})
        pages << OcrCorpus::framed(seed) << OcrCorpus::generated(seed);
    OcrScore total;
    QList<QString> readings;
    readAll(pages, total, &readings);
    for (qsizetype i = 0; i < pages.size(); i += 2) {
        const qsizetype framed = OcrScore::of(pages[i].truth, readings[i]).errors;
        EXPECT_LE(framed, OcrScore::of(pages[i + 1].truth, readings[i + 1]).errors + 2) << qPrintable(pages[i].name);
        const QString title = pages[i].truth.section('\n', 0, 0);
        EXPECT_LE(OcrScore::of(title, readings[i].section('\n', 0, 0)).errors, 1) << qPrintable(readings[i]);
    }
}

TEST(OcrScore, CountsEditsWithoutWhiteSpaceAndScriptByAlignment)
{
    OcrScore score = OcrScore::of("截图历史 abc\n会保存", "截圖历史ab c会存");
    EXPECT_EQ(score.length, 10);
    EXPECT_EQ(score.errors, 2); // 图 read as 圖, 保 dropped
    EXPECT_EQ(score.scriptCharacters, 3); // 图 历 会
    EXPECT_EQ(score.scriptRight, 2);
}

// What the page's cut or edge takes off, wholly or in part, is not in the truth either.
TEST(OcrCorpus, TruthHoldsOnlyTheTextThePageShows)
{
    OcrCorpus::Canvas c(QSize(200, 160), false, "Noto Sans CJK SC", 14);
    c.text(10, 10, "kept");
    const QString overhanging = "Overhanging the edge";
    c.text(140, 40, overhanging);
    const QString paragraph = "第一行留在页面上第二行在切口下面看不见";
    const QStringList wrapped = OcrCorpus::Canvas::wrapped(paragraph, 150, c.font());
    ASSERT_EQ(wrapped.size(), 2);
    c.paragraph(10, 76, 150, paragraph, c.theme.text, c.font());
    c.text(10, 130, "below the cut");
    const OcrCorpus::Page page = c.finish("cut", OcrCorpus::Script::mixed, 100);

    EXPECT_EQ(page.image.height(), 100);
    const QStringList truth = page.truth.split('\n');
    ASSERT_EQ(truth.size(), 3) << qPrintable(page.truth);
    EXPECT_EQ(truth[0], "kept");
    EXPECT_FALSE(truth[1].isEmpty());
    EXPECT_LT(truth[1].size(), overhanging.size() / 2);
    EXPECT_TRUE(overhanging.startsWith(truth[1])) << qPrintable(truth[1]);
    EXPECT_EQ(truth[2], wrapped[0]);

    // The same page uncut keeps all of it but what runs off its right edge.
    OcrCorpus::Canvas whole(QSize(200, 160), false, "Noto Sans CJK SC", 14);
    whole.paragraph(10, 76, 150, paragraph, whole.theme.text, whole.font());
    whole.text(10, 130, "below the cut");
    EXPECT_EQ(whole.finish("whole", OcrCorpus::Script::mixed).truth, paragraph + "\nbelow the cut");
}

// A page is drawn from its seed alone: pages drawn before it in other fonts, hinting and
// antialiasing leave it as it was.
TEST(OcrCorpus, APageIsDrawnTheSameWhateverWasDrawnBeforeIt)
{
    const quint32 seed = 3573; // code in a fallback font, drawn differently after the pages below
    const QImage first = OcrCorpus::generated(seed).image;
    for (quint32 other = 3003; other < seed; other += 6)
        (void)OcrCorpus::generated(other);
    EXPECT_EQ(OcrCorpus::generated(seed).image, first);
}

TEST(OcrCorpus, SimplifiedAndTraditionalSentencesMatchCharacterForCharacter)
{
    const QStringList sc = OcrCorpus::sentences(OcrCorpus::Script::simplified);
    const QStringList tc = OcrCorpus::sentences(OcrCorpus::Script::traditional);
    ASSERT_EQ(sc.size(), tc.size());
    for (qsizetype i = 0; i < sc.size(); ++i)
        EXPECT_EQ(sc[i].size(), tc[i].size()) << qPrintable(sc[i]);
}

} // namespace
