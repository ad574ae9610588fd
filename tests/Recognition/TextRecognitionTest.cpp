#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionPage.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QThreadPool>
#include <utility>

using namespace TextRecognition;

namespace {

// Stands in for the recogniser: finds the lines of all its readings and reads each line as the
// piece of that language set with the same box (empty text when it has none); counts passes,
// and can hold a pass until the test lets it go or the request is cancelled.
class FakeEngine : public Engine {
public:
    std::map<Languages, Pieces> readings;
    std::map<Languages, RecognitionError> failures;
    std::map<Languages, double> confidence; // of each piece read, 90 unless set
    std::map<QString, double> confidenceOf; // of the pieces with this text, before `confidence`
    std::map<QString, Words> wordsOf; // of the pieces with this text
    std::optional<QList<QRectF>> lines; // what findLines finds, else the boxes of all readings
    std::optional<Languages> holds; // the pass that waits
    std::function<void(Languages)> afterRead; // runs as a pass finishes

    QList<QRectF> findLines(const QImage &image, const CancelCheck &) override
    {
        std::lock_guard lock(m_mutex);
        m_sizes.append(image.size());
        m_pages.append(image);
        if (lines)
            return *lines;
        QList<QRectF> boxes;
        for (const auto &[languages, pieces] : readings)
            for (const Piece &p : pieces)
                if (!boxes.contains(p.box))
                    boxes.append(p.box);
        std::reverse(boxes.begin(), boxes.end()); // the engine's order is not the reading order
        return boxes;
    }

    Reading read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                 const CancelCheck &cancelled) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_pages.append(image);
            ++m_calls[languages];
            m_lines[languages] += lines.size();
            if (holds == languages) {
                m_entered = true;
                m_changed.notify_all();
                while (!m_released && !cancelled())
                    m_changed.wait_for(lock, std::chrono::milliseconds(1));
                m_sawCancel = cancelled();
            }
        }
        if (afterRead)
            afterRead(languages);
        if (auto f = failures.find(languages); f != failures.end())
            throw f->second;
        Reading reading;
        // Read-only: passes read on several threads at once, and a non-const look at a shared list
        // would detach it under the others (a lookup by [] would even insert).
        const auto known = std::as_const(readings).find(languages);
        for (const QRectF &line : lines) {
            Piece piece{line, {}};
            if (known != readings.end())
                for (const Piece &p : known->second)
                    if (p.box == line)
                        piece = p;
            reading.pieces.append(piece);
            reading.confidences.append(piece.text.isEmpty()             ? -1
                                       : confidenceOf.count(piece.text) ? confidenceOf.at(piece.text)
                                       : confidence.count(languages)    ? confidence[languages]
                                                                        : 90);
            reading.words.append(wordsOf.count(piece.text) ? wordsOf.at(piece.text) : Words{});
        }
        return reading;
    }

    int calls(Languages languages)
    {
        std::lock_guard lock(m_mutex);
        return m_calls[languages];
    }
    // Lines read in a language set, over all its passes.
    int linesRead(Languages languages)
    {
        std::lock_guard lock(m_mutex);
        return int(m_lines[languages]);
    }
    QList<QSize> sizes()
    {
        std::lock_guard lock(m_mutex);
        return m_sizes;
    }
    // The images that finding lines and every pass were given.
    QList<QImage> pages()
    {
        std::lock_guard lock(m_mutex);
        return m_pages;
    }
    bool sawCancel()
    {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Languages, int> m_calls;
    std::map<Languages, qsizetype> m_lines;
    QList<QSize> m_sizes;
    QList<QImage> m_pages;
    bool m_entered = false, m_released = false, m_sawCancel = false;
};

