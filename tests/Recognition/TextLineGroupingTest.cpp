#include "Recognition/TextLineGrouping.h"
#include "Recognition/TextRecognitionCharacters.h"

#include <gtest/gtest.h>

using namespace TextRecognition;

namespace {

// Boxes are written as a y-up recogniser reports them (origin bottom-left) and turned into the
// top-left space the code works in.
Piece piece(const QString &text, double x, double yUp, double w, double h)
{
    return Piece{QRectF(x, 1 - yUp - h, w, h), text};
}

constexpr double rowHeight = 1.0 / 32;
constexpr double rowStep = 1.0 / 32 + 1.0 / 64;
constexpr double left = 0.0625, fullWidth = 0.875;

// Row k of a column of rows 1/32 high with 1/64 between them, counted from the top.
Piece row(int k, const QString &text, double x = left, double w = fullWidth)
{
    return piece(text, x, 0.8 - k * rowStep, w, rowHeight);
}

// Width units of Latin text: 0.33 per space, 0.55 for anything else.
double latinUnits(const QString &text)
{
    double units = 0;
    for (QChar c : text)
        units += c == ' ' ? 0.33 : 0.55;
    return units;
}

struct LinesCase {
    const char *name;
    Pieces pieces;
    QString expected;
};

Pieces roomRule(const QString &nextText)
{
    const QString previous = "the previous row of text goes on";
    double previousWidth = 0.02 * latinUnits(previous); // character width 0.02
    double x = left + fullWidth - 0.1 - previousWidth; // ends 0.1 before the right edge
    return {row(0, "A heading that sets the right edge."), row(1, previous, x, previousWidth),
            row(2, nextText, x, 0.02 * latinUnits(nextText))};
}

// A menu's items one to a row, as far apart as they are high, each as wide as its text.
Pieces menuItems(const QStringList &items)
{
    Pieces pieces;
    for (qsizetype k = 0; k < items.size(); ++k)
        pieces << piece(items[k], left, 0.8 - double(k) * 1.9 * rowHeight, 0.02 * latinUnits(items[k]), rowHeight);
    return pieces;
}

// Items at the pitch of wrapped text, each with its shortcut set flush right at the column's edge.
Pieces itemsWithShortcuts(const QList<std::pair<QString, QString>> &items)
{
    Pieces pieces;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const auto &[item, keys] = items[k];
        const double keysWidth = 0.02 * latinUnits(keys);
        pieces << row(int(k), item, left, 0.02 * latinUnits(item))
               << row(int(k), keys, left + fullWidth - keysWidth, keysWidth);
    }
    return pieces;
}

Pieces twoColumns(int leftRows, int rightRows)
{
    Pieces pieces;
    for (int k = 0; k < leftRows; ++k)
        pieces << row(k, QString("左边一栏的第%1行").arg(QChar(u"一二三"[k])), 0.05, 0.4);
    for (int k = 0; k < rightRows; ++k)
        pieces << row(k, QString("右边一栏的第%1行").arg(QChar(u"一二三"[k])), 0.55, 0.4);
    return pieces;
}

