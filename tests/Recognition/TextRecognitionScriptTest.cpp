#include "FakeEngine.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionVote.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

using namespace TextRecognition;
using namespace TextRecognitionTesting;

namespace {

// A page with `text` drawn as drawnPage draws it, and the box of its characters `from` to `to`.
struct DrawnLine {
    QImage page;
    QRectF box;
    QString text;
    QFont font;
    QRectF across(qsizetype from, qsizetype to) const
    {
        const QFontMetrics metrics(font);
        const double left = 20 + metrics.horizontalAdvance(text.left(from));
        return QRectF(left / 360.0, box.top(), metrics.horizontalAdvance(text.mid(from, to - from)) / 360.0,
                      box.height());
    }
};

DrawnLine drawnLine(const QString &text, const QString &family)
{
    auto [page, box] = drawnPage(text, family);
    QFont font(family);
    font.setPixelSize(28);
    return {page, box, text, font};
}

TEST(TextRecognition, TakesTheScriptThatTheStrokesShowNotTheSurerReading)
{
    struct Case {
        QString drawn, family, expected;
    } cases[] = {
        {"會議報表", "Noto Sans CJK TC", "會議報表"},
        {"会议报表", "Noto Sans CJK SC", "会议报表"},
        // No pair of forms to compare: the Simplified reading stays.
        {"林美玲", "Noto Sans CJK TC", "林美玲"},
    };
    for (const Case &c : cases) {
        auto [page, box] = drawnPage(c.drawn, c.family);
        FakeEngine engine; // both readings equally sure
        const QString simplified = c.drawn == "林美玲" ? "林美玲" : "会议报表";
        const QString traditional = c.drawn == "林美玲" ? "林美玲" : "會議報表";
        engine.readings[Languages::simplifiedEnglish] = {Piece{box, simplified}};
        engine.readings[Languages::traditionalEnglish] = {Piece{box, traditional}};
        EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), c.expected)
            << qPrintable(c.drawn);
    }
}

TEST(TextRecognition, TheStrokesOfALineWithLatinTextOutweighModelsLeaningToTheOtherScript)
{
    // A code comment: the engine's boxes of its ideographs lie a third of a glyph to the right of
    // them, and each model is a little surer of its own form of every word.
    for (const auto &[drawn, family] : {std::pair<QString, QString>{"# 會議報表", "Noto Sans CJK TC"},
                                        std::pair<QString, QString>{"# 会议报表", "Noto Sans CJK SC"}}) {
        const DrawnLine line = drawnLine(drawn, family);
        const QRectF &box = line.box;
        Words words{Word{0, 1, line.across(0, 1)}};
        for (qsizetype i = 2; i < drawn.size(); ++i) {
            const QRectF glyph = line.across(i, i + 1);
            words.append(Word{i, 1, glyph.translated(glyph.width() / 3, 0)});
        }
        FakeEngine engine;
        const QString simplified = "# 会议报表", traditional = "# 會議報表";
        engine.readings[Languages::simplifiedEnglish] = {Piece{box, simplified}};
        engine.readings[Languages::traditionalEnglish] = {Piece{box, traditional}};
        const bool drawnInTraditional = drawn == traditional;
        auto sureOf = [&](bool traditionalModel) {
            Words out = words;
            for (Word &w : out)
                w.confidence = traditionalModel == drawnInTraditional ? 88 : 91;
            return out;
        };
        engine.wordsOf[simplified] = sureOf(false);
        engine.wordsOf[traditional] = sureOf(true);
        EXPECT_EQ(resultOf(recognize(line.page, QImageIOHandler::TransformationNone, true, engine)), drawn)
            << qPrintable(drawn);
    }
}

