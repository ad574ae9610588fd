/*
 * Runs whole recognition requests against a scripted engine and checks the text or positions that
 * come back, and how much reading it took to get them. A test fills the engine's readings and
 * confidences per language set, starts a request, waits for its future and then looks at the
 * engine's counters. The engine is a local that pool threads use while a request runs, so it is
 * filled before the request starts and outlives it. The last tests check the rounding of boxes to
 * pixels and the JSON form of a line without an engine.
 */
#include "FakeEngine.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionPage.h"

#include <gtest/gtest.h>
#include <QThreadPool>
#include <thread>

using namespace TextRecognition;
using namespace TextRecognitionTesting;

namespace {

// Each case has two lines: a first one that is Chinese throughout and has no English reading, and
// a second one that varies. The counts of lines read per language set show which models were asked
// for the second line, which the text alone can't tell: "Hello" comes out both when the Chinese
// model was asked and when it was not.
TEST(TextRecognition, ReadsInChineseOnlyTheLinesThatEnglishCannotReadSurely)
{
    const QRectF word(0.1, 0.3, 0.08, 0.05), wide(0.1, 0.3, 0.5, 0.05); // 16 and 100 by 5 pixels
    // The confidences lie on both sides of the limits. The wide "Hello" is left to English at 95
    // and read in Chinese too at 94; the plain words "if width > 94:" are left to English at 75
    // and lose to the Chinese reading at 74.
    struct Case {
        const char *name;
        QRectF box;
        QString english;
        double englishConfidence;
        QString first; // the Simplified+English reading
        // Counts the first line too: 1 means that the second line was settled by its English
        // reading, 2 that it was read in Chinese as well.
        int linesReadInChinese;
        QString expected;
    } cases[] = {
        {"sure English", word, "Hello", 95, "He1lo", 1, "Hello"},
        {"unsure English, Latin in Chinese too", word, "Hello", 80, "He1lo", 2, "Hello"},
        {"unsure English of Chinese", word, "Hdlo", 80, "你好", 2, "你好"},
        {"sure, but too few letters for its width", wide, "RE", 95, "你好", 2, "你好"},
        {"surest and long, though too few letters for its width", wide, "Hello", 95, "He1lo", 1, "Hello"},
        {"sure and long, too few letters for its width", wide, "Hello", 94, "He1lo", 2, "Hello"},
        {"unsure English, the Chinese model clearly surer of its Latin", word, "Ctri+V", 70, "Ctrl+V", 2, "Ctrl+V"},
        {"unsure English, the Chinese model reads a key combination", word, "CtritH", 85, "Ctrl+H", 2, "Ctrl+H"},
        {"unsure English reads the key combination", word, "Ctrl+H", 85, "Ctri+H", 2, "Ctrl+H"},
        {"fairly sure English of plain words", word, "if width > 94:", 75, "if width > 94；", 1, "if width > 94:"},
        {"fairly sure English quoting a name", word, "x = get(\"timeout\")", 80, "x = get{\"timeout\")", 1,
         "x = get(\"timeout\")"},
        {"plain words, less sure", word, "if width > 94:", 74, "if width > 94；", 2, "if width > 94；"},
        {"plain words but a short capitalised one", word, "timeout RAT 30", 85, "timeout 改成 30", 2,
         "timeout 改成 30"},
        {"fairly sure English quoting noise", word, "return name(\"Btt\")", 85, "return name(\"导入\")", 2,
         "return name(\"导入\")"},
        {"fairly sure English, one word", word, "David,", 85, "David。", 2, "David。"},
        {"fairly sure English of a file's name", word, "Archive_22.zip", 80, "Archive_22.2ip", 1, "Archive_22.zip"},
        {"a file's name in capitals", word, "SHERE.zip", 85, "合同草案.zip", 2, "合同草案.zip"},
    };
    // The flag must change neither the text nor the number of lines that each model reads.
    for (bool inBackground : {false, true})
        for (const Case &c : cases) {
            FakeEngine engine;
            engine.readings[Languages::simplifiedEnglish] = {at(0.1, "第一行"), Piece{c.box, c.first}};
            // The second line has no Traditional reading here. Where it holds Chinese it is still
            // asked for and counted, but nothing comes back, so "你好" stays as the Simplified model
            // read it.
            engine.readings[Languages::traditionalEnglish] = {at(0.1, "第一行")};
            engine.readings[Languages::english] = {Piece{c.box, c.english}};
            engine.confidence[Languages::english] = c.englishConfidence;
            // Read unsurely, so that another reading could still be taken.
            engine.confidenceOf = {{"第一行", 80}, {"你好", 80}};
            QString text = resultOf(recognize(image, QImageIOHandler::TransformationNone, inBackground, engine));
            EXPECT_EQ(text, "第一行\n" + c.expected) << c.name;
            // English is asked for both lines, though it has a reading of the second alone.
            EXPECT_EQ(engine.linesRead(Languages::english), 2) << c.name;
            EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), c.linesReadInChinese) << c.name;
            // The Traditional reading only for the lines that hold Chinese.
            EXPECT_EQ(engine.linesRead(Languages::traditionalEnglish), hasCJK(c.first) ? 2 : 1) << c.name;
        }
}