const QImage image = [] {
    QImage i(200, 100, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}();

Piece at(double y, const QString &text) { return Piece{QRectF(0.1, y, 0.5, 0.05), text}; }

template <typename T> T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

TEST(TextRecognition, ReadsInChineseOnlyTheLinesThatEnglishCannotReadSurely)
{
    const QRectF word(0.1, 0.3, 0.08, 0.05), wide(0.1, 0.3, 0.5, 0.05); // 16 and 100 by 5 pixels
    struct Case {
        const char *name;
        QRectF box;
        QString english;
        double englishConfidence;
        QString first; // the Simplified+English reading
        int linesReadInChinese;
        QString expected;
    } cases[] = {
        {"sure English", word, "Hello", 95, "He1lo", 1, "Hello"},
        {"unsure English, Latin in Chinese too", word, "Hello", 80, "He1lo", 2, "Hello"},
        {"unsure English of Chinese", word, "Hdlo", 80, "你好", 2, "你好"},
        {"sure, but too few letters for its width", wide, "RE", 95, "你好", 2, "你好"},
        {"unsure English, the Chinese model clearly surer of its Latin", word, "Ctri+V", 70, "Ctrl+V", 2, "Ctrl+V"},
        {"unsure English, the Chinese model reads a key combination", word, "CtritH", 85, "Ctrl+H", 2, "Ctrl+H"},
        {"unsure English reads the key combination", word, "Ctrl+H", 85, "Ctri+H", 2, "Ctrl+H"},
    };
    for (bool inBackground : {false, true})
        for (const Case &c : cases) {
            FakeEngine engine;
            engine.readings[Languages::simplifiedEnglish] = {at(0.1, "第一行"), Piece{c.box, c.first}};
            engine.readings[Languages::traditionalEnglish] = {at(0.1, "第一行")};
            engine.readings[Languages::english] = {Piece{c.box, c.english}};
            engine.confidence[Languages::english] = c.englishConfidence;
            // Read unsurely, so that another reading could still be taken.
            engine.confidenceOf = {{"第一行", 80}, {"你好", 80}};
            QString text = resultOf(recognize(image, QImageIOHandler::TransformationNone, inBackground, engine));
            EXPECT_EQ(text, "第一行\n" + c.expected) << c.name;
            EXPECT_EQ(engine.linesRead(Languages::english), 2) << c.name;
            EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), c.linesReadInChinese) << c.name;
            // The Traditional reading only for the lines that hold Chinese.
            EXPECT_EQ(engine.linesRead(Languages::traditionalEnglish), c.first == "你好" ? 2 : 1) << c.name;
        }
}