TEST(TextRecognition, TheConfidenceOfALineOfCodeSaysNothingOfTheScriptOfItsLabel)
{
    // The model of the label's script is less sure of its word, and of the line as a whole: it read
    // the code around it worse. The word counts once, the line not at all, and the ink outweighs it.
    for (const auto &[drawn, family] : {std::pair<QString, QString>{"if 會議", "Noto Sans CJK TC"},
                                        std::pair<QString, QString>{"if 会议", "Noto Sans CJK SC"}}) {
        const DrawnLine line = drawnLine(drawn, family);
        const QString simplified = "if 会议", traditional = "if 會議";
        const bool drawnInTraditional = drawn == traditional;
        FakeEngine engine;
        for (const auto &[languages, text] : {std::pair{Languages::simplifiedEnglish, simplified},
                                              std::pair{Languages::traditionalEnglish, traditional}}) {
            const bool ofTheInk = (text == traditional) == drawnInTraditional;
            engine.readings[languages] = {Piece{line.box, text}};
            engine.confidenceOf[text] = ofTheInk ? 70 : 90;
            engine.wordsOf[text] = {Word{0, 2, line.across(0, 2), 90},
                                    Word{3, 2, line.across(3, 5), ofTheInk ? 80.0 : 91.0}};
        }
        EXPECT_EQ(resultOf(recognize(line.page, QImageIOHandler::TransformationNone, true, engine)), drawn)
            << qPrintable(drawn);
    }
}

TEST(TextRecognition, ALineThatReadsAlikeInBothScriptsKeepsItsSurerReading)
{
    // The Simplified model read a Traditional character of the first line, so the page is
    // Traditional; the second line (a name's time stamp) holds no character of one script alone,
    // so its surer reading wins whichever script that was.
    struct Case {
        double simplifiedConfidence, traditionalConfidence;
        QString stamp;
    } cases[] = {
        {92, 79, "我 上午9:14"},
        {79, 92, "我 上午9:14."},
        {90, 90, "我 上午9:14."},
    };
    auto [page, box] = drawnPage("會議報表", "Noto Sans CJK TC");
    const QRectF stampBox(0.05, 0.8, 0.5, 0.15);
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.readings[Languages::simplifiedEnglish] = {Piece{box, "会議报表"}, Piece{stampBox, "我 上午9:14"}};
        engine.readings[Languages::traditionalEnglish] = {Piece{box, "會議報表"}, Piece{stampBox, "我 上午9:14."}};
        engine.confidence[Languages::simplifiedEnglish] = c.simplifiedConfidence;
        engine.confidence[Languages::traditionalEnglish] = c.traditionalConfidence;
        EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), "會議報表\n" + c.stamp)
            << c.simplifiedConfidence;
    }
}

// The lines `engine` reads off a page of lines 0.2 apart, each read as given in either script.
QStringList linesRead(FakeEngine &engine, const QStringList &simplified, const QStringList &traditional)
{
    for (qsizetype i = 0; i < simplified.size(); ++i) {
        engine.readings[Languages::simplifiedEnglish].append(at(0.1 + 0.2 * double(i), simplified.at(i)));
        engine.readings[Languages::traditionalEnglish].append(at(0.1 + 0.2 * double(i), traditional.at(i)));
    }
    return resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)).split('\n');
}

TEST(TextRecognition, ALineWithStrongEvidenceKeepsItsScriptAgainstThePage)
{
    // Every line reads surer in Simplified, so the page is Simplified; on the second line the
    // Simplified model read a Traditional character, which only the ink can have shown it.
    FakeEngine engine;
    engine.confidence[Languages::simplifiedEnglish] = 95;
    engine.confidence[Languages::traditionalEnglish] = 80;
    EXPECT_EQ(linesRead(engine, {"会议", "发表會", "会议", "会议"}, {"會議", "發表會", "會議", "會議"}),
              QStringList({"会议", "發表會", "会议", "会议"}));
}

