#include "FakeEngine.h"
#include "Recognition/TextRecognition.h"

#include <gtest/gtest.h>

using namespace TextRecognition;
using namespace TextRecognitionTesting;

namespace {

TEST(TextRecognition, ALineReadAsLatinNoiseIsReadAgainInChineseAlone)
{
    auto [page, box] = drawnPage("會議室", "Noto Sans CJK TC");
    FakeEngine engine;
    engine.readings[Languages::simplifiedEnglish] = {Piece{box, "RE"}}; // two letters for a wide line
    engine.readings[Languages::traditionalEnglish] = {Piece{box, "RE"}};
    engine.readings[Languages::simplified] = {Piece{box, "会议室"}};
    engine.readings[Languages::traditional] = {Piece{box, "會議室"}};
    engine.confidence[Languages::simplifiedEnglish] = 80;
    EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), "會議室");
    EXPECT_EQ(engine.calls(Languages::traditionalEnglish), 0);
    EXPECT_EQ(engine.calls(Languages::traditional), 1);
}

TEST(TextRecognition, MenuBarLabelsReadAsLatinNoiseTakeTheirChineseReadingWhereItFillsTheirInk)
{
    // Two labels a full-width space apart, read surely as Latin and less surely alone in Chinese,
    // with a quote mark at a label's side; the gap between them holds no ideograph.
    auto [page, box] = drawnPage("格式\u3000视图", "Noto Sans CJK SC");
    struct Case {
        QString alone;
        QString expected;
    } cases[] = {
        {"格式 “视图", "格式 视图"}, // the quote, paired with none, is a gap read as a mark
        {"格式视图", "格式视图"},
        {"格 视", "BX AB"}, // half as many ideographs as the ink holds
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.readings[Languages::simplifiedEnglish] = {Piece{box, "BX AB"}};
        engine.readings[Languages::simplified] = {Piece{box, c.alone}};
        engine.readings[Languages::traditional] = {Piece{box, c.alone}};
        engine.confidence[Languages::simplifiedEnglish] = 80;
        engine.confidence[Languages::simplified] = 60;
        EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), c.expected)
            << qPrintable(c.alone);
    }
}

TEST(TextRecognition, AShortWordReadAsLatinNoiseInAChineseLineIsReadAgainInChinese)
{
    // A menu bar of 10 px high labels on a 200 px page: the label between 文件 and 视图 read as "BE",
    // two letters in the room of two ideographs; "md" is as wide as its letters, and as high as
    // letters are beside ideographs, and stays.
    const QRectF line(0.1, 0.1, 0.6, 0.1), label(0.25, 0.1, 0.1, 0.1), type(0.55, 0.125, 0.06, 0.075);
    const QString read = "文件 BE 视图 md";
    const Words words{Word{0, 2, QRectF(0.1, 0.1, 0.1, 0.1), 90}, Word{3, 2, label, 90},
                      Word{6, 2, QRectF(0.4, 0.1, 0.1, 0.1), 90}, Word{9, 2, type, 90}};
    struct Case {
        QString again;
        double confidence;
        QString expected;
    } cases[] = {
        {"编辑", 20, "编辑"}, // unsure alone, but two ideographs fill the label's room
        {"编", 20, "BE"}, // one ideograph does not, and is less sure
        {"编", 95, "编"},
        {"", -1, "BE"},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        for (Languages languages : {Languages::simplifiedEnglish, Languages::traditionalEnglish})
            engine.readings[languages] = {Piece{line, read}};
        engine.wordsOf[read] = words;
        engine.lines = QList<QRectF>{line};
        engine.readings[Languages::simplified] = {Piece{label, c.again}, Piece{type, "钉"}};
        engine.readings[Languages::traditional] = {Piece{label, c.again}, Piece{type, "釘"}};
        engine.confidenceOf[c.again] = c.confidence;
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)),
                  "文件 " + c.expected + " 视图 md")
            << qPrintable(c.again);
    }
}

