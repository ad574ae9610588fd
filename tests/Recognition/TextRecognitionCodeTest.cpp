#include "Recognition/TextRecognitionCode.h"

#include <gtest/gtest.h>

using namespace TextRecognition;

namespace {

TEST(ReadsAsLatin, LatinTextWithFullWidthMarksButNoIdeograph)
{
    const std::pair<const char *, bool> cases[] = {
        {"get(\"timeout\"，512)》", true},
        {"name .py", true},
        {"return width(limit，\"显示\")", false}, // an ideograph
        {"David。", false}, // the last word of a Chinese sentence
        {"，。", false}, // no letter
        {"12：30", false},
    };
    for (const auto &[text, latin] : cases)
        EXPECT_EQ(readsAsLatin(QString::fromUtf8(text)), latin) << text;
}

TEST(PairedMarks, AMisreadBracketOrQuoteTakesTheFormOfItsPair)
{
    const std::pair<const char *, const char *> cases[] = {
        {"path = config.get(\"path\", 582}", "path = config.get(\"path\", 582)"},
        {"token = timeout.get{\"token\", 521)", "token = timeout.get(\"token\", 521)"},
        {"return items(width, \"关闭窗口\"》", "return items(width, \"关闭窗口\")"},
        {"return index(timeout,缩小\")", "return index(timeout,\"缩小\")"},
        {"return total(token, “刷新\")", "return total(token, \"刷新\")"},
        {"(items, \"属性)", "(items, \"属性\")"},
        {"return items(retry, \"全选')", "return items(retry, \"全选\")"},
        {"return width(config, 「屬性\")", "return width(config, \"屬性\")"},
        {"return user_id(user_id, 4放大4", "return user_id(user_id, \"放大\""},
        {"return width(width, \"「導出\")", "return width(width, \"導出\")"},
        {"return cache(path, \"\"打開\")", "return cache(path, \"打開\")"},
        {"return total(retry, 『「縮小\")", "return total(retry, \"縮小\")"},
        {"return buffer(result, \"關閉窗口！)", "return buffer(result, \"關閉窗口\")"},
        {"return path(retry, \"全選\"?)", "return path(retry, \"全選\")"},
        {"return limit(count, \"撤销*)", "return limit(count, \"撤销\")"},
        {"return name(path, \"最近打开\"\")", "return name(path, \"最近打开\")"},
        {"return result(config, “替換”)", "return result(config, \"替換\")"},
        {"return total(index, “刷新！)", "return total(index, \"刷新\")"},
        // Pairs that match, marks with no pair and quotes of prose stay, and a label may end with
        // an exclamation or question mark.
        {"f(\"退出！\")", "f(\"退出！\")"},
        {"f(\"确定退出吗？\")", "f(\"确定退出吗？\")"},
        {"(“保存”)", "(“保存”)"},
        {"x = {\"a\": f(1)}", "x = {\"a\": f(1)}"},
        {"《三体》(2008)", "《三体》(2008)"},
        {"[0, 1)", "[0, 1)"},
        {":) 好}", ":) 好}"},
        {"他说\"你好", "他说\"你好"},
        {"“你好”", "“你好”"},
        {"f('全选')", "f('全选')"},
        {"共4项4", "共4项4"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(pairedMarks(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(LettersAsIn, LatinWordsTakeTheEnglishReadingsCaseAndThinLetters)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"return totaL(cache，\"打开\")", "return total(cache, \"#]#F\")", "return total(cache，\"打开\")"},
        {"def index_Limit(name) :", "def index_limit (name) :", "def index_limit(name) :"},
        // Words the English reading lost or read otherwise are matched in order past them.
        {"Limit = a.get(\"Limit\")", "= a.get(\"limit\")", "Limit = a.get(\"limit\")"},
        // Letters whose cases differ only in size keep the line's own reading.
        {"給小 Ctrl+C", "4A/N Ctrl+c", "給小 Ctrl+C"},
        {"把 CSV 表格", "Hie Csv RE", "把 CSV 表格"},
        {"没有英文", "iA", "没有英文"},
        // The Chinese model's "t" for "l"; not the other way, nor in a word too short to tell.
        {"def resutt_offset(offset) :", "def result_offset (offset):", "def result_offset(offset) :"},
        {"return totat(token, \"刷新\")", "return total(token, \"Ml#i\")", "return total(token, \"刷新\")"},
        {"if total > 3:", "if totat > 3:", "if total > 3:"},
        {"a t b", "a l b", "a t b"},
        // A letter the Chinese model read twice; not one it read besides, nor in a word too short.
        {"def resultt_count(path) :", "def result_count (path):", "def result_count(path) :"},
        {"def resulta_count(path) :", "def result_count (path):", "def resulta_count(path) :"},
        {"if a < bb:", "if a < b:", "if a < bb:"},
        {"def limit_totatL(height) :", "def limit_total(height):", "def limit_total(height) :"},
        {"def resutLt_retry(name) :", "def result_retry (name):", "def result_retry(name) :"},
        {"/home/result/", "/home/resul/", "/home/result/"},
        // The dot between names read as a comma; not a comma that parts arguments.
        {"buffer = cache,get(\"buffer\"，339)", "buffer = cache.get(\"buffer\", 339)",
         "buffer = cache.get(\"buffer\"，339)"},
        {"count ,py", "count.py", "count.py"},
        {"f(a, b)", "f(a.b)", "f(a, b)"},
    };
    for (const auto &[text, english, out] : cases)
        EXPECT_EQ(lettersAsIn(QString::fromUtf8(text), QString::fromUtf8(english)), QString::fromUtf8(out)) << text;
}

TEST(CommentMarkAsIn, TheMarkBeforeACommentInChineseIsTheEnglishReadings)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"大 如果缓存过期就重新下载", "# FARERIBAE PARE", "# 如果缓存过期就重新下载"},
        {"    人# 超时时间以秒为单位", "# BREIL HA BEE", "    # 超时时间以秒为单位"},
        {"+ 用戶取消時直接退出", "# URAC > BD", "# 用戶取消時直接退出"},
        {"# 读取配置文件", "# RSEREK", "# 读取配置文件"},
        // A count the English model read "#" for, and one whose figures were misread.
        {"共 12 项", "# 12 i", "共 12 项"},
        {"共 襯 項。已選擇 7 項", "# sok, BSR 7 OH", "共 襯 項。已選擇 7 項"},
        {"伏 宽度和高度都以像素为单位", "#URRF ARERR", "# 宽度和高度都以像素为单位"},
        // No "#" in the English reading's place, or Latin after the mark.
        {"大 如果缓存过期", "I FARERIBAE", "大 如果缓存过期"},
        {"大 如果缓存过期", "a # FARERIBAE", "大 如果缓存过期"},
        {"大 timeout 超时", "# timeout", "大 timeout 超时"},
        // Two characters are a word of their own unless one is the mark.
        {"大家 好吗 朋友们", "# iif", "大家 好吗 朋友们"},
    };
    for (const auto &[text, english, out] : cases)
        EXPECT_EQ(commentMarkAsIn(QString::fromUtf8(text), QString::fromUtf8(english)), QString::fromUtf8(out)) << text;
}

} // namespace