// Chinese with English reads figures, dates, key combinations and code better; anything else it
// reads as Latin noise about as often as it reads it right, at twice the cost of Chinese alone.
TEST(TextRecognition, ALineIsReadWithEnglishOnlyWhereItsEnglishReadingHoldsFiguresOrCode)
{
    const QRectF box(0.1, 0.3, 0.5, 0.05);
    // One confidence does not settle a case: at 20 the date 2025/04/25 still calls for Chinese
    // with English, while "3:4B 12" at 20 for both words does not.
    struct Case {
        const char *name;
        QString english;
        // One confidence for each word between spaces, in order; an empty list stands for an
        // engine that gave no words.
        QList<double> wordConfidences;
        // Whether the line is then read by the sets of Chinese alone rather than those of Chinese
        // with English.
        bool alone;
    } cases[] = {
        {"Latin noise, every word unsure", "BRERA EF", {12, 25}, true},
        {"a word read at least fairly surely", "BRERA EF", {12, 35}, true},
        {"small letters", "Docker nginx.conf", {80, 80}, true},
        {"a time", "3:48", {70}, false},
        {"a date read unsurely", "2025/04/25", {20}, false},
        {"figures read unsurely, joined to letters", "3:4B 12", {20, 20}, true},
        {"a key combination", "RE Ctrl+C", {20, 80}, false},
        {"a mark of code", "# RE", {70, 20}, false},
        {"a file's type", "SHR.pdf", {70}, false},
        {"no words given", "BRERA", {}, false},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.readings[Languages::english] = {Piece{box, c.english}};
        // So low that no English reading is kept and every case goes on to a Chinese one.
        engine.confidence[Languages::english] = 20;
        Words words;
        qsizetype start = 0;
        for (double confidence : c.wordConfidences) {
            // A word runs to the next space, or to the end of the text for the last one. "BRERA
            // EF" gives start 0, length 5, then start 6, length 2; the start skips the space
            // itself.
            const qsizetype end = c.english.indexOf(' ', start) < 0 ? c.english.size() : c.english.indexOf(' ', start);
            words.append(Word{start, end - start, box, confidence});
            start = end + 1;
        }
        engine.wordsOf[c.english] = words;
        // The four Chinese sets read the same text, so the result is the same whichever ran, and
        // only the counts below tell them apart.
        for (Languages chinese : {Languages::simplifiedEnglish, Languages::simplified, Languages::traditionalEnglish,
                                  Languages::traditional})
            engine.readings[chinese] = {Piece{box, "你好"}};
        EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)), "你好") << c.name;
        EXPECT_EQ(engine.linesRead(Languages::simplified), c.alone ? 1 : 0) << c.name;
        EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), c.alone ? 0 : 1) << c.name;
        // The other script in the same languages as the first reading.
        EXPECT_EQ(engine.linesRead(Languages::traditional), c.alone ? 1 : 0) << c.name;
        EXPECT_EQ(engine.linesRead(Languages::traditionalEnglish), c.alone ? 0 : 1) << c.name;
    }
}