TEST(TextRecognition, FiguresReadForALabelInAChineseLineTakeOnlyIdeographsThatFillIt)
{
    // A menu bar of 10 px high labels on a 200 px page: figures in the room of two ideographs, or
    // as narrow as figures are.
    const QRectF line(0.1, 0.1, 0.6, 0.1), wide(0.25, 0.1, 0.1, 0.1), narrow(0.25, 0.1, 0.06, 0.1);
    struct Case {
        QString figures;
        QRectF box;
        QString again;
        QString expected;
    } cases[] = {
        {"88", wide, "书签", "书签"},
        {"#8", wide, "视图", "视图"},
        {"88", wide, "签", "88"}, // one ideograph, however sure
        {"88", narrow, "书签", "88"},
        {"9:30", wide, "书签", "9:30"}, // a time
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        const QString read = "文件 " + c.figures + " 视图";
        for (Languages languages : {Languages::simplifiedEnglish, Languages::traditionalEnglish})
            engine.readings[languages] = {Piece{line, read}};
        engine.wordsOf[read] = {Word{0, 2, QRectF(0.1, 0.1, 0.1, 0.1), 95}, Word{3, c.figures.size(), c.box, 95},
                                Word{4 + c.figures.size(), 2, QRectF(0.5, 0.1, 0.1, 0.1), 95}};
        engine.lines = QList<QRectF>{line};
        engine.readings[Languages::simplified] = {Piece{c.box, c.again}};
        engine.readings[Languages::traditional] = {Piece{c.box, c.again}};
        engine.confidenceOf[c.again] = 96;
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine)),
                  "文件 " + c.expected + " 视图")
            << qPrintable(c.figures) << " " << qPrintable(c.again);
    }
}

TEST(TextRecognition, AFewUnsureLettersWhereALabelStandsAreReadAgainInChinese)
{
    // A toolbar of 10 px high labels on a 200 px page: a label read as three letters, in the row of
    // the others, where its ink is as high and as wide as three letters beside ideographs, or on a
    // line of its own, which they fit as well as the room of two ideographs.
    const QRectF row(0.1, 0.1, 0.6, 0.1), label(0.3, 0.125, 0.06, 0.075), own(0.3, 0.3, 0.1, 0.1);
    struct Case {
        const char *name;
        double confidence;
        QString again;
        double againConfidence;
        QString expected, gone;
    } cases[] = {
        {"unsure letters", 70, "上传", 85, "上传", "Efe"},
        {"sure letters", 95, "上传", 85, "Efe", "上传"},
        {"a less sure ideograph that does not fill the label", 70, "上", 50, "Efe", "上"},
    };
    for (const Case &c : cases) {
        for (bool alone : {false, true}) {
            FakeEngine engine;
            const QRectF box = alone ? own : label;
            const QString line = alone ? "文件 视图" : "文件 Efe 视图";
            const Words words{Word{0, 2, QRectF(0.1, 0.1, 0.1, 0.1), 95}, Word{alone ? 3 : 7, 2, QRectF(0.5, 0.1, 0.1, 0.1), 95}};
            engine.lines = alone ? QList<QRectF>{row, own} : QList<QRectF>{row};
            for (Languages languages : {Languages::simplifiedEnglish, Languages::traditionalEnglish})
                engine.readings[languages] = {Piece{row, line}, Piece{own, "Efe"}};
            engine.readings[Languages::english] = {Piece{own, "Efe"}};
            engine.wordsOf[line] = alone ? words : Words{words.at(0), Word{3, 3, label, c.confidence}, words.at(1)};
            engine.wordsOf["Efe"] = {Word{0, 3, own, c.confidence}};
            engine.confidenceOf["Efe"] = c.confidence;
            engine.readings[Languages::simplified] = {Piece{box, c.again}};
            engine.readings[Languages::traditional] = {Piece{box, c.again}};
            engine.confidenceOf[c.again] = c.againConfidence;
            const QString read = resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine));
            EXPECT_TRUE(read.contains(c.expected) && !read.contains(c.gone))
                << c.name << (alone ? " alone: " : " in a row: ") << qPrintable(read);
        }
    }
}