const LinesCase linesCases[] = {
    {"no pieces", {}, ""},
    {"CJK pieces close together join",
     {piece("你好", 0.1, 0.5, 0.1, rowHeight), piece("世界", 0.23, 0.5, 0.1, rowHeight)},
     "你好世界"},
    {"CJK pieces far apart get a space",
     {piece("你好", 0.1, 0.5, 0.1, rowHeight), piece("世界", 0.24, 0.5, 0.1, rowHeight)},
     "你好 世界"},
    {"CJK then Latin gets a space",
     {piece("你好", 0.1, 0.5, 0.1, rowHeight), piece("World", 0.21, 0.5, 0.1, rowHeight)},
     "你好 World"},
    {"short CJK row ends the paragraph",
     {row(0, "文字识别会把同一段落的多行合并成"), row(1, "一段而不是多行文字并", left, fullWidth * 10 / 16),
      row(2, "下一段从这里开始的一行完整文字内")},
     "文字识别会把同一段落的多行合并成一段而不是多行文字并\n下一段从这里开始的一行完整文字内"},
    {"wrapped English joins with a space; a full stop ends the paragraph",
     {row(0, "Recognized lines that wrap inside"), row(1, "one paragraph are joined by a space."),
      row(2, "Next paragraph", left, 0.3)},
     "Recognized lines that wrap inside one paragraph are joined by a space.\nNext paragraph"},
    {"a hyphen at the end of a row stays and joins directly",
     {row(0, "the text recog-"), row(1, "nition step", left, 0.4)},
     "the text recog-nition step"},
    {"list item, then a row after a short row",
     {row(0, "Steps to follow in this order"), row(1, "1. Open the file", left, 0.35),
      row(2, "1.5 million rows", left, 0.35)},
     "Steps to follow in this order\n1. Open the file\n1.5 million rows"},
    {"3、 starts a list item",
     {row(0, "Meeting notes for the whole team on"), row(1, "3、项目进度", left, 0.3)},
     "Meeting notes for the whole team on\n3、项目进度"},
    {"2) starts a list item",
     {row(0, "Meeting notes for the whole team on"), row(1, "2) the schedule", left, 0.3)},
     "Meeting notes for the whole team on\n2) the schedule"},
    {"4） starts a list item",
     {row(0, "Meeting notes for the whole team on"), row(1, "4）预算", left, 0.3)},
     "Meeting notes for the whole team on\n4）预算"},
    {"a time is no list number",
     {row(0, "Meeting notes for the whole team on"), row(1, "12:30 meeting", left, 0.3)},
     "Meeting notes for the whole team on 12:30 meeting"},
    {"a year is no list number",
     {row(0, "Meeting notes for the whole team on"), row(1, "2024 report", left, 0.3)},
     "Meeting notes for the whole team on 2024 report"},
    {"a leading Chinese numeral counts as a number",
     {row(0, "会议记录的第一部分是这样写的"), row(1, "三、预算安排", left, 0.3)},
     "会议记录的第一部分是这样写的\n三、预算安排"},
    {"a row of fewer than four characters ends its paragraph", {row(0, "目录"), row(1, "第一章")}, "目录\n第一章"},
    {"a row of four characters does not by itself", {row(0, "Note"), row(1, "continues here")}, "Note continues here"},
    {"line-start marks, and 。 becomes a hollow bullet",
     {row(0, "。第一项", left, 0.2), row(1, "。第二项", left, 0.2)},
     "◦第一项\n◦第二项"},
    {"room rule: a short first word does not fill the room", roomRule("is the next row"),
     "A heading that sets the right edge.\nthe previous row of text goes on\nis the next row"},
    {"room rule: a long first word fills it", roomRule("internationalization of"),
     "A heading that sets the right edge.\nthe previous row of text goes on internationalization of"},
    {"a menu's widest items do not wrap into the next",
     menuItems(
         {"Copy", "Pin", "Open in Editing Desk", "Recognize and Copy Text", "Delete", "Open in Recording Editor"}),
     "Copy\nPin\nOpen in Editing Desk\nRecognize and Copy Text\nDelete\nOpen in Recording Editor"},
    {"text wrapped at that pitch still joins",
     menuItems({"Rows of a paragraph set with room", "between them still join into one", "paragraph."}),
     "Rows of a paragraph set with room between them still join into one paragraph."},
    {"items whose shortcuts reach the edge are one to a row",
     itemsWithShortcuts({{"Capture and Copy", "Ctrl+Alt+A"},
                         {"Recognize and Copy Text", "Ctrl+Alt+T"},
                         {"Open in Editing Desk", "Ctrl+Alt+E"}}),
     "Capture and Copy Ctrl+Alt+A\nRecognize and Copy Text Ctrl+Alt+T\nOpen in Editing Desk Ctrl+Alt+E"},
    {"two columns are read one after the other", twoColumns(3, 3),
     "左边一栏的第一行左边一栏的第二行左边一栏的第三行\n右边一栏的第一行右边一栏的第二行右边一栏的第三行"},
    {"a side of two rows is no column", twoColumns(3, 2),
     "左边一栏的第一行 右边一栏的第一行\n左边一栏的第二行 右边一栏的第二行\n左边一栏的第三行"},
    {"lines of code that end with a call stay apart however far they reach",
     {row(0, "xcb_map_window(connection, window)"), row(1, "xcb_flush(connection)", left, 0.5),
      row(2, "the window maps on the X server (once flushed)"), row(3, "and shows", left, 0.3)},
     "xcb_map_window(connection, window)\nxcb_flush(connection)\n"
     "the window maps on the X server (once flushed) and shows"},
    {"a comment in code ends its line however far it reaches",
     {row(0, "# 读取配置文件，缺少的键使用默认值"), row(1, "timeout = config.get(\"timeout\", 403)", left, 0.6),
      row(2, "// the window maps once flushed, then"), row(3, "// shows", left, 0.3)},
     "# 读取配置文件，缺少的键使用默认值\ntimeout = config.get(\"timeout\", 403)\n"
     "// the window maps once flushed, then\n// shows"},
    {"a table of three columns and two rows is not split",
     {piece("Name", 0.05, 0.8, 0.2, rowHeight), piece("Price", 0.4, 0.8, 0.2, rowHeight),
      piece("Stock", 0.75, 0.8, 0.2, rowHeight), piece("Apple", 0.05, 0.8 - rowStep, 0.2, rowHeight),
      piece("3.50", 0.4, 0.8 - rowStep, 0.2, rowHeight), piece("12", 0.75, 0.8 - rowStep, 0.2, rowHeight)},
     "Name Price Stock\nApple 3.50 12"},
    {"fewer than six pieces are never split",
     {row(0, "Left one", 0.05, 0.2), row(0, "Right one", 0.75, 0.2), row(1, "Left two", 0.05, 0.2),
      row(1, "Right two", 0.75, 0.2)},
     "Left one Right one\nLeft two Right two"},
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, ReadsTheParagraphs) { EXPECT_EQ(lines(GetParam().pieces), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, Lines, ::testing::ValuesIn(linesCases), [](const auto &info) {
    QString name = info.param.name;
    for (QChar &c : name)
        c = c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    return name.toStdString();
});

// A wide page (a file list or a table 1600 by 600 pixels): its rows are 1/16 of the height, 37.5
// pixels, and its columns 0.08 of the width apart, 128 pixels, over three line heights. Measured
// in the fractions of the two axes as they stand, the gutter would look narrower than two lines.
TEST(Lines, ColumnsOfAWidePageAreApartByItsPixels)
{
    Pieces pieces;
    for (int k = 0; k < 3; ++k) {
        const double yUp = 0.7 - k * (1.0 / 16 + 1.0 / 32);
        pieces << piece(QString("名称%1").arg(k), 0.05, yUp, 0.4, 1.0 / 16)
               << piece(QString("日期%1").arg(k), 0.53, yUp, 0.4, 1.0 / 16);
    }
    EXPECT_EQ(lines(pieces, 600.0 / 1600), "名称0\n名称1\n名称2\n日期0\n日期1\n日期2");
    // The same fractions on a square page are two line heights apart no longer: rows, not columns.
    EXPECT_EQ(lines(pieces), "名称0 日期0 名称1 日期1 名称2 日期2");
}

// Columns 1.5 line heights apart: close for a gutter, unless the page is a table.
Pieces grid(const QList<QStringList> &columns, const QList<double> &xs, double w)
{
    Pieces pieces;
    for (qsizetype c = 0; c < columns.size(); ++c)
        for (qsizetype k = 0; k < columns[c].size(); ++k)
            if (!columns[c][k].isEmpty())
                pieces << row(int(k), columns[c][k], xs[c], w);
    return pieces;
}

TEST(Lines, ATablesColumnsAreReadOneAfterTheOtherThoughClose)
{
    const double w = 0.2, gap = 1.5 * rowHeight;
    const QList<double> xs{0.05, 0.05 + w + gap, 0.05 + 2 * (w + gap), 0.05 + 3 * (w + gap)};
    const QList<QStringList> table{{"Part", "Bolts", "Washer", "Nuts"},
                                   {"Colour", "Green", "Amber", "Grey"},
                                   {"Amount", "1019", "5865", "5922"},
                                   {"Weight", "10kg", "25kg", "40kg"}};
    EXPECT_EQ(lines(grid(table, xs, w)),
              "Part Bolts Washer Nuts\nColour Green Amber Grey\nAmount 1019 5865 5922\nWeight 10kg 25kg 40kg");
    // Two such columns are labels beside their values, read row by row.
    EXPECT_EQ(lines(grid(table.mid(0, 2), xs, w)), "Part Colour Bolts Green Washer Amber Nuts Grey");
}

TEST(Lines, AMenusShortcutsAreReadInTheirItemsRows)
{
    // Shortcuts far right of their items, on some rows only, the widest gap of the page.
    const QList<QStringList> menu{{"导出文件", "全屏显示", "另存为", "锁定窗口", "设置"},
                                  {"Ctrl+F", "", "", "F2", "Ctrl+O"}};
    EXPECT_EQ(lines(grid(menu, {0.1, 0.7}, 0.15)), "导出文件 Ctrl+F\n全屏显示\n另存为\n锁定窗口 F2\n设置 Ctrl+O");
    // Beside every row, too: short items narrower than the gutter are no column of text.
    const QList<QStringList> full{menu[0], {"Ctrl+F", "F11", "Ctrl+S", "F2", "Ctrl+O"}};
    EXPECT_EQ(lines(grid(full, {0.1, 0.7}, 0.15)),
              "导出文件 Ctrl+F\n全屏显示 F11\n另存为 Ctrl+S\n锁定窗口 F2\n设置 Ctrl+O");
    // Wider than the gutter, set flush right as a menu sets them, they still go with their rows;
    // lines that start at one edge there are a column of their own.
    Pieces flush;
    const QStringList keys{"Ctrl+Shift+S", "F11", "Ctrl+Alt+Delete", "Ctrl+O", "Shift+F3"};
    for (int k = 0; k < 5; ++k) {
        const double w = 0.02 * latinUnits(keys[k]);
        flush << row(k, menu[0][k], 0.1, 0.15) << row(k, keys[k], 0.5 - w, w);
    }
    EXPECT_EQ(lines(flush),
              "导出文件 Ctrl+Shift+S\n全屏显示 F11\n另存为 Ctrl+Alt+Delete\n锁定窗口 Ctrl+O\n设置 Shift+F3");
    Pieces column;
    for (int k = 0; k < 5; ++k)
        column << row(k, menu[0][k], 0.1, 0.15) << row(k, keys[k], 0.33, 0.02 * latinUnits(keys[k]));
    EXPECT_EQ(lines(column), "导出文件全屏显示另存为\n锁定窗口设置\nCtrl+Shift+S F11\nCtrl+Alt+Delete Ctrl+O Shift+F3");
}

// A chat window: a title, a contact list of names with a time far right of each, and the
// conversation beside it. Each contact reads with its time, then the conversation.
// A name the engine lost (faint text) leaves its time alone in its row; the times still trail.
Pieces chatWindow(int lostName)
{
    Pieces pieces{row(0, "运维值班", 0.02, 0.1)};
    const QStringList names{"魏明", "严超", "周建国", "李艳"}, times{"8:19", "12:08", "10:13", "12:49"};
    for (int k = 0; k < 4; ++k) {
        if (k != lostName)
            pieces << row(1 + 2 * k, names[k], 0.08, 0.05 + 0.025 * (k == 2));
        pieces << row(1 + 2 * k, times[k], 0.22, 0.04);
    }
    pieces << row(1, "邵佳怡", 0.38, 0.06) << row(2, "我在路上了，大概二十分钟到。", 0.4, 0.4)
           << row(4, "胡建国", 0.38, 0.06) << row(5, "服务器今晚十点开始维护，预计两个小时。", 0.4, 0.5);
    return pieces;
}

TEST(Lines, AContactListsTimesAreReadBesideTheirNames)
{
    const QString conversation = "邵佳怡\n我在路上了，大概二十分钟到。\n胡建国\n服务器今晚十点开始维护，预计两个小时。";
    EXPECT_EQ(lines(chatWindow(-1)), "运维值班\n魏明 8:19\n严超 12:08\n周建国 10:13\n李艳 12:49\n" + conversation);
    EXPECT_EQ(lines(chatWindow(1)), "运维值班\n魏明 8:19\n12:08\n周建国 10:13\n李艳 12:49\n" + conversation);
}

// A mail window: a title over the whole window, a message list of senders with their times and
// a line below each, and a reading pane beside it, whose looser lines meet the senders' rows.
// Each message reads as one, then the pane, also where the engine lost a sender's name.
TEST(Lines, AMessageListIsReadBeforeTheReadingPaneBesideIt)
{
    Pieces pieces{row(0, "Nightly backup", 0.02, 0.3)};
    const QStringList senders{"Cron Daemon", "Backup Job", "Mail Relay"}, times{"16:59", "15:20", "10:36"},
                      notes{"rsync", "tarball", "postfix"};
    for (int lost : {-1, 2}) {
        Pieces pieces{row(0, "Nightly backup", 0.02, 0.3)};
        for (int k = 0; k < 3; ++k) {
            if (k != lost)
                pieces << row(1 + 2 * k, senders[k], 0.02, 0.12);
            pieces << row(1 + 2 * k, times[k], 0.24, 0.06) << row(2 + 2 * k, notes[k], 0.02, 0.08);
        }
        pieces << row(1, "Nightly backup", 0.38, 0.3) << row(3, "From root", 0.38, 0.12)
               << row(5, "The rsync of /home finished.", 0.38, 0.5) << row(7, "The next run is at 02:00.", 0.38, 0.3);
        EXPECT_EQ(lines(pieces), QString("Nightly backup\nCron Daemon 16:59\nrsync\nBackup Job 15:20\ntarball\n")
                                     + (lost == 2 ? "10:36\n" : "Mail Relay 10:36\n")
                                     + "postfix\nNightly backup\nFrom root\nThe rsync of /home "
                                       "finished.\nThe next run is at 02:00.")
            << lost;
    }
}

TEST(GroupIntoRows, OrdersRowsTopDownAndPiecesLeftToRight)
{
    Piece lowRight = piece("d", 0.6, 0.4, 0.2, rowHeight), lowLeft = piece("c", 0.1, 0.401, 0.2, rowHeight);
    Piece highRight = piece("b", 0.6, 0.6, 0.2, rowHeight), highLeft = piece("a", 0.1, 0.602, 0.2, rowHeight);
    QList<Pieces> rows = groupIntoRows({lowRight, highRight, lowLeft, highLeft});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (Pieces{highLeft, highRight}));
    EXPECT_EQ(rows[1], (Pieces{lowLeft, lowRight}));
}