// What is expected is often in neither reading as a whole. "index_limit(name)" has the small l of
// the English reading and the spacing of the Chinese one; the last case takes its label from the
// Chinese reading and the quote before it from the English. In the case of the brace both models
// read "}", so only the pairing with the open "(" can give the ")".
TEST(TextRecognition, LinesOfCodeTakeTheEnglishReadingsLatinAndTheirMarksInPairs)
{
    // Three lines of code under a Chinese comment, each read unsurely in English first.
    const QRectF comment(0.1, 0.1, 0.5, 0.05);
    struct Case {
        const char *name;
        QString english, chinese;
        double englishConfidence, chineseConfidence;
        QString expected;
    } cases[] = {
        {"full-width marks and no ideograph", "return result(path, \"result\")",
         "return resutttpath，\"resutt'\")", 65, 71, "return result(path, \"result\")"},
        {"case where the Chinese model was far surer", "def index_limit (name):", "def index_Limit(name):", 46, 87,
         "def index_limit(name):"},
        {"a brace for a bracket", "def user_id_retry(total}:", "def user_id_retry(total}:", 83, 83,
         "def user_id_retry(total):"},
        {"a quote lost before a label", "return index(timeout, \"4§/\\\")", "return index(timeout,缩小\")", 73, 85,
         "return index(timeout,\"缩小\")"},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        const QRectF code(0.1, 0.3, 0.8, 0.05);
        // The boxes of the lines are set outright, so that the comment and the code are two lines
        // whatever the picture holds.
        engine.lines = QList<QRectF>{comment, code};
        engine.readings[Languages::english] = {Piece{comment, "# iEH"}, Piece{code, c.english}};
        // Unsure noise, so that the comment gets its Chinese reading and the code stands on a page
        // with Chinese.
        engine.confidenceOf["# iEH"] = 50;
        engine.confidenceOf[c.english] = c.englishConfidence;
        engine.readings[Languages::simplifiedEnglish] = {Piece{comment, "# 读取配置"}, Piece{code, c.chinese}};
        // The code reads the same in both Chinese sets, so the choice of script can't change it;
        // only the comment differs.
        engine.readings[Languages::traditionalEnglish] = {Piece{comment, "# 讀取配置"}, Piece{code, c.chinese}};
        engine.confidenceOf[c.chinese] = c.chineseConfidence;
        const QStringList read =
            resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)).split('\n');
        // The comment comes first, so the last line is the code.
        EXPECT_EQ(read.last(), c.expected) << c.name;
    }
}

TEST(TextRecognition, TheOtherScriptsReadingOfALineHasTheLettersTheInkTellsMendedToo)
{
    // "limit = 設置" drawn in a code font; both Chinese models read its small l as a capital L, and
    // the English model reads the line as noise. The page is Traditional, so the line takes its
    // Traditional reading, made after the Simplified one.
    const QString drawn = "limit = 設置";
    auto [page, box] = drawnPage(drawn, "DejaVu Sans Mono");
    QFont font("DejaVu Sans Mono");
    // The font has to match the one the page was drawn with: the word boxes are measured from it,
    // and boxes beside the ink would set the letters against the wrong strokes.
    font.setPixelSize(28);
    const QFontMetrics metrics(font);
    // The text starts 20 pixels from the left, with its baseline one ascent below 20.
    const QPoint origin(20, 20 + metrics.ascent());
    // The box of a word's ink: its bounding rectangle at the baseline, moved right by the advance
    // of the text before it, then divided by the page's 360 by 80 pixels, since boxes are
    // fractions of the page.
    auto wordBox = [&](const QString &upTo, const QString &word) {
        const QRect ink = metrics.boundingRect(word).translated(origin + QPoint(metrics.horizontalAdvance(upTo), 0));
        return QRectF(ink.left() / 360.0, ink.top() / 80.0, ink.width() / 360.0, ink.height() / 80.0);
    };
    // Start, length, box and confidence. The two Chinese readings have their words at the same
    // places, so one list serves both.
    const Words words{
        {0, 5, wordBox("", "limit"), 80}, {6, 1, wordBox("limit ", "="), 90}, {8, 2, wordBox("limit = ", "設置"), 90}};
    FakeEngine engine;
    engine.readings[Languages::english] = {Piece{box, "Lirnit = &#"}};
    engine.confidenceOf["Lirnit = &#"] = 40;
    engine.readings[Languages::simplifiedEnglish] = {Piece{box, "Limit = 设置"}};
    engine.readings[Languages::traditionalEnglish] = {Piece{box, "Limit = 設置"}};
    // The Traditional reading is surer, 90 to 70, so it is the one taken, and the one whose
    // capital L has to be mended.
    engine.confidenceOf["Limit = 设置"] = 70;
    engine.confidenceOf["Limit = 設置"] = 90;
    engine.wordsOf["Limit = 设置"] = words;
    engine.wordsOf["Limit = 設置"] = words;
    EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, false, engine)), drawn);
}