TEST(TextRecognition, ASimplifiedPageIsReadInTraditionalOnlyUntilItsVoteIsDecided)
{
    // Ten lines with forms of both scripts, each read surer by the page's own model; a line where
    // the Simplified model read a Traditional character (會), which keeps its script against the
    // page; a line written alike in both scripts. A Simplified page needs the Traditional reading
    // of its lines only until its vote is clear, and of the line that may keep its script; on a
    // Traditional page every line is written in Traditional, so every line is read in it.
    QStringList simplified, traditional;
    for (int n = 0; n < 10; ++n) {
        simplified << QString("会议%1").arg(n);
        traditional << QString("會議%1").arg(n);
    }
    simplified[9] = "会仪9"; // misread
    simplified << "发表會" << "文件";
    traditional << "發表會" << "文件";
    struct Case {
        double simplifiedConfidence, traditionalConfidence;
        std::map<QString, double> confidenceOf;
        int linesReadInTraditional, linesReadInSimplified;
        QStringList expected;
    } cases[] = {
        // Six lines (-1 each with their confidences): decided; the line of 會 (+1) opens it again
        // for four more.
        {95, 80, {}, 11, 12, simplified.mid(0, 10) + QStringList{"發表會", "文件"}},
        // A line read nearly as surely is settled too: no reading of it was ever surer by enough.
        {95, 80, {{"文件", 87}}, 11, 12, simplified.mid(0, 10) + QStringList{"發表會", "文件"}},
        // Lines read unsurely after that may still take their Traditional reading, if far surer.
        {95,
         80,
         {{"会仪9", 70}, {"文件", 80}, {"會議9", 99}},
         12,
         12,
         simplified.mid(0, 9) + QStringList{"会议9", "發表會", "文件"}},
        // The first six lines decide a Traditional page, whose other lines are then read in
        // Traditional alone.
        {80, 95, {}, 12, 6, traditional},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.confidence[Languages::simplifiedEnglish] = c.simplifiedConfidence;
        engine.confidence[Languages::traditionalEnglish] = c.traditionalConfidence;
        engine.confidenceOf = c.confidenceOf;
        for (qsizetype i = 0; i < simplified.size(); ++i) { // a page of twelve lines
            engine.readings[Languages::simplifiedEnglish].append(at(0.02 + 0.08 * double(i), simplified.at(i)));
            engine.readings[Languages::traditionalEnglish].append(at(0.02 + 0.08 * double(i), traditional.at(i)));
        }
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)).split('\n'), c.expected)
            << c.linesReadInTraditional;
        EXPECT_EQ(engine.linesRead(Languages::traditionalEnglish), c.linesReadInTraditional);
        EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), c.linesReadInSimplified);
    }
}

TEST(TextRecognition, APageWhoseFirstLinesVoteTraditionalReadsTheRestInTraditionalAlone)
{
    // Twenty-four lines with forms of both scripts, each read surer by the Traditional model; on one
    // line after the first ones the Traditional model read a Simplified character (会), which only
    // the ink can have shown it. The first six lines, read in both scripts, decide the page; the
    // others are read in Traditional alone but for that line, which keeps its script against the
    // page, and the four lines read while its evidence holds the vote open.
    FakeEngine engine;
    engine.confidence[Languages::simplifiedEnglish] = 80;
    engine.confidence[Languages::traditionalEnglish] = 95;
    QStringList expected;
    for (int n = 0; n < 24; ++n) {
        const bool crossed = n == 20;
        const QString simplified = QString(crossed ? "发表会%1" : "会议%1").arg(n),
                      traditional = QString(crossed ? "發表会%1" : "會議%1").arg(n);
        const QRectF box(0.1, 0.01 + 0.04 * double(n), 0.5, 0.03);
        engine.readings[Languages::simplifiedEnglish].append(Piece{box, simplified});
        engine.readings[Languages::traditionalEnglish].append(Piece{box, traditional});
        expected << (crossed ? simplified : traditional);
    }
    QImage page(200, 480, QImage::Format_RGB32);
    page.fill(Qt::white);
    // (Lines this close make paragraphs.)
    EXPECT_EQ(
        resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)).split(QRegularExpression("\\s")),
        expected);
    EXPECT_EQ(engine.linesRead(Languages::traditionalEnglish), 24);
    EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), 11);
}