TEST(QuotesMarks, AQuotedTextWithMarksNoWordHolds)
{
    struct Case {
        QString word;
        bool expected;
    } cases[] = {
        {"\"S9t]\")", true}, {"\"@5#\")", true}, {"(\"##&\")", true}, {"\"#8\"", true},
        {"\"result\")", false}, {"\"user_id\",", false}, {"\"a.txt\")", false}, {"result", false},
        {"\"\")", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quotesMarks(c.word), c.expected) << qPrintable(c.word);
}

TEST(WithQuotedIdeographs, TakesTheIdeographsReadWithinTheWordsBox)
{
    // A line read again in Chinese alone as one word from x 0.3 to 0.8, and the label's own word
    // from x 0.6 to 0.8: the ideographs' places are judged by their share of the word's width.
    const QString chinese = "width(count，\"剪切\")";
    const Words words{{0, int(chinese.size()), QRectF(0.3, 0.1, 0.5, 0.5), 12}};
    const QRectF label(0.6, 0.1, 0.2, 0.5);
    QuotedIdeographs read = withQuotedIdeographs("\"S9t]\")", label, chinese, words);
    EXPECT_EQ(read.word, "\"剪切\")");
    EXPECT_EQ(read.ideographs, "剪切");
    EXPECT_EQ(read.confidence, 12);
    EXPECT_DOUBLE_EQ(read.share(), 4.0 / 7);
    EXPECT_EQ(withQuotedIdeographs("(\"S9#)", label, chinese, words).word, "(\"剪切)"); // no closing quote
    EXPECT_TRUE(withQuotedIdeographs("\"S9t]\")", QRectF(0.3, 0.1, 0.2, 0.5), chinese, words).ideographs.isEmpty());
    EXPECT_TRUE(withQuotedIdeographs("S9t]", label, chinese, words).ideographs.isEmpty()); // quotes nothing
}