// `count` lines "第0行", "第1行"... down the page, `step` apart and `height` high.
Pieces numberedRows(int count, double step, double height)
{
    // The rows stay on the page while 0.02 + (count - 1) * step + height is at most 1: forty rows
    // of step 0.024 and height 0.016 end at 0.972. A step larger than the height keeps a gap
    // between them.
    Pieces rows;
    for (int i = 0; i < count; ++i)
        rows.append(Piece{QRectF(0.1, 0.02 + i * step, 0.3, height), QString("第%1行").arg(i)});
    return rows;
}

TEST(TextRecognition, IdeographsReadFromASpeckFarLowerThanThePagesLinesAreNoText)
{
    // A chat's lines 24 px high on a 400 x 300 page, with a label of one ideograph, and a speck below
    // them (a bubble's rounded corner) that the Chinese models read as something.
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    auto box = [](int x, int y, int w, int h) { return QRectF(x / 400.0, y / 300.0, w / 400.0, h / 300.0); };
    const Pieces lines{{box(20, 20, 48, 24), "李艳"},
                       {box(20, 80, 340, 24), "早上好，截图我已经放到文件夹里了。"},
                       {box(20, 140, 24, 24), "点"}};
    // Height counts against a reading of one or two ideographs alone. Against lines of 24 pixels,
    // specks of 6 to 9 are dropped and a label of 17 is kept, while a letter, figures or three
    // ideographs stay even at 7.
    struct Case {
        QString speck;
        int height;
        bool kept;
    } cases[] = {
        {"到", 7, false}, {"到 有", 9, false}, {"届。", 6, false}, // specks read as an ideograph or two
        {"到", 17, true}, // a label of a smaller font
        {"a", 7, true},   {"12", 7, true},     {"到达了", 7, true},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        // The speck lies below the other lines, so if it is kept it is the last line of the text.
        const Pieces read = lines + Pieces{{box(300, 200, 9, c.height), c.speck}};
        for (Languages set : {Languages::simplifiedEnglish, Languages::traditionalEnglish, Languages::simplified,
                              Languages::traditional})
            engine.readings[set] = read;
        // English reads every box, the speck's too, as unsure noise, so the text has to come from
        // the Chinese sets.
        Pieces noise = read;
        for (Piece &p : noise)
            p.text = "xx";
        engine.readings[Languages::english] = noise;
        engine.confidence[Languages::english] = 20;
        const QString expected = "李艳\n早上好，截图我已经放到文件夹里了。\n点" + (c.kept ? "\n" + c.speck : QString());
        EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), expected)
            << qPrintable(c.speck) << " " << c.height;
    }
}

TEST(TextRecognition, LinesSharedOutOverThreadsComeBackInOrder)
{
    FakeEngine engine;
    const Pieces rows = numberedRows(40, 0.024, 0.016);
    engine.readings[Languages::simplifiedEnglish] = rows;
    engine.readings[Languages::traditionalEnglish] = rows;
    QList<TextLine> lines = resultOf(positions(QImage(1000, 1000, QImage::Format_RGB32), engine));
    ASSERT_EQ(lines.size(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(lines[i].text, QString("第%1行").arg(i));
    // More than one call shows that the lines were split among passes; a total of 40 below shows
    // that no line was read twice or left out.
    EXPECT_GT(engine.calls(Languages::simplifiedEnglish), 1); // shared out
    EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), 40);
}

