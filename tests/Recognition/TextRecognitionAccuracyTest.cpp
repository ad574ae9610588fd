// Reads the rendered corpus with the real recogniser and holds it to a little above the recorded
// baseline. Run alone with: ctest -L accuracy
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "Recognition/TextRecognition.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <QFontDatabase>

namespace {

// Baseline (32 pages, 8,507 characters, 1,361 of them with distinct Simplified and Traditional
// forms): character error rate 2.01 %, script accuracy 97.9 %; scale 1 2.40 %, scale 2 1.62 %;
// Simplified 1.53 %, Traditional 5.15 %, English 0.22 %, mixed 3.23 %.
constexpr double maximumErrorRate = 0.025;
constexpr double minimumScriptAccuracy = 0.97;
// Per script, so that one script cannot hide behind the others.
const std::map<OcrCorpus::Script, double> maximumErrorRateOf = {
    {OcrCorpus::Script::simplified, 0.02},
    {OcrCorpus::Script::traditional, 0.06},
    {OcrCorpus::Script::english, 0.005},
    {OcrCorpus::Script::mixed, 0.04},
};

TEST(TextRecognitionAccuracy, ReadsTheCorpusAtLeastAsWellAsTheBaseline)
{
    for (const char *family : {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Serif CJK SC", "Noto Serif CJK TC"})
        ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family << " is missing (fonts-noto-cjk)";

    const QList<OcrCorpus::Page> pages = OcrCorpus::pages();
    QList<QFuture<QString>> readings;
    for (const OcrCorpus::Page &page : pages)
        readings.append(TextRecognition::recognize(page.image));

    OcrScore total, byScale[3];
    std::map<OcrCorpus::Script, OcrScore> byScript;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const OcrCorpus::Page &page = pages.at(i);
        OcrScore score = OcrScore::of(page.truth, readings[i].result());
        total += score;
        byScale[page.scale] += score;
        byScript[page.script] += score;
        std::printf("%-26s %5.1f %%  script %3lld/%3lld\n", qPrintable(page.name), 100 * score.characterErrorRate(),
                    (long long)score.scriptRight, (long long)score.scriptCharacters);
    }
    std::printf("all: %.2f %% of %lld characters, script %.1f %%; scale 1 %.2f %%, scale 2 %.2f %%\n",
                100 * total.characterErrorRate(), (long long)total.length, 100 * total.scriptAccuracy(),
                100 * byScale[1].characterErrorRate(), 100 * byScale[2].characterErrorRate());
    for (const auto &[script, score] : byScript)
        std::printf("%s: %.2f %%, script %.1f %%\n", qPrintable(OcrCorpus::scriptName(script)),
                    100 * score.characterErrorRate(), 100 * score.scriptAccuracy());

    EXPECT_LE(total.characterErrorRate(), maximumErrorRate);
    EXPECT_GE(total.scriptAccuracy(), minimumScriptAccuracy);
    for (const auto &[script, score] : byScript)
        EXPECT_LE(score.characterErrorRate(), maximumErrorRateOf.at(script))
            << qPrintable(OcrCorpus::scriptName(script));
}

TEST(OcrScore, CountsEditsWithoutWhiteSpaceAndScriptByAlignment)
{
    OcrScore score = OcrScore::of("截图历史 abc\n会保存", "截圖历史ab c会存");
    EXPECT_EQ(score.length, 10);
    EXPECT_EQ(score.errors, 2); // 图 read as 圖, 保 dropped
    EXPECT_EQ(score.scriptCharacters, 3); // 图 历 会
    EXPECT_EQ(score.scriptRight, 2);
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