TEST(TextRecognition, ARowOfLabelsTheOtherModelReadAsNoiseIsReadAgainLabelByLabel)
{
    // A menu bar of 10 px high labels on a 200 px page, read in Simplified with English first, and
    // an item under it; the Traditional model with English reads every label as letters it is
    // unsure of.
    const QRectF row(0.1, 0.1, 0.6, 0.1), item(0.1, 0.3, 0.2, 0.1);
    const QList<QRectF> labels{QRectF(0.1, 0.1, 0.1, 0.1), QRectF(0.3, 0.1, 0.1, 0.1), QRectF(0.5, 0.1, 0.1, 0.1)};
    auto wordsAt = [&](double confidence) {
        Words out;
        for (qsizetype k = 0; k < labels.size(); ++k)
            out.append(Word{3 * k, 2, labels.at(k), confidence});
        return out;
    };
    struct Case {
        const char *name;
        QStringList alone;
        QString expected;
    } cases[] = {
        {"its labels read in Traditional alone tell the page's script", {"編輯", "歷史", "窗口"}, "編輯 歷史 窗口"},
        {"labels read as noise again change nothing", {"Sh", "ES", "go"}, "编辑 历史 窗口"},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.lines = QList<QRectF>{row, item};
        engine.readings[Languages::simplifiedEnglish] = {Piece{row, "编辑 历史 窗口"}, Piece{item, "设置"}};
        engine.readings[Languages::traditionalEnglish] = {Piece{row, "Sh ES go"}, Piece{item, "設置"}};
        engine.wordsOf["编辑 历史 窗口"] = wordsAt(80);
        engine.wordsOf["Sh ES go"] = wordsAt(50);
        engine.confidenceOf["编辑 历史 窗口"] = 80;
        engine.confidenceOf["Sh ES go"] = 50;
        for (qsizetype k = 0; k < labels.size(); ++k) {
            engine.readings[Languages::traditional].append(Piece{labels.at(k), c.alone.at(k)});
            engine.wordsOf[c.alone.at(k)] = {Word{0, 2, labels.at(k), 95}};
            engine.confidenceOf[c.alone.at(k)] = 95;
        }
        const QString read = resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine));
        EXPECT_TRUE(read.startsWith(c.expected)) << c.name << ": " << qPrintable(read);
    }
}

TEST(TextRecognition, ARowReadAgainAsUnsurelyAsItsOwnReadingDoesNotOutweighIt)
{
    // A toolbar row the Simplified model read unsurely and the Traditional one as letters; read
    // again alone, the Traditional model fills a label's room with another word, just as unsure.
    const QRectF row(0.1, 0.1, 0.4, 0.1), item(0.1, 0.3, 0.2, 0.1);
    const QRectF first(0.1, 0.1, 0.1, 0.1), second(0.3, 0.1, 0.1, 0.1);
    FakeEngine engine;
    engine.lines = QList<QRectF>{row, item};
    engine.readings[Languages::simplifiedEnglish] = {Piece{row, "设置 打印"}, Piece{item, "打开"}};
    engine.readings[Languages::traditionalEnglish] = {Piece{row, "i ae"}, Piece{item, "打開"}};
    engine.readings[Languages::traditional] = {Piece{first, "組置"}, Piece{second, "打印"}};
    engine.confidenceOf["设置 打印"] = 30;
    engine.confidenceOf["i ae"] = 45;
    // The item under it is Simplified.
    engine.wordsOf["打开"] = {Word{0, 2, item, 95}};
    engine.wordsOf["打開"] = {Word{0, 2, item, 60}};
    engine.wordsOf["i ae"] = {Word{0, 1, first, 45}, Word{2, 2, second, 45}};
    engine.confidenceOf["組置"] = 19;
    engine.confidenceOf["打印"] = 40;
    const QString read = resultOf(recognize(image, QImageIOHandler::TransformationNone, true, engine));
    EXPECT_TRUE(read.startsWith("设置 打印")) << qPrintable(read);
    EXPECT_EQ(engine.linesRead(Languages::traditional), 2);
}