TEST(TextRecognition, AFewPassesAtOnceShareALanguageSetsLines)
{
    FakeEngine engine;
    const Pieces rows = numberedRows(40, 0.024, 0.016);
    engine.readings[Languages::simplifiedEnglish] = rows;
    engine.readings[Languages::traditionalEnglish] = rows;
    // The pause makes each read last long enough for others to run beside it; without it a pass
    // could end before the next began, and none would be seen together.
    engine.afterRead = [](Languages) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    ASSERT_EQ(resultOf(positions(QImage(1000, 1000, QImage::Format_RGB32), engine)).size(), 40);
    // Every pass running at once holds a started engine, which costs more than the lines it reads.
    for (Languages set : {Languages::english, Languages::simplifiedEnglish}) {
        EXPECT_GT(engine.mostAtOnce(set), 1);
        EXPECT_LE(engine.mostAtOnce(set), 3);
    }
}

TEST(TextRecognition, EveryPassReadsOnePagePicture)
{
    FakeEngine engine;
    const Pieces rows = numberedRows(12, 0.08, 0.05);
    engine.readings[Languages::simplifiedEnglish] = rows;
    engine.readings[Languages::traditionalEnglish] = rows;
    // Coloured and half transparent, so that the page differs from its grey picture and the
    // conversion has work to do.
    QImage page(200, 300, QImage::Format_ARGB32);
    page.fill(QColor(40, 90, 200, 128));
    resultOf(recognize(page, QImageIOHandler::TransformationNone, false, engine));
    // Made once, in grey, however many passes share the page out: not again in each engine call.
    const QList<QImage> seen = engine.pages();
    ASSERT_GT(seen.size(), 4);
    for (const QImage &picture : seen) {
        // Copies of a QImage share their pixels and their cache key, while a second conversion
        // would get a new key even with equal pixels. So this checks that the picture was made
        // once, and the next line that it is the right one.
        EXPECT_EQ(picture.cacheKey(), seen.first().cacheKey());
        EXPECT_EQ(picture, greyPage(page));
    }
}

TEST(TextRecognition, NoTextIsAnEmptyResultNotAnError)
{
    FakeEngine engine;
    // An engine without readings finds nothing on the page. Both kinds of request still end with a
    // value, an empty string or an empty list.
    EXPECT_EQ(resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)), "");
    EXPECT_TRUE(resultOf(positions(image, engine)).isEmpty());
}