TEST(TextRecognition, CharactersOfOneScriptThatTheOtherModelCouldNotReadTellThePagesScript)
{
    // One model read three characters of its script alone whose other forms the other model did
    // not read (it read noise, here 巾, in their place), though less surely than the noise.
    const std::pair<QString, QString> readings[] = {{"巾助插入", "書籤幫助插入"}, {"书签帮助", "巾助"}};
    for (const auto &[simplified, traditional] : readings) {
        const QString &expected = simplified.size() > traditional.size() ? simplified : traditional; // the three
        FakeEngine engine;
        engine.readings[Languages::simplifiedEnglish] = {at(0.1, simplified)};
        engine.readings[Languages::traditionalEnglish] = {at(0.1, traditional)};
        engine.confidenceOf = {{expected, 45}, {expected == simplified ? traditional : simplified, 50}};
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)), expected);
    }
}

TEST(TextRecognition, AnItemShownTwiceVotesForThePagesScriptOnce)
{
    // 撤销 is read surer in Simplified on both its lines; two Traditional lines outweigh it once,
    // not twice (the page's confidences, which decide a tie, lean to Simplified).
    FakeEngine engine;
    engine.confidenceOf = {{"撤销", 58}, {"撤銷", 32}, {"设置", 80}, {"設置", 95}, {"巾助插入", 50}, {"書籤幫助插入", 60}};
    EXPECT_EQ(linesRead(engine, {"撤销", "撤销", "设置", "巾助插入"}, {"撤銷", "撤銷", "設置", "書籤幫助插入"}),
              QStringList({"撤銷", "撤銷", "設置", "書籤幫助插入"}));
}

TEST(TextRecognition, EachLineTakesTheBetterReadingWrittenInThePagesScript)
{
    // Lines the ink cannot judge (a digit in each), so the readings' confidences tell the page's
    // script.
    struct Case {
        const char *name;
        double simplifiedConfidence, traditionalConfidence;
        std::map<QString, double> confidenceOf;
        QStringList simplified, traditional, expected;
    } cases[] = {
        {"one line much surer in Simplified does not turn a Traditional page",
         80,
         95,
         {{"发布4", 99}},
         {"会议1", "报表2", "设置3", "发布4"},
         {"會議1", "報表2", "設置3", "發布4"},
         {"會議1", "報表2", "設置3", "發布4"}},
        {"a line the page's model read as Latin noise takes the other reading in the page's script",
         80,
         95,
         {},
         {"会议1", "报表2", "设置3", "显示4"},
         {"會議1", "報表2", "設置3", "NER4"},
         {"會議1", "報表2", "設置3", "顯示4"}},
        {"a line the other model read far surer takes its reading in the page's script",
         95,
         80,
         {{"發布4", 99}, {"发市4", 70}},
         {"会议1", "报表2", "设置3", "发市4"},
         {"會議1", "報表2", "設置3", "發布4"},
         {"会议1", "报表2", "设置3", "发布4"}},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        for (qsizetype i = 0; i < c.simplified.size(); ++i) {
            engine.readings[Languages::simplifiedEnglish].push_back(at(0.1 + 0.2 * double(i), c.simplified[i]));
            engine.readings[Languages::traditionalEnglish].push_back(at(0.1 + 0.2 * double(i), c.traditional[i]));
        }
        engine.confidence[Languages::simplifiedEnglish] = c.simplifiedConfidence;
        engine.confidence[Languages::traditionalEnglish] = c.traditionalConfidence;
        engine.confidenceOf = c.confidenceOf;
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)).split('\n'), c.expected)
            << c.name;
    }
}