TEST(TextRecognition, ALineWhoseEnglishReadingHoldsNothingLikeLatinIsReadInChineseAlone)
{
    const QRectF box(0.1, 0.3, 0.5, 0.05);
    struct Case {
        const char *name;
        QString english;
        QList<double> wordConfidences;
        bool alone;
    } cases[] = {
        {"Latin noise, every word unsure", "BRERA EF", {12, 25}, true},
        {"a word read at least fairly surely", "BRERA EF", {12, 35}, false},
        {"two small letters in a row", "Sie", {20}, false},
        {"a mark of a time", "3:48", {20}, false},
        {"a mark of code", "# RE", {20, 20}, false},
        {"no words given", "BRERA", {}, false},
    };
    for (const Case &c : cases) {
        FakeEngine engine;
        engine.readings[Languages::english] = {Piece{box, c.english}};
        engine.confidence[Languages::english] = 20;
        Words words;
        for (qsizetype w = 0; w < c.wordConfidences.size(); ++w)
            words.append(Word{w, 1, box, c.wordConfidences[w]});
        engine.wordsOf[c.english] = words;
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

// A page with `text` drawn in `family`, and the box of its ink.
std::pair<QImage, QRectF> drawnPage(const QString &text, const QString &family)
{
    QImage page(360, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font(family);
    font.setPixelSize(28);
    const QPoint origin(20, 20 + QFontMetrics(font).ascent());
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    const QRect ink = QFontMetrics(font).tightBoundingRect(text).translated(origin);
    return {page, QRectF(ink.x() / 360.0, ink.y() / 80.0, ink.width() / 360.0, ink.height() / 80.0)};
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
        auto [page, box] = drawnPage(drawn, family);
        QFont font(family);
        font.setPixelSize(28);
        const QFontMetrics metrics(font);
        Words words{Word{0, 1, QRectF(20 / 360.0, box.top(), metrics.horizontalAdvance('#') / 360.0, box.height())}};
        for (qsizetype i = 2; i < drawn.size(); ++i) {
            const double left = 20 + metrics.horizontalAdvance(drawn.left(i)),
                         width = metrics.horizontalAdvance(drawn[i]);
            words.append(Word{i, 1, QRectF((left + width / 3) / 360.0, box.top(), width / 360.0, box.height())});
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
        EXPECT_EQ(resultOf(recognize(page, QImageIOHandler::TransformationNone, true, engine)), drawn)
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
    // two letters in the room of two ideographs; "md" is as wide as its letters and stays.
    const QRectF line(0.1, 0.1, 0.6, 0.1), label(0.25, 0.1, 0.1, 0.1), type(0.55, 0.1, 0.06, 0.1);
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
        engine.lines = QList<QRectF>{comment, code};
        engine.readings[Languages::english] = {Piece{comment, "# iEH"}, Piece{code, c.english}};
        engine.confidenceOf["# iEH"] = 50;
        engine.confidenceOf[c.english] = c.englishConfidence;
        engine.readings[Languages::simplifiedEnglish] = {Piece{comment, "# 读取配置"}, Piece{code, c.chinese}};
        engine.readings[Languages::traditionalEnglish] = {Piece{comment, "# 讀取配置"}, Piece{code, c.chinese}};
        engine.confidenceOf[c.chinese] = c.chineseConfidence;
        const QStringList read =
            resultOf(recognize(image, QImageIOHandler::TransformationNone, false, engine)).split('\n');
        EXPECT_EQ(read.last(), c.expected) << c.name;
    }
}

// `count` lines "第0行", "第1行"... down the page, `step` apart and `height` high.
Pieces numberedRows(int count, double step, double height)
{
    Pieces rows;
    for (int i = 0; i < count; ++i)
        rows.append(Piece{QRectF(0.1, 0.02 + i * step, 0.3, height), QString("第%1行").arg(i)});
    return rows;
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
    EXPECT_GT(engine.calls(Languages::simplifiedEnglish), 1); // shared out
    EXPECT_EQ(engine.linesRead(Languages::simplifiedEnglish), 40);
}

TEST(TextRecognition, EveryPassReadsOnePagePicture)
{
    FakeEngine engine;
    const Pieces rows = numberedRows(12, 0.08, 0.05);
    engine.readings[Languages::simplifiedEnglish] = rows;
    engine.readings[Languages::traditionalEnglish] = rows;
    QImage page(200, 300, QImage::Format_ARGB32);
    page.fill(QColor(40, 90, 200, 128));
    resultOf(recognize(page, QImageIOHandler::TransformationNone, false, engine));
    // Made once, in grey, however many passes share the page out: not again in each engine call.
    const QList<QImage> seen = engine.pages();
    ASSERT_GT(seen.size(), 4);
    for (const QImage &picture : seen) {
        EXPECT_EQ(picture.cacheKey(), seen.first().cacheKey());
        EXPECT_EQ(picture, greyPage(page));
    }
}

TEST(TextRecognition, NoTextIsAnEmptyResultNotAnError)
{
    FakeEngine engine;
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
        engine.readings[Languages::simplifiedEnglish] = {at(0.1, "你好"), at(0.3, "Hello")};
        engine.failures.emplace(c.failing, RecognitionError(c.kind, "x"));
        QFuture<QString> future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
        try {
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
        engine.waitUntilHeld();
        future.cancel();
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
        started.lock();
        engine.afterRead = [&](Languages languages) {
            if (languages != Languages::traditionalEnglish)
                return;
            std::lock_guard lock(started); // the future is assigned by now
            future.cancel();
        };
        future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
        started.unlock();
        EXPECT_NO_THROW(future.waitForFinished()) << fails; // an error is not reported once cancelled
        EXPECT_TRUE(future.isCanceled()) << fails;
        EXPECT_EQ(future.resultCount(), 0) << fails;
    }
}

TEST(TextRecognition, ARequestCancelledBeforeItStartsNeverReads)
{
    QThreadPool &pool = threadPool(false);
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    FakeEngine busy, idle;
    busy.readings[Languages::simplifiedEnglish] = {at(0.1, "你好")};
    busy.holds = Languages::simplifiedEnglish;
    QFuture<QString> first = recognize(image, QImageIOHandler::TransformationNone, false, busy);
    busy.waitUntilHeld();
    QFuture<QString> second = recognize(image, QImageIOHandler::TransformationNone, false, idle);
    second.cancel();
    busy.release();
    first.waitForFinished();
    second.waitForFinished();
    pool.setMaxThreadCount(threads);
    EXPECT_FALSE(first.isCanceled());
    EXPECT_TRUE(second.isCanceled());
    EXPECT_TRUE(idle.sizes().isEmpty());
}

TEST(TextRecognition, TurnsTheImageBeforeReadingIt)
{
    FakeEngine engine;
    resultOf(recognize(image, QImageIOHandler::TransformationRotate90, true, engine));
    resultOf(recognize(image, QImageIOHandler::TransformationMirror, true, engine));
    EXPECT_EQ(engine.sizes(), (QList<QSize>{{100, 200}, {200, 100}}));
}

TEST(TextRecognition, PositionsAreWholePixelsInRowOrder)
{
    FakeEngine engine;
    QImage page(1024, 512, QImage::Format_RGB32);
    // A y-up box (x 0.125, y 0.75, width 0.25, height 0.125) is (0.125, 0.125) from the top left.
    Piece spec{QRectF(0.125, 0.125, 0.25, 0.125), "spec"};
    Piece lowerLeft{QRectF(0.1, 0.6, 0.2, 0.05), "left"}, lowerRight{QRectF(0.5, 0.6, 0.2, 0.05), "right"};
    engine.readings[Languages::simplifiedEnglish] = {lowerRight, spec, lowerLeft};
    engine.readings[Languages::english] = engine.readings[Languages::simplifiedEnglish];
    QList<TextLine> lines = resultOf(positions(page, engine));
    EXPECT_EQ(lines,
              (QList<TextLine>{{"spec", 128, 64, 256, 64}, {"left", 102, 307, 206, 26}, {"right", 512, 307, 205, 26}}));
}

TEST(PixelLines, RoundOutwardsAndClipToTheImage)
{
    const QSize size(100, 50);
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
    EXPECT_EQ(j.dump(), R"({"height":40,"text":"你好 World","width":300,"x":1,"y":2})");
    EXPECT_EQ(j.get<TextLine>(), line);
    EXPECT_THROW(nlohmann::json::parse(R"({"text":"a","x":1.5,"y":0,"width":1,"height":1})").get<TextLine>(),
                 nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json::parse(R"({"text":"a","x":1,"y":0,"width":1})").get<TextLine>(),
                 nlohmann::json::exception);
    EXPECT_THROW(
        nlohmann::json::parse(R"({"text":"a","x":18446744073709551615,"y":0,"width":1,"height":1})").get<TextLine>(),
        nlohmann::json::exception);
    EXPECT_EQ(nlohmann::json::parse(R"({"text":"a","x":1.0,"y":0,"width":1,"height":1})").get<TextLine>(),
              (TextLine{"a", 1, 0, 1, 1}));
}

} // namespace