TEST(TextRecognition, AFailedPassFailsTheRequest)
{
    struct Case {
        Languages failing;
        RecognitionError::Kind kind;
    } cases[] = {
        {Languages::simplifiedEnglish, RecognitionError::languageUnavailable},
        {Languages::traditionalEnglish, RecognitionError::languageUnavailable},
        {Languages::english, RecognitionError::engineFailed},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        // The Chinese line is needed for the second case: the Traditional model is asked only for
        // lines that hold Chinese, so without one its failure would not be met.
        engine.readings[Languages::simplifiedEnglish] = {at(0.1, "你好"), at(0.3, "Hello")};
        engine.failures.emplace(c.failing, RecognitionError(c.kind, "x"));
        QFuture<QString> future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
        try {
            // Rethrows the error that the request ended with; the next line is reached only if
            // there was none.
            future.result();
            ADD_FAILURE() << "no error for language set " << int(c.failing);
        } catch (const RecognitionError &e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
}

TEST(TextRecognition, CancellingARunningPassStopsItAndDropsTheResult)
{
    for (Languages held : {Languages::simplifiedEnglish, Languages::english}) {
        FakeEngine engine;
        engine.readings[Languages::simplifiedEnglish] = {at(0.1, "Hello")};
        engine.holds = held;
        QFuture<QString> future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
        // Makes sure that the cancel meets a pass that is already reading, not a request still in
        // the queue.
        engine.waitUntilHeld();
        future.cancel();
        // The cancel only asks the request to stop. Its pass may still be using the engine, so the
        // test waits before it looks at the counters and lets the engine go.
        future.waitForFinished();
        EXPECT_TRUE(future.isCanceled());
        EXPECT_EQ(future.resultCount(), 0);
        EXPECT_TRUE(engine.sawCancel());
        // No pass starts after the held one.
        EXPECT_EQ(engine.calls(Languages::simplifiedEnglish), held == Languages::simplifiedEnglish ? 1 : 0);
    }
}

TEST(TextRecognition, ACancelledRequestEndsCancelledEvenWhenThePassSucceedsOrFails)
{
    for (bool fails : {false, true}) {
        FakeEngine engine;
        engine.readings[Languages::simplifiedEnglish] = {at(0.1, "你好")};
        if (fails)
            engine.failures.emplace(Languages::traditionalEnglish, RecognitionError(RecognitionError::engineFailed));
        QFuture<QString> future;
        std::mutex started;
        // Held until the future is assigned: the callback below runs on a pool thread and could
        // otherwise cancel the still empty future, or touch it during the assignment.
        started.lock();
        engine.afterRead = [&](Languages languages) {
            // Cancels from within the Traditional pass, which follows the others for this line, so
            // the request is cancelled late, with its reading nearly done.
            if (languages != Languages::traditionalEnglish)
                return;
            std::lock_guard lock(started); // the future is assigned by now
            future.cancel();
        };
        future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
        started.unlock();
        // Waiting would rethrow an error stored in the future. It also keeps the callback from
        // outliving the locals it refers to.
        EXPECT_NO_THROW(future.waitForFinished()) << fails; // an error is not reported once cancelled
        EXPECT_TRUE(future.isCanceled()) << fails;
        EXPECT_EQ(future.resultCount(), 0) << fails;
    }
}

TEST(TextRecognition, ARequestCancelledBeforeItStartsNeverReads)
{
    QThreadPool &pool = threadPool(false);
    const int threads = pool.maxThreadCount();
    // With a single thread, the held first request occupies the whole pool and the second has to
    // queue, so it is sure to be cancelled before it starts.
    pool.setMaxThreadCount(1);
    FakeEngine busy, idle;
    busy.readings[Languages::simplifiedEnglish] = {at(0.1, "你好")};
    busy.holds = Languages::simplifiedEnglish;
    QFuture<QString> first = recognize(image, QImageIOHandler::TransformationNone, false, busy);
    busy.waitUntilHeld();
    QFuture<QString> second = recognize(image, QImageIOHandler::TransformationNone, false, idle);
    second.cancel();
    // Only after the cancel: released earlier, the thread could take up the second request first.
    busy.release();
    first.waitForFinished();
    second.waitForFinished();
    // The pool is shared with the other tests, so its size is put back before anything is checked.
    pool.setMaxThreadCount(threads);
    EXPECT_FALSE(first.isCanceled());
    EXPECT_TRUE(second.isCanceled());
    // The engine was not shown a single picture.
    EXPECT_TRUE(idle.sizes().isEmpty());
}

TEST(TextRecognition, TurnsTheImageBeforeReadingIt)
{
    FakeEngine engine;
    resultOf(recognize(image, QImageIOHandler::TransformationRotate90, true, engine));
    resultOf(recognize(image, QImageIOHandler::TransformationMirror, true, engine));
    // The image is 200 by 100 pixels: a quarter turn swaps its sides, a mirroring keeps them.
    EXPECT_EQ(engine.sizes(), (QList<QSize>{{100, 200}, {200, 100}}));
}

TEST(TextRecognition, PositionsAreWholePixelsInRowOrder)
{
    FakeEngine engine;
    QImage page(1024, 512, QImage::Format_RGB32);
    // A y-up box (x 0.125, y 0.75, width 0.25, height 0.125) is (0.125, 0.125) from the top left.
    Piece spec{QRectF(0.125, 0.125, 0.25, 0.125), "spec"};
    Piece lowerLeft{QRectF(0.1, 0.6, 0.2, 0.05), "left"}, lowerRight{QRectF(0.5, 0.6, 0.2, 0.05), "right"};
    // Given out of order, to show that the result is sorted from top to bottom and, within a row,
    // from left to right.
    engine.readings[Languages::simplifiedEnglish] = {lowerRight, spec, lowerLeft};
    engine.readings[Languages::english] = engine.readings[Languages::simplifiedEnglish];
    QList<TextLine> lines = resultOf(positions(page, engine));
    // Edges are rounded, not widths. "left" spans 102.4 to 307.2 across, so 102 to 308, a width of
    // 206; "right" spans 512 to 716.8, so a width of 205, though both boxes are 0.2 wide. Down the
    // page 307.2 to 332.8 becomes 307 to 333, a height of 26.
    EXPECT_EQ(lines,
              (QList<TextLine>{{"spec", 128, 64, 256, 64}, {"left", 102, 307, 206, 26}, {"right", 512, 307, 205, 26}}));
}

TEST(PixelLines, RoundOutwardsAndClipToTheImage)
{
    const QSize size(100, 50);
    // Left and top round down, right and bottom round up, and the result is cut to the 100 by 50
    // image. 10.4 to 20.2 gives 10 to 21, a width of 11; 99.5 to 109.5 gives 99 to 100, a width of
    // 1. A box that starts at the right edge, or has no width, gives no line at all.
    struct Case {
        QRectF box;
        std::optional<TextLine> expected;
    } cases[] = {
        {QRectF(0.104, 0.2, 0.098, 0.2), TextLine{"t", 10, 10, 11, 10}}, // x 10.4 to 20.2
        {QRectF(0.9, 0.9, 0.3, 0.3), TextLine{"t", 90, 45, 10, 5}}, // past the edge
        {QRectF(-0.1, -0.1, 0.2, 0.2), TextLine{"t", 0, 0, 10, 5}},
        {QRectF(0.995, 0.2, 0.1, 0.2), TextLine{"t", 99, 10, 1, 10}},
        {QRectF(1.0, 0.2, 0.1, 0.2), std::nullopt}, // nothing left once clipped
        {QRectF(1.2, 0.2, 0.1, 0.2), std::nullopt},
        {QRectF(0.2, 0.2, 0.0, 0.2), std::nullopt}, // no width
    };
    for (const Case &c : cases) {
        QList<TextLine> lines = pixelLines({{c.box, "t"}}, size);
        if (c.expected)
            EXPECT_EQ(lines, QList<TextLine>{*c.expected}) << c.box.x();
        else
            EXPECT_TRUE(lines.isEmpty()) << c.box.x();
    }
}

TEST(TextLine, RoundTripsThroughJson)
{
    TextLine line{"你好 World", 1, 2, 300, 40};
    nlohmann::json j = line;
    // The library keeps an object's keys in alphabetical order, so the whole string can be
    // compared.
    EXPECT_EQ(j.dump(), R"({"height":40,"text":"你好 World","width":300,"x":1,"y":2})");
    EXPECT_EQ(j.get<TextLine>(), line);
    // A fraction is refused rather than cut to a whole number, and so is a missing field below.
    EXPECT_THROW(nlohmann::json::parse(R"({"text":"a","x":1.5,"y":0,"width":1,"height":1})").get<TextLine>(),
                 nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json::parse(R"({"text":"a","x":1,"y":0,"width":1})").get<TextLine>(),
                 nlohmann::json::exception);
    // The largest unsigned 64-bit number has to be refused, not wrapped round to some other
    // position.
    EXPECT_THROW(
        nlohmann::json::parse(R"({"text":"a","x":18446744073709551615,"y":0,"width":1,"height":1})").get<TextLine>(),
        nlohmann::json::exception);
    // A number written as 1.0 is whole, so it is accepted as 1.
    EXPECT_EQ(nlohmann::json::parse(R"({"text":"a","x":1.0,"y":0,"width":1,"height":1})").get<TextLine>(),
              (TextLine{"a", 1, 0, 1, 1}));
}


} // namespace