TEST(TextRecognition, ALineOfAPageIsWrittenInItsScriptWhateverItsModelMisread)
{
    // A Traditional page (each line read surer in Traditional). On the last line the Traditional
    // model read a character of Simplified alone: where the Simplified model did not read it there,
    // a glyph misread, not one the ink shows, so the line keeps the page's script and takes the
    // other reading, written in it; where both read it, but the Traditional model was surer of
    // its form of the word, too little to keep the line Simplified, it is written in Traditional.
    struct Case {
        const char *name;
        QString simplified, traditional, expected;
        std::map<QString, Words> wordsOf;
    } cases[] = {
        {"a name misread as another script's character", "学文博", "洁文博", "學文博", {}},
        {"a name misread in part", "何静", "体靜", "何靜", {}},
        {"a character of the other script that both read",
         "会议5",
         "會议5",
         "會議5",
         {{"会议5", {Word{0, 3, QRectF(0.1, 0.9, 0.5, 0.05), 60}}},
          {"會议5", {Word{0, 3, QRectF(0.1, 0.9, 0.5, 0.05), 95}}}}},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.confidence[Languages::simplifiedEnglish] = 80;
        engine.confidence[Languages::traditionalEnglish] = 95;
        engine.wordsOf = c.wordsOf;
        EXPECT_EQ(linesRead(engine, {"会议1", "报表2", "设置3", "发布4", c.simplified},
                            {"會議1", "報表2", "設置3", "發布4", c.traditional}),
                  QStringList({"會議1", "報表2", "設置3", "發布4", c.expected}))
            << c.name;
    }
}



TEST(TextRecognition, WhereNoLineTellsTheScriptsApartTheLabelsQuotedInCodeVote)
{
    // One line of code, its label read as letters by every model with English; in Chinese alone
    // each model reads it in its own forms, equally sure, so only the ink can tell.
    struct Case {
        QString drawn, family, simplified, traditional, expected;
        int traditionalPasses;
    } cases[] = {
        {"f(\"替換\")", "Noto Sans CJK TC", "f(\"替换\")", "f(\"替換\")", "f(\"替換\")", 1},
        {"f(\"替换\")", "Noto Sans CJK SC", "f(\"替换\")", "f(\"替換\")", "f(\"替换\")", 1},
        // No label read as Chinese: nothing to read in Traditional.
        {"f(\"Do\")", "Noto Sans CJK SC", "f(\"Do\")", "f(\"Do\")", "f(\"S9t\")", 0},
    };
    for (const Case &c : cases) {
        const DrawnLine line = drawnLine(c.drawn, c.family);
        const QString noise = "f(\"S9t\")";
        FakeEngine engine;
        engine.lines = QList<QRectF>{line.box};
        for (Languages languages : {Languages::english, Languages::simplifiedEnglish, Languages::traditionalEnglish})
            engine.readings[languages] = {Piece{line.box, noise}};
        engine.confidenceOf[noise] = 80;
        engine.wordsOf[noise] = {Word{0, 2, line.across(0, 2), 96}, Word{2, 5, line.across(2, c.drawn.size()), 60}};
        for (const auto &[languages, text] : {std::pair{Languages::simplified, c.simplified},
                                              std::pair{Languages::traditional, c.traditional}}) {
            engine.readings[languages] = {Piece{line.box, text}};
            engine.wordsOf[text] = {Word{0, 2, line.across(0, 2), 90},
                                    Word{2, text.size() - 2, line.across(2, text.size()), 90}};
        }
        EXPECT_EQ(resultOf(recognize(line.page, QImageIOHandler::TransformationNone, false, engine)), c.expected)
            << qPrintable(c.drawn);
        EXPECT_EQ(engine.calls(Languages::traditional), c.traditionalPasses) << qPrintable(c.drawn);
    }
}