TEST(TextRecognition, AShortQuotedWordReadAsLatinNoiseOnAChinesePageIsReadAgainInChinese)
{
    // A line of code read surely in English but for the label it quotes, on a page with a
    // Chinese comment or without one.
    const QRectF comment(0.1, 0.1, 0.5, 0.05), code(0.1, 0.3, 0.8, 0.05);
    struct Case {
        const char *name;
        bool chinesePage;
        QString quoted;
        QRectF box;
        double confidence;
        QString expected;
    } cases[] = {
        {"noise", true, "\"BE\")", QRectF(0.7, 0.3, 0.15, 0.05), 40, "return open(path, \"编辑\")"},
        {"no Chinese on the page", false, "\"BE\")", QRectF(0.7, 0.3, 0.15, 0.05), 40, "return open(path, \"BE\")"},
        {"a sure Latin word", true, "\"OK\")", QRectF(0.7, 0.3, 0.08, 0.05), 95, "return open(path, \"OK\")"},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        const QString line = "return open(path, " + c.quoted;
        engine.lines = c.chinesePage ? QList<QRectF>{comment, code} : QList<QRectF>{code};
        engine.readings[Languages::english] = {Piece{comment, "# iEH"}, Piece{code, line}};
        engine.confidenceOf["# iEH"] = 50;
        engine.readings[Languages::simplifiedEnglish] = {Piece{comment, "# 读取配置"}, Piece{code, line}};
        engine.readings[Languages::traditionalEnglish] = {Piece{comment, "# 讀取配置"}, Piece{code, line}};
        engine.wordsOf[line] = {Word{0, 6, QRectF(0.1, 0.3, 0.2, 0.05), 96},
                                Word{7, 11, QRectF(0.35, 0.3, 0.3, 0.05), 96},
                                Word{18, c.quoted.size(), c.box, c.confidence}};
        engine.readings[Languages::simplified] = {Piece{c.box, "\"编辑\")"}};
        engine.readings[Languages::traditional] = {Piece{c.box, "\"編輯\")"}};
        engine.confidenceOf["\"编辑\")"] = engine.confidenceOf["\"編輯\")"] = 80;
        const QStringList read =
            resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)).split('\n');
        EXPECT_EQ(read.last(), c.expected) << c.name;
    }
}

TEST(TextRecognition, ALabelQuotedInCodeReadAsNoiseTakesTheIdeographsOfItsLineReadInChineseAlone)
{
    // A page of one line of code whose label no model read as Chinese; read whole in Chinese alone,
    // the line holds the label's two ideographs in the room of the quoted word.
    const QRectF code(0.1, 0.3, 0.45, 0.05), label(0.45, 0.3, 0.1, 0.05);
    const QString chinese = "return width(count，\"剪切\")";
    struct Case {
        const char *name;
        QString quoted;
        double confidence;
        QString again;
        QString expected;
        int readAlone;
    } cases[] = {
        {"marks", "\"S9t]\")", 80, chinese, "return width(count, \"剪切\")", 1},
        {"unsure letters", "\"GA\")", 40, chinese, "return width(count, \"剪切\")", 1},
        {"no ideographs read", "\"S9t]\")", 80, "return width(count，\"S9t]\")", "return width(count, \"S9t]\")", 1},
        {"a sure word", "\"total\")", 96, chinese, "return width(count, \"total\")", 0},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        const QString line = "return width(count, " + c.quoted;
        engine.lines = QList<QRectF>{code};
        for (Languages languages : {Languages::english, Languages::simplifiedEnglish, Languages::traditionalEnglish})
            engine.readings[languages] = {Piece{code, line}};
        engine.confidenceOf[line] = 80;
        engine.wordsOf[line] = {Word{0, 6, QRectF(0.1, 0.3, 0.1, 0.05), 96},
                                Word{7, 13, QRectF(0.22, 0.3, 0.25, 0.05), 96},
                                Word{20, c.quoted.size(), label, c.confidence}};
        engine.readings[Languages::simplified] = {Piece{code, c.again}};
        engine.confidenceOf[c.again] = 20;
        engine.wordsOf[c.again] = {Word{0, 6, QRectF(0.1, 0.3, 0.1, 0.05), 60},
                                   Word{7, c.again.size() - 7, QRectF(0.2, 0.3, 0.35, 0.05), 12}};
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)), c.expected) << c.name;
        EXPECT_EQ(engine.calls(Languages::simplified), c.readAlone) << c.name;
    }
}


} // namespace
