#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionLineEnds.h"
#include "Recognition/TextRecognitionEngine.h"
#include "Recognition/TextRecognitionSlashes.h"
#include "Recognition/TextRecognitionTimesSigns.h"

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

using namespace TextRecognition;

namespace {

TEST(IsLatinOnly, NeedsALetterAndOnlyLatinOnes)
{
    for (const char *text : {"Hello", "Café", "A1", "well-known, 3 km", "Łódź"})
        EXPECT_TRUE(isLatinOnly(QString::fromUtf8(text))) << text;
    for (const char *text :
         {"", "123", "...", "你好", "Hello 你好", "Ｈｅｌｌｏ", "Ωmega", "Việt", "Привет", "Hello。"})
        EXPECT_FALSE(isLatinOnly(QString::fromUtf8(text))) << text;
}

TEST(KeyCombinations, CountsModifiersJoinedToAKey)
{
    const std::pair<const char *, int> cases[] = {
        {"Ctrl+S", 1},
        {"Ctrl+Shift+S", 1},
        {"Alt+F4", 1},
        {"(Ctrl+Enter),", 1},
        {"复制 Ctrl+C 粘贴 Ctrl+V", 2},
        {"Ctri+S", 0},
        {"CtritH", 0},
        {"Ctrl+", 0},
        {"Ctrl+Shift", 0},
        {"a+b", 0},
        {"Ctrl+F40", 0},
        {"", 0},
    };
    for (const auto &[text, count] : cases)
        EXPECT_EQ(keyCombinations(QString::fromUtf8(text)), count) << text;
}

TEST(MendedKeyCombinations, WritesMisreadShortcutsAsMenusShowThem)
{
    const std::pair<const char *, const char *> cases[] = {
        {"保存 Ctri+S", "保存 Ctrl+S"},
        {"新建 Ctrl十X", "新建 Ctrl+X"},
        {"Privacy Ctrl二Y", "Privacy Ctrl+Y"},
        {"CtritH", "Ctrl+H"},
        {"设置 AlttF4", "设置 Alt+F4"},
        {"全屏 CtrlHN", "全屏 Ctrl+N"},
        {"保存 Ctr1+y", "保存 Ctrl+Y"},
        {"收藏 Ctr1l+X", "收藏 Ctrl+X"},
        {"设置 Ctr1L+X", "设置 Ctrl+X"},
        {"View Ct+Q", "View Ctrl+Q"},
        {"打开 Ctrl+Shift+S", "打开 Ctrl+Shift+S"},
        {"CtrI+Shitt+F3", "Ctrl+Shift+F3"},
        {"导出 Fll", "导出 F11"},
        {"刷新 FS", "刷新 F5"},
        {"新建 Ctrl+(", "新建 Ctrl+C"},
        {"CtrlrShift*$", "Ctrl+Shift+S"},
        {"撤销 Ctrl+乙", "撤销 Ctrl+Z"},
        {"Quit AlteF4", "Quit Alt+F4"},
        {"The FS is full", "The FS is full"},
        // Words that are no key combination stay.
        {"Alternative Altitude Alter Shifts Shifted Ctrl Ctrl+ CtrlH Fl F1 Fill (",
         "Alternative Altitude Alter Shifts Shifted Ctrl Ctrl+ CtrlH Fl F1 Fill ("},
        {"Catch (Ctrl+C),", "Catch (Ctrl+C),"},
        {"", ""},
    };
    for (const auto &[text, mended] : cases)
        EXPECT_EQ(mendedKeyCombinations(QString::fromUtf8(text)), QString::fromUtf8(mended)) << text;
}

// One line of text drawn black on a white page of 300 x 40 pixels, in grey.
struct DrawnLine {
    QFontMetrics metrics;
    QPoint origin;
    QImage grey;
    QRectF line; // normalised
    QRectF tight; // normalised, as tight as the ink, as lines are found