TEST(PageVote, WhichModelWasSurerOfALineOfIdeographsCountsOnceForItsWordsAndItself)
{
    // A blank page, so that the ink tells nothing and the models' confidences alone are left.
    QImage blank(200, 40, QImage::Format_Grayscale8);
    blank.fill(255);
    const QRectF box(0.1, 0.2, 0.5, 0.5);
    struct Case {
        QString simplified;
        double confidenceS;
        QString traditional;
        double confidenceT;
        bool oneWord; // read as one word, of which each model was as sure as of the line
        double votes;
    } cases[] = {
        {"会议报表", 80, "會議報表", 95, false, 1},
        {"会议报表", 95, "會議報表", 80, false, -1},
        // A menu item's one word: its confidence is the line's, and counts once.
        {"属性", 73, "屬性", 95, true, 1},
        {"属性", 95, "屬性", 73, true, -1},
        // A comment in code, read as one word: its marks do not make its confidence count again.
        {"# 会议报表", 80, "# 會議報表", 95, true, 1},
        // Readings that differ in what was read, not in forms (东 is no form of 消): the surer
        // one read the glyph better, whatever its script.
        {"已取东", 58, "已取消", 65, false, 0},
    };
    for (const Case &c : cases) {
        auto readingOf = [&](const QString &text, double confidence) {
            const Words words = c.oneWord ? Words{Word{0, text.size(), box, confidence}} : Words{};
            return Reading{{Piece{box, text}}, {confidence}, {words}};
        };
        PageVote page;
        countInVote(page, blank, readingOf(c.simplified, c.confidenceS), readingOf(c.traditional, c.confidenceT), 0);
        EXPECT_DOUBLE_EQ(page.votes, c.votes) << qPrintable(c.simplified) << " " << c.confidenceS;
    }
}

TEST(PageVote, AModelsConfidenceCountsNothingAgainstInkThatClearlyLooksLikeTheOtherForm)
{
    // A comment in code: the model of the other script is far surer of each of its words and of the
    // line, as it was on small code pages, but the ink is plain.
    const QString simplified = "# 如果缓存过期就重新下载", traditional = "# 如果緩存過期就重新下載";
    for (const auto &[drawn, family] :
         {std::pair{simplified, QString("Noto Sans CJK SC")}, std::pair{traditional, QString("Noto Sans CJK TC")}}) {
        const DrawnLine line = drawnLine(drawn, family);
        const bool drawnInTraditional = drawn == traditional;
        auto readingOf = [&](const QString &text) {
            const double confidence = (text == traditional) == drawnInTraditional ? 70 : 95;
            const Words words{Word{0, 1, line.across(0, 1), 90}, Word{2, 4, line.across(2, 6), confidence},
                              Word{6, 7, line.across(6, 13), confidence}};
            return Reading{{Piece{line.box, text}}, {confidence}, {words}};
        };
        PageVote page;
        countInVote(page, line.page.convertToFormat(QImage::Format_Grayscale8), readingOf(simplified),
                    readingOf(traditional), 0);
        EXPECT_EQ(page.isTraditional(), drawnInTraditional) << qPrintable(drawn) << " " << page.votes;
    }
}

TEST(PageVote, TheInkTellsACharacterOneModelMisreadFromTheOneDrawn)
{
    const struct {
        QString drawn, simplified;
        double confidenceS;
        QString traditional;
        double confidenceT;
        QString expected;
    } cases[] = {
        // The other model surer of its misreading: the ink keeps the right reading.
        {"同步", "同步", 80, "同縣", 93, "同步"},
        // The other model about as sure of the right one as this one of its misreading: it is taken.
        {"替换", "蔡换", 84, "替換", 92, "替换"},
        // This model far surer: the ink alone does not overturn it.
        {"替换", "蔡换", 95, "替換", 80, "蔡换"},
    };
    for (const auto &c : cases) {
        const DrawnLine line = drawnLine(c.drawn, "Noto Sans CJK SC");
        auto readingOf = [&](const QString &text, double confidence) {
            return Reading{{Piece{line.box, text}}, {confidence}, {Words{}}};
        };
        PageVote page;
        page.votes = -1; // Simplified
        page.evidence.append(LineScript{});
        const Reading simplified = readingOf(c.simplified, c.confidenceS);
        const Pieces out = chooseScript(line.page.convertToFormat(QImage::Format_Grayscale8), simplified, readingOf(c.traditional, c.confidenceT),
                                        simplified.pieces, {0}, page);
        EXPECT_EQ(out.first().text, c.expected) << qPrintable(c.simplified) << " " << c.confidenceS;
    }
}

} // namespace