struct JoinerCase {
    const char *before, *after, *expected;
};

TEST(Joiner, PutsASpaceOnlyBetweenWords)
{
    const JoinerCase cases[] = {
        {"他们说，", "Hello", ""}, {"他说“", "你好”", ""},   {"recog-", "nition", ""}, {"", "next", ""},
        {"word", "", ""},          {"word—", "next", " "},   {"中文", "English", " "}, {"中文", "继续", ""},
        {"end.", "Next", " "},     {"“Quote”", "next", " "},
    };
    for (const JoinerCase &c : cases)
        EXPECT_EQ(joiner(c.before, c.after), QString(c.expected)) << c.before << " | " << c.after;
}

TEST(Characters, UseUnicodePropertiesAndGraphemeClusters)
{
    EXPECT_TRUE(isNumeric(U'一'));
    EXPECT_TRUE(isNumeric(U'十'));
    EXPECT_TRUE(isNumeric(U'٣'));
    EXPECT_FALSE(isNumeric(U'a'));
    EXPECT_TRUE(isWhitespace(U'\u3000'));
    EXPECT_TRUE(isCJK(U'\U00020000'));
    EXPECT_FALSE(isCJK(U'\u2E80'));
    EXPECT_EQ(characters(QString::fromUtf8("e\xCC\x81x\xF0\xA0\x80\x80")),
              (QStringList{"e\u0301", "x", QString::fromUtf8("\xF0\xA0\x80\x80")}));
    EXPECT_EQ(lastScalar(QString::fromUtf8("a\xF0\xA0\x80\x80")), U'\U00020000');
    EXPECT_DOUBLE_EQ(fullWidthUnits("中 a"), 1 + 0.33 + 0.55);
}