    DrawnLine(const QFont &font, const QString &text) : metrics(font), origin(10, 8 + metrics.ascent())
    {
        QImage page(300, 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(origin, text);
        }
        grey = page.convertToFormat(QImage::Format_Grayscale8);
        const QRect ink = metrics.boundingRect(text).translated(origin);
        line = QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
        const QRect tightInk = metrics.tightBoundingRect(text).translated(origin);
        tight =
            QRectF(tightInk.left() / 300.0, tightInk.top() / 40.0, tightInk.width() / 300.0, tightInk.height() / 40.0);
    }
};

// A line drawn one way and read another, and what a mend by its ink makes of the reading.
struct DrawnAndRead {
    const char *drawn, *read, *expected;
};

// Each case drawn in each of `families` at each of `sizes`, `mended` given the reading and the drawing.
template <typename Mend>
void expectMended(std::initializer_list<const char *> families, std::initializer_list<int> sizes,
                  std::initializer_list<DrawnAndRead> cases, Mend mended)
{
    for (const char *family : families)
        for (int px : sizes)
            for (const DrawnAndRead &c : cases) {
                QFont font(family);
                font.setPixelSize(px);
                const DrawnLine drawing(font, QString::fromUtf8(c.drawn));
                EXPECT_EQ(mended(QString::fromUtf8(c.read), drawing), QString::fromUtf8(c.expected))
                    << family << " " << px << " " << c.drawn << " read " << c.read;
            }
}

TEST(BarsAsCapitalI, TakesABarThatEndsOnTheBaselineForAnI)
{
    // "Thanks, X will" drawn with X an I or a bar; the engine read "Thanks, | will" with the bar's box
    // as high as the line and reaching over the comma, as it gives them, or as tight as the stem.
    // Beside words with descenders ("morning, | put") the line's other glyphs show the baseline.
    const std::pair<const char *, const char *> sentences[] = {{"Thanks,", "will"}, {"morning,", "put"}};
    for (const char *family : {"DejaVu Sans", "Liberation Sans"})
        for (const auto &[first, last] : sentences)
            for (const char *drawn : {"I", "|"})
                for (bool stem : {false, true}) {
                    QFont font(family);
                    font.setPixelSize(16);
                    const QString before = QString(first) + ' ', after = QString(' ') + last;
                    const QString text = before + drawn + after;
                    const DrawnLine drawing(font, text);
                    const QFontMetrics &metrics = drawing.metrics;
                    const QPoint origin = drawing.origin;
                    const QRect line = metrics.boundingRect(text).translated(origin);
                    auto box = [&](const QString &upTo, const QString &word, int top, int bottom) {
                        const double left = origin.x() + metrics.horizontalAdvance(upTo);
                        return QRectF(left / 300, top / 40.0, metrics.horizontalAdvance(word) / 300.0,
                                      (bottom - top) / 40.0);
                    };
                    auto inkOf = [&](const QString &upTo, const QString &word) {
                        const QRect ink = metrics.tightBoundingRect(word).translated(origin);
                        return box(upTo, word, ink.top(), ink.bottom() + 1);
                    };
                    const auto barAt = int(before.size());
                    const QRect stemInk = metrics.tightBoundingRect(drawn).translated(
                        origin + QPoint(metrics.horizontalAdvance(before), 0));
                    const QRectF stemBox(stemInk.left() / 300.0, stemInk.top() / 40.0, stemInk.width() / 300.0,
                                         stemInk.height() / 40.0);
                    const Words words{
                        {0, barAt - 1, inkOf("", first), 96},
                        {barAt, 1, stem ? stemBox : box(QString(first).chopped(1), ", | ", line.top(), line.bottom()),
                         93},
                        {barAt + 2, int(QString(last).size()), inkOf(before + "| ", last), 96},
                    };
                    EXPECT_EQ(barsAsCapitalI(before + '|' + after, words, drawing.grey, drawing.line), text)
                        << family << " " << first << " " << drawn << (stem ? " stem" : "");
                }
}

TEST(EllsByInk, TakesACapitalLWithAFlagAtTheTopOfItsStemForASmallL)
{
    // "index = Ximit.get(" in the fonts code is set in, X a small l or a capital L, each read "Limit";
    // the engine's word boxes hold the ink of their characters.
    for (const char *family : {"DejaVu Sans Mono", "Liberation Mono"})
        for (int px : {12, 16})
            for (const char *drawn : {"l", "L"}) {
                QFont font(family);
                font.setPixelSize(px);
                const QString word = QString(drawn) + "imit.get(";
                const DrawnLine drawing(font, "index = " + word);
                auto box = [&](const QString &upTo, const QString &w) {
                    const QRect ink = drawing.metrics.boundingRect(w).translated(
                        drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    return QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
                };
                const Words words{{0, 5, box("", "index"), 96},
                                  {6, 1, box("index ", "="), 93},
                                  {8, int(word.size()), box("index = ", word), 90}};
                EXPECT_EQ(ellsByInk("index = Limit.get(", words, drawing.grey, drawing.line), "index = " + word)
                    << family << " " << px << " " << drawn;
            }
}

TEST(OpeningBracketsByInk, TakesAnFOrTWhereABracketRisesAndDescendsForTheBracket)
{
    // "def X):" drawn with X a call's name and its argument, read with "f" or "t" for the "(";
    // the same text drawn with the letter itself stays.
    struct Case {
        const char *drawn, *read;
    } cases[] = {{"retry_name(count", "retry_namefcount"},
                 {"retry_namefcount", "retry_namefcount"},
                 {"total(items", "totaltitems"},
                 {"totaltitems", "totaltitems"}};
    for (const char *family : {"DejaVu Sans Mono", "Noto Sans CJK SC"})
        for (int px : {14, 17})
            for (const Case &c : cases) {
                QFont font(family);
                font.setPixelSize(px);
                const QString drawn = QString("def ") + c.drawn + "):", read = QString("def ") + c.read + "):";
                const DrawnLine drawing(font, drawn);
                auto box = [&](const QString &upTo, const QString &w) {
                    const QRect ink = drawing.metrics.tightBoundingRect(w).translated(
                        drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    return QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
                };
                const QString word = drawn.mid(4);
                const Words words{{0, 3, box("", "def"), 96}, {4, int(word.size()), box("def ", word), 60}};
                EXPECT_EQ(openingBracketsByInk(read, words, drawing.grey, drawing.line), drawn)
                    << family << " " << px << " " << c.drawn;
            }
}

TEST(EndingColonByInk, PutsBackTheColonAfterTheLastWordThatTheInkShows)
{
    // A line of code read without the mark that ends it; the last word's box ends before the mark.
    struct Case {
        const char *read, *mark, *expected;
    } cases[] = {{"def config_token(offset)", ":", "def config_token(offset):"},
                 {"if config > 47", ":", "if config > 47:"},
                 {"if config > 47", "", "if config > 47"},
                 {"if config > 47", ";", "if config > 47"},
                 {"if config > 47", ".", "if config > 47"}};
    for (const char *family : {"DejaVu Sans Mono", "DejaVu Sans"})
        for (int px : {13, 17})
            for (const Case &c : cases) {
                QFont font(family);
                font.setPixelSize(px);
                const QString read = c.read;
                const DrawnLine drawing(font, read + c.mark);
                auto box = [&](const QString &upTo, const QString &w) {
                    const QRect ink = drawing.metrics.tightBoundingRect(w).translated(
                        drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    return QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
                };
                const qsizetype space = read.lastIndexOf(' ');
                const QString last = read.mid(space + 1);
                const Words words{{0, int(space), box("", read.left(space)), 90},
                                  {int(space + 1), int(last.size()), box(read.left(space + 1), last), 90}};
                EXPECT_EQ(endingColonByInk(read, words, drawing.grey, drawing.line), c.expected)
                    << family << " " << px << " " << c.read << c.mark;
            }
}

TEST(ClosingOfALabelByInk, PutsBackTheQuoteAndBracketAfterALabelThatTheInkShows)
{
    expectMended({"Noto Sans CJK TC", "WenQuanYi Micro Hei"}, {12, 16},
                 {
                     {"f(a, \"查找\")", "f(a, \"查找號", "f(a, \"查找\")"},
                     {"f(a, \"查找\")", "f(a, \"查找全 ", "f(a, \"查找\") "},
                     {"f(a, \"查找\")", "f(a, \"查找9", "f(a, \"查找\")"},
                     {"f(a, \"查找\")", "f(a, \"查找\"", "f(a, \"查找\")"},
                     {"f(a, \"查找\")", "f(a, \"查找\")", "f(a, \"查找\")"},
                     // The ink ends in a label's last character, or in the quote alone.
                     {"f(a, \"安全", "f(a, \"安全", "f(a, \"安全"},
                     {"f(a, \"查找\"", "f(a, \"查找\"", "f(a, \"查找\""},
                     // A label's last character the engine reads for the marks at times, where they are not.
                     {"f(a, \"查找號", "f(a, \"查找號", "f(a, \"查找號"},
                 },
                 [](const QString &read, const DrawnLine &d) { return closingOfALabelByInk(read, d.grey, d.tight); });
}

TEST(SlashesByInk, TakesALetterOrFigureReadWhereTheInkIsASlashForIt)
{
    expectMended({"Noto Sans CJK SC", "WenQuanYi Micro Hei", "DejaVu Sans"}, {13, 16},
                 {
                     {"/home/items/日志", "Vhomeyitems/日志", "/home/items/日志"},
                     {"/home/items/日志", "/homeyitems/日志", "/home/items/日志"},
                     {"/home/items/日志", "/home/items/日志", "/home/items/日志"},
                     {"2022/10/17", "2022710717", "2022/10/17"},
                     // Letters and figures drawn as read stay, slashes beside them or not.
                     {"/home/buffer/日志", "/home/buffer/日志", "/home/buffer/日志"},
                     {"Vhome/yitems", "Vhome/yitems", "Vhome/yitems"},
                     {"2022710717", "2022710717", "2022710717"},
                 },
                 [](const QString &read, const DrawnLine &d) {
                     return slashesByInk(read, {{0, int(read.size()), d.tight, 90}}, d.grey, d.tight);
                 });
}

TEST(TimesSignsByInk, TakesAnXBetweenFiguresThatStandsClearOfTheBaselineForTheSign)
{
    // A screen's size, drawn with the sign or a letter, read with a letter; the word may go on
    // past the figures. (LXGW WenKai sets its sign on the baseline, as a letter: it stays x there.)
    expectMended({"Noto Sans CJK SC", "WenQuanYi Micro Hei", "DejaVu Sans", "AR PL UMing CN", "Droid Sans Fallback",
                  "Liberation Sans"},
                 {11, 14, 18},
                 {
                     {"2560×1600", "2560x1600", "2560×1600"},
                     {"2560×1600，刷新", "2560X1600，刷新", "2560×1600，刷新"},
                     {"2560x1600", "2560x1600", "2560x1600"},
                     {"2560X1600", "2560X1600", "2560X1600"},
                     {"4x4", "4x4", "4x4"},
                     {"3×4", "3x4", "3×4"},
                     // A full-width sign, read with the room about it as a space.
                     {"2560×1600", "2560X 1600", "2560× 1600"},
                     {"4x 4", "4x 4", "4x 4"},
                 },
                 [](const QString &read, const DrawnLine &d) {
                     return timesSignsByInk(read, {{0, int(read.size()), d.tight, 90}}, d.grey, d.line);
                 });
}

TEST(KeyLettersByInk, TakesAKeyReadAsZeroWhoseInkIsAboutAsWideAsHighForTheLetterO)
{
    // A menu's "Ctrl+X" drawn with X the letter O or the figure 0, each read "Ctrl+0".
    for (const char *family : {"DejaVu Sans", "Noto Sans CJK SC", "Liberation Sans"})
        for (int px : {11, 13, 17})
            for (const char *drawn : {"O", "0"}) {
                QFont font(family);
                font.setPixelSize(px);
                const QString text = QString("Ctrl+") + drawn;
                const DrawnLine drawing(font, text);
                const Words words{{0, 6, drawing.tight, 80}};
                EXPECT_EQ(keyLettersByInk("Ctrl+0", words, drawing.grey, drawing.line), text)
                    << family << " " << px << " " << drawn;
            }
}

TEST(UnderscoresByInk, TakesASpaceReadOverABarUnderTheGapAloneForAnUnderscore)
{
    // "def items?cache(x):" read with a space for ?, drawn with an underscore, a space, or a space in
    // underlined text; each word's box holds the ink of its characters. Where the underscore was
    // read too, at the start of the last word though its bar is outside that word's box, no second
    // one is put in.
    struct Case {
        const char *drawn;
        bool underlined;
        const char *read, *expected;
    } cases[] = {{"_", false, "def items cache(x):", "def items_cache(x):"},
                 {" ", false, "def items cache(x):", "def items cache(x):"},
                 {" ", true, "def items cache(x):", "def items cache(x):"},
                 {"_", false, "def items _cache(x):", "def items _cache(x):"}};
    for (const char *family : {"DejaVu Sans Mono", "Liberation Mono"})
        for (int px : {12, 17})
            for (const Case &c : cases) {
                QFont font(family);
                font.setPixelSize(px);
                font.setUnderline(c.underlined);
                const DrawnLine drawing(font, QString("def items") + c.drawn + "cache(x):");
                auto box = [&](const QString &upTo, const QString &w) {
                    const QRect ink = drawing.metrics.tightBoundingRect(w).translated(
                        drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    return QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
                };
                const QString read = c.read;
                const Words words{{0, 3, box("", "def"), 96},
                                  {4, 5, box("def ", "items"), 90},
                                  {10, int(read.size()) - 10, box("def items ", "cache(x):"), 90}};
                EXPECT_EQ(underscoresByInk(read, words, drawing.grey, drawing.line), c.expected)
                    << family << " " << px << " " << c.drawn << (c.underlined ? " underlined" : "") << " " << c.read;
            }
}

TEST(UnderscoresByInk, FindsTheBarBesideAShortWordAndWhereTheEnginesBoxesMissOrHoldIt)
{
    // "def user_id?width(x):" read with a space for ?, drawn with an underscore or a space. "id" is
    // short enough that the bar before it lies near the gap. The engine's boxes are the words' ink,
    // or the box before the gap ends short of its last glyph's edge, or the box after it starts
    // where the bar would start, or does so while the box before runs on over it.
    enum Boxes { Ink, CutShort, HoldingTheBar, Overlapping };
    for (const char *family : {"DejaVu Sans Mono", "Liberation Mono"})
        for (int px : {12, 17})
            for (const char *drawn : {"_", " "})
                for (Boxes boxes : {Ink, CutShort, HoldingTheBar, Overlapping}) {
                    QFont font(family);
                    font.setPixelSize(px);
                    const QString line = QString("def user_id") + drawn + "width(x):";
                    const DrawnLine drawing(font, line);
                    auto box = [&](const QString &upTo, const QString &w) {
                        return drawing.metrics.tightBoundingRect(w).translated(
                            drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    };
                    QRect name = box("def ", "user_id"), call = box("def user_id ", "width(x):");
                    if (boxes == CutShort)
                        name.setRight(name.right() - px / 8);
                    if (boxes == HoldingTheBar || boxes == Overlapping)
                        call.setLeft(name.right() + 2);
                    if (boxes == Overlapping)
                        name.setRight(call.left() + px);
                    auto normalised = [](const QRect &r) {
                        return QRectF(r.left() / 300.0, r.top() / 40.0, r.width() / 300.0, r.height() / 40.0);
                    };
                    const Words words{{0, 3, normalised(box("", "def")), 96},
                                      {4, 7, normalised(name), 90},
                                      {12, 9, normalised(call), 90}};
                    EXPECT_EQ(underscoresByInk("def user_id width(x):", words, drawing.grey, drawing.line), line)
                        << family << " " << px << " '" << drawn << "' boxes " << boxes;
                }
}

TEST(FileTypeDotsByInk, PutsTheDotBeforeAFilesTypeWhereTheInkShowsIt)
{
    // A file's name read without the dot before its type; each word's box holds its own ink.
    struct Case {
        const char *name, *type;
        bool dotted;
    } cases[] = {{"课程表", "xlsx", true}, {"日志", "mp4", true}, {"课程表", "xlsx", false}};
    for (const char *family : {"Noto Sans CJK SC", "WenQuanYi Micro Hei"})
        for (int px : {13, 16})
            for (const Case &c : cases) {
                QFont font(family);
                font.setPixelSize(px);
                const QString name = c.name, type = c.type, drawn = name + (c.dotted ? "." : "") + type;
                const DrawnLine drawing(font, drawn);
                auto box = [&](const QString &upTo, const QString &w) {
                    const QRect ink = drawing.metrics.tightBoundingRect(w).translated(
                        drawing.origin + QPoint(drawing.metrics.horizontalAdvance(upTo), 0));
                    return QRectF(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
                };
                const Words words{
                    {0, int(name.size()), box("", name), 90},
                    {int(name.size()), int(type.size()), box(drawn.left(drawn.size() - type.size()), type), 90}};
                const QList<qsizetype> expected = c.dotted ? QList<qsizetype>{name.size()} : QList<qsizetype>{};
                EXPECT_EQ(fileTypeDotsByInk(name + type, words, drawing.grey, drawing.line), expected)
                    << family << " " << px << " " << qPrintable(drawn);
            }
}

// The models drop a sentence's last stop, and read one after a date where there is none.
TEST(LineEndMarkByInk, TakesTheStopTheInkShowsAtTheLinesEnd)
{
    struct Case {
        const char *family;
        int px;
        const char *drawn, *read, *expected;
        int cut = 0; // columns of ink the engine's box of the line leaves off its end
    } cases[] = {
        {"Droid Sans Fallback", 17, "2022/04/15", "2022/04/15,", "2022/04/15"},
        {"Noto Sans", 16, "the shared folder.", "the shared folder", "the shared folder."},
        {"Noto Sans", 16, "the shared folder.", "the shared folder", "the shared folder.", 2},
        {"Noto Sans", 16, "the shared folder.", "the shared folder.", "the shared folder."},
        {"Noto Sans", 16, "the shared folder", "the shared folder.", "the shared folder"},
        {"DejaVu Sans Mono", 14, "    total = 3", "    total = 3,", "    total = 3"},
        {"DejaVu Sans Mono", 14, "    return count(a,", "    return count(a,", "    return count(a,"},
        {"Noto Sans CJK SC", 14, "预计两个小时。", "预计两个小时", "预计两个小时。"},
        {"Noto Sans CJK SC", 12, "直接去奶奶家吃晚饭。", "直接去奶奶家吃晚饭。", "直接去奶奶家吃晚饭。"},
        // Traditional script's stop, set in the middle of the line.
        {"AR PL UMing TW", 16, "預計兩個小時。", "預計兩個小時。", "預計兩個小時。"},
        {"Noto Sans CJK SC", 14, "星期六", "星期六", "星期六"}, // a glyph's own low dot
        {"Noto Sans CJK SC", 14, "九点。", "九点2", "九点2"}, // the stop misread
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFontDatabase::hasFamily(c.family)) << c.family;
        QFont font(c.family);
        font.setPixelSize(c.px);
        const QString drawn = QString::fromUtf8(c.drawn);
        const DrawnLine drawing(font, drawn);
        const QRect ink =
            drawing.metrics.tightBoundingRect(drawn.trimmed())
                .translated(drawing.origin
                            + QPoint(drawing.metrics.horizontalAdvance(drawn.left(drawn.indexOf(drawn.trimmed()))), 0))
                .adjusted(0, 0, -c.cut, 0);
        const QRectF line(ink.left() / 300.0, ink.top() / 40.0, ink.width() / 300.0, ink.height() / 40.0);
        EXPECT_EQ(lineEndMarkByInk(QString::fromUtf8(c.read), drawing.grey, line), QString::fromUtf8(c.expected))
            << c.family << " " << c.drawn << " read " << c.read;
    }
}

TEST(LineEndMarkByInk, TakesARingThatEndsAChineseSentenceForAFullStop)
{
    // A Chinese sentence's last mark, drawn a full stop and read as a comma or a dash; a comma drawn
    // stays. (At some sizes a face fills its ring in: there the reading stays.)
    expectMended({"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "AR PL UMing CN",
                  "AR PL UKai CN", "Droid Sans Fallback", "LXGW WenKai", "Noto Sans CJK TC", "AR PL UMing TW"},
                 {13, 17},
                 {
                     {"我们提前三天。", "我们提前三天，", "我们提前三天。"},
                     {"我们提前三天。", "我们提前三天=", "我们提前三天。"},
                     {"我们提前三天。", "我们提前三天-", "我们提前三天。"},
                     {"我们提前三天。", "我们提前三天。", "我们提前三天。"},
                     {"我们提前三天，", "我们提前三天，", "我们提前三天，"},
                     {"提前 3 days,", "提前 3 days,", "提前 3 days,"},
                 },
                 [](const QString &read, const DrawnLine &d) { return lineEndMarkByInk(read, d.grey, d.tight); });
}

// A reading of one line from its words, each as read with the left and right of its box.
struct ReadWord {
    const char *text;
    double left, right, confidence;
};

Reading lineOf(std::initializer_list<ReadWord> read)
{
    Reading reading;
    QString text;
    Words words;
    for (const ReadWord &w : read) {
        if (!text.isEmpty())
            text += ' ';
        const QString word = QString::fromUtf8(w.text);
        words.append(Word{text.size(), word.size(), QRectF(w.left, 0.1, w.right - w.left, 0.05), w.confidence});
        text += word;
    }
    reading.pieces.append(Piece{QRectF(0, 0.1, 1, 0.05), text});
    reading.confidences.append(80);
    reading.words.append(words);
    return reading;
}

TEST(WithSureEnglishWords, TakesTheLatinWordsTheEnglishModelWasSurerOfThanTheChineseOne)
{
    struct Case {
        Reading chinese, english;
        const char *expected;
    } cases[] = {
        // Figures and marks misread by the Chinese model alone.
        {lineOf({{"2019V0D4V709", 0.1, 0.3, 10}}), lineOf({{"2019/04/09", 0.1, 0.3, 85}}), "2019/04/09"},
        {lineOf({{"检查", 0.0, 0.1, 90}, {"nginx,cnf", 0.12, 0.4, 40}, {"里的", 0.42, 0.5, 90}}),
         lineOf({{"RE", 0.0, 0.1, 20}, {"nginx.conf", 0.12, 0.4, 90}, {"BR", 0.42, 0.5, 20}}), "检查 nginx.conf 里的"},
        // Ideographs stay, however sure the English model is of its letters.
        {lineOf({{"设置", 0.03, 0.07, 70}}), lineOf({{"RE", 0.03, 0.07, 91}}), "设置"},
        {lineOf({{"/home/a/", 0.4, 0.8, 88}, {"數據", 0.6, 0.65, 91}}), lineOf({{"/home/b/", 0.4, 0.8, 91}}),
         "/home/a/ 數據"},
        // A word the Chinese model is surer of, and one the English model is unsure of.
        {lineOf({{"2025704/25", 0.1, 0.3, 90}}), lineOf({{"2025/04/25", 0.1, 0.3, 80}}), "2025704/25"},
        {lineOf({{"Dockcr", 0.1, 0.3, 20}}), lineOf({{"Docker", 0.1, 0.3, 40}}), "Dockcr"},
        // Words under an English word whose box spans them but which holds fewer letters.
        {lineOf({{"config.", 0.1, 0.2, 30}, {"yaml", 0.21, 0.3, 30}}), lineOf({{"config,", 0.1, 0.3, 90}}),
         "config. yaml"},
        {lineOf({{"config.yaml", 0.1, 0.3, 76}}), lineOf({{"configyaml", 0.1, 0.3, 87}}), "config.yaml"},
        // A Chinese word lying half outside the English one.
        {lineOf({{"v1O", 0.1, 0.2, 10}, {"2x", 0.2, 0.4, 10}}), lineOf({{"v1.0", 0.1, 0.25, 90}}), "v1O 2x"},
    };
    for (Case &c : cases) {
        withSureEnglishWords(c.chinese, 0, c.english, 0);
        const QString &text = c.chinese.pieces.at(0).text;
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        for (const Word &w : c.chinese.words.at(0))
            EXPECT_TRUE(w.start >= 0 && w.start + w.length <= text.size() && !text.mid(w.start, w.length).contains(' '))
                << qPrintable(text) << " " << w.start;
    }
}

const QRectF firstBox(0.125, 0.5, 0.5, 0.0625);

struct ReplaceCase {
    const char *name;
    QString firstText;
    QList<Piece> second;
    QString expected;
};

TEST(ReplacingLatin, TakesTheBestOverlappingLatinReading)
{
    const ReplaceCase cases[] = {
        {"same box", "He1lo", {{firstBox, "Hello"}}, "Hello"},
        {"shifted by 1/16: 7/9", "He1lo", {{firstBox.translated(0.0625, 0), "Hello"}}, "Hello"},
        {"shifted by 1/4: 1/3", "He1lo", {{firstBox.translated(0.25, 0), "Hello"}}, "He1lo"},
        {"second reads twice the width: 1/2", "He1lo", {{QRectF(0.125, 0.5, 1.0, 0.0625), "Hello"}}, "He1lo"},
        {"second reads 1.5 times the width: 3/4", "He1lo", {{QRectF(0.125, 0.5, 0.75, 0.0625), "Hello"}}, "Hello"},
        {"Chinese is never replaced", "你好", {{firstBox, "Hello"}}, "你好"},
        {"a digits-only reading never replaces", "He1lo", {{firstBox, "123"}}, "He1lo"},
        {"the better of two", "He1lo", {{firstBox.translated(0.0625, 0), "Worse"}, {firstBox, "Hello"}}, "Hello"},
        {"the first of equal ones", "He1lo", {{firstBox, "First"}, {firstBox, "Second"}}, "First"},
        {"no overlap", "He1lo", {{QRectF(0.125, 0.8, 0.5, 0.0625), "Hello"}}, "He1lo"},
    };
    for (const ReplaceCase &c : cases) {
        Pieces first{{firstBox, c.firstText}, {QRectF(0, 0, 0.1, 0.1), "Other"}};
        Pieces out = replacingLatin(first, c.second);
        ASSERT_EQ(out.size(), 2) << c.name;
        EXPECT_EQ(out[0].box, firstBox) << c.name;
        EXPECT_EQ(out[0].text, c.expected) << c.name;
        EXPECT_EQ(out[1], first[1]) << c.name;
    }
}

TEST(ReplacingLatin, OneSecondPieceMayServeSeveralFirstPieces)
{
    Pieces first{{firstBox, "He1lo"}, {firstBox.translated(0.01, 0), "HeIlo"}};
    Pieces out = replacingLatin(first, {{firstBox, "Hello"}});
    EXPECT_EQ(out[0].text, "Hello");
    EXPECT_EQ(out[1].text, "Hello");
}

TEST(TakingSurerWords, TakesTheOtherScriptsWordWithoutIdeographsWhenItIsSurer)
{
    // "+ 读取 l0" read with three words; the other reading's words differ in box, text or confidence.
    const QString text = "+ 读取 l0";
    const QRectF mark(0.1, 0.5, 0.02, 0.05), chinese(0.14, 0.5, 0.08, 0.05), code(0.24, 0.5, 0.04, 0.05);
    const Words words{{0, 1, mark, 51}, {2, 2, chinese, 90}, {5, 2, code, 60}};
    struct Case {
        const char *name;
        QString other;
        Words otherWords;
        QString expected;
    } cases[] = {
        {"surer mark", "# 讀取", {{0, 1, mark, 87}, {2, 2, chinese, 90}}, "# 读取 l0"},
        {"not surer by the margin", "# 讀取", {{0, 1, mark, 60}}, "+ 读取 l0"},
        {"words of other lengths, right to left", "—— 讀取 10", {{0, 2, mark, 87}, {6, 2, code, 80}}, "—— 读取 10"},
        {"an ideograph is never replaced", "+ 讀取", {{2, 2, chinese, 99}}, "+ 读取 l0"},
        {"nor replaces", "种 讀取", {{0, 1, mark, 99}}, "+ 读取 l0"},
        {"shifted by half its width", "# 讀取", {{0, 1, mark.translated(0.01, 0), 87}}, "+ 读取 l0"},
        {"a word outside its text is left", "#", {{3, 1, mark, 87}}, "+ 读取 l0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(takingSurerWords(text, words, c.other, c.otherWords), c.expected) << c.name;
}

TEST(TakingSurerIdeographs, TakesAnIdeographBothScriptsWriteAlikeThatTheOtherModelReadSurelyInItsPlace)
{
    // "的?口" read with a word per ideograph, ? unsurely; the other reading's last two ideographs are
    // one word, in two cells.
    const QRectF first(0.10, 0.5, 0.04, 0.05), second(0.14, 0.5, 0.04, 0.05), third(0.18, 0.5, 0.04, 0.05);
    const QRectF lastTwo = second.united(third);
    struct Case {
        const char *name;
        QString text;
        QRectF misread;
        QString other;
        QRectF otherBox;
        double otherConfidence;
        QString expected;
    } cases[] = {
        {"surer", "的究口", second, "的窗口", lastTwo, 95, "的窗口"},
        {"the box of the misread glyph holds a part of its ink", "的究口", QRectF(0.15, 0.5, 0.015, 0.05), "的窗口",
         lastTwo, 95, "的窗口"},
        {"not surer by the margin", "的究口", second, "的窗口", lastTwo, 30, "的究口"},
        {"another place", "的究口", second, "的窗口", lastTwo.translated(0.04, 0), 95, "的究口"},
        {"other ideographs about it", "的究口", second, "他窗口", lastTwo, 95, "的究口"},
        // 夥 is Traditional alone: the Simplified model may never have learnt its glyph.
        {"a character of one script alone", "的夥口", second, "的窗口", lastTwo, 95, "的夥口"},
        {"a word with marks is sure of its marks", "的究口", second, "的窗口\"", lastTwo, 95, "的究口"},
    };
    for (const Case &c : cases) {
        const Words words{{0, 1, first, 93}, {1, 1, c.misread, 23}, {2, 1, third, 56}};
        const Words otherWords{{0, 1, first, 93}, {1, c.other.size() - 1, c.otherBox, c.otherConfidence}};
        EXPECT_EQ(takingSurerIdeographs(c.text, words, c.other, otherWords), c.expected) << c.name;
    }
}

} // namespace