TEST(Characters, PunctuationAfterChineseIsFullWidth)
{
    const std::pair<const char *, const char *> cases[] = {
        {"好,吗", "好，吗"},
        {"好 , 吗?", "好，吗？"},
        {"注意: Ctrl+C", "注意： Ctrl+C"}, // the space before a Latin word stays
        {"完成.", "完成。"},
        {"完成. 下一步", "完成。下一步"},
        {"文件.txt", "文件.txt"}, // a name, not a sentence end
        {"版本 3.2, 好", "版本 3.2, 好"}, // after Latin text nothing changes
        {"a, b. c!", "a, b. c!"},
        {"〈好〉,", "〈好〉,"}, // only after an ideograph
        {"\xF0\xA0\x80\x80!", "\xF0\xA0\x80\x80\xEF\xBC\x81"}, // beyond the BMP
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(chinesePunctuation(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Characters, TheMarkReadBeforeAFileTypeIsTheFileNamesDot)
{
    const std::pair<const char *, const char *> cases[] = {
        {"预算表，pptx", "预算表.pptx"},
        {"項目計劃，.txt", "項目計劃.txt"},
        {"课程表-xlsx 備份。zip", "课程表.xlsx 備份.zip"},
        {"report-pdf", "report-pdf"}, // a hyphen after a Latin name may be the name's
        {"read(path,csv)", "read(path,csv)"}, // a Latin comma parts names in code
        {"导出格式：pdf", "导出格式：pdf"}, // a label's colon
        {"发了，pdfs", "发了，pdfs"}, // no type: the word goes on
        {"图片，PDF", "图片，PDF"},
        {"员工名单。-zip", "员工名单.zip"}, // the dot found in the ink and a mark read for it too
        {"员工名单.-zip", "员工名单.zip"},
        {"员工名单-.zip", "员工名单.zip"},
        {"员工名单。.zip", "员工名单.zip"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withFileTypeDots(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(withFileTypeDots(chinesePunctuation(QString::fromUtf8("员工名单.-zip"))),
              QString::fromUtf8("员工名单.zip"));
}

TEST(Characters, FullWidthPunctuationBetweenLatinTextIsLatin)
{
    const std::pair<const char *, const char *> cases[] = {
        {"get(\"limit\"，384)", "get(\"limit\",384)"},
        {"(items， \"属性\")", "(items, \"属性\")"}, // what follows the quote mark is not next to it
        {"a ； b：c", "a ; b:c"},
        {"Python，不是", "Python，不是"}, // Chinese follows
        {"好，吗", "好，吗"},
        {"文件 A，", "文件 A，"}, // nothing follows
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(latinPunctuation(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
TEST(WithoutStrayQuotes, DropsMarksReadBetweenLabelsSetSideBySide)
{
    const std::pair<const char *, const char *> cases[] = {
        {"格式 ”历史 视图 窗口", "格式 历史 视图 窗口"},
        {"編輯 文件”幫助 ”插入視圖", "編輯 文件幫助 插入視圖"},
        {"編輯。 文件 。 幫助視圖", "編輯 文件 幫助視圖"},
        // Sentences, names beside Latin text, and two labels keep their marks.
        {"他说：“今天不去”。", "他说：“今天不去”。"},
        {"发件人 “张三” Ctrl+S 李四", "发件人 “张三” Ctrl+S 李四"},
        {"“打开” 文件", "“打开” 文件"},
        {"格式 历史 视图", "格式 历史 视图"},
        // One or two labels lose only the quotes that pair with none.
        {"幫助” 編輯”書籤", "幫助 編輯書籤"},
        {"”书签", "书签"},
        {"“打开”", "“打开”"},
        {"“打开” 文件”", "“打开” 文件"},
        {"文件”插入幫助”視圖格式”窗口", "文件插入幫助視圖格式窗口"},
        {"工具 “視圖書籤“窗口", "工具 視圖書籤窗口"},
        {"点击“保存”按钮", "点击“保存”按钮"},
        // A string of code opened with a doubled quote; empty strings stay.
        {R"(return out(name, ""新建"))", R"(return out(name, "新建"))"},
        {R"(f("", "x") + "")", R"(f("", "x") + "")"},
        {"好的。", "好的。"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withoutStrayQuotes(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}


} // namespace
