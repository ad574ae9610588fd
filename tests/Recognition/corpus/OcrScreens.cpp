/*
 * Builds a fixed set of synthetic pages by laying out sample texts on a Canvas and finishing each
 * one under a name made from its kind, script, theme and pixel size. Each layout function measures
 * nearly everything in multiples of px, so one layout serves several font sizes. Each opens a
 * canvas, usually draws a window frame whose return value is where the content starts, and then
 * moves y down as it draws. The order of the text calls follows the reading order; the table
 * layout, which draws across but is read down, collects its texts and adds them to the truth
 * itself. The sample data sits beside the layout that uses it, and screens() pairs the two.
 */
#include "OcrCanvas.h"

// Screenshot-like pages: the windows people capture (a settings dialog, a chat, a code editor, a
// table, mail, a file list), drawn with the fonts a desktop uses at 12 to 16 px. The truth lists
// the texts in the order the recogniser puts them: a side bar or list pane before the pane beside
// it, and the columns of a table one after the other, as side-by-side columns are read.
namespace OcrCorpus {
namespace {

// Han characters share code points between regions but differ in shape, so the family decides
// which regional glyphs appear. Mixed pages take the default branch and get the Simplified font.
QString uiFamily(Script script)
{
    switch (script) {
    case Script::traditional: return "Noto Sans CJK TC";
    case Script::english: return "DejaVu Sans";
    default: return "Noto Sans CJK SC";
    }
}


// The instances below are filled by position, so the order of the members matters: swapping two of
// the same type would still compile and put texts in the wrong place.
struct SettingsText {
    QString title;
    QStringList sections; // the first is selected
    QString heading;
    QList<QPair<QString, QString>> rows; // label, value
    QStringList checks;
    QString note;
    QString cancel, ok;
};

// The page size depends on px alone, not on the amount of text: 13 px gives 650 by 442. Rows,
// checks and note flow down from the top while the buttons hang from the bottom edge, so longer
// sample data has to fit between them. The side bar is drawn completely before y returns to the
// top for the pane.
Page settings(const SettingsText &t, Script script, bool isDark, int px)
{
    const double width = px * 50, height = px * 34;
    Canvas c(QSize(int(width), int(height)), isDark, uiFamily(script), px);
    double top = frame(c, t.title, width);
    const double side = px * 10;
    c.box(QRectF(0, top, side, height - top), c.theme.panel);
    double y = top + px;
    for (qsizetype i = 0; i < t.sections.size(); ++i) {
        // The highlight goes under the label, so it is drawn first. It is 2 px units high against
        // a step of 2.6, which leaves a gap before the next section.
        if (i == 0)
            c.box(QRectF(8, y - px * 0.45, side - 16, px * 2), c.theme.accent, 6);
        c.text(px * 1.4, y, t.sections[i], i == 0 ? c.theme.onAccent : c.theme.text, c.font());
        y += px * 2.6;
    }
    const double x = side + px * 2;
    y = top + px;
    c.text(x, y, t.heading, c.theme.text, c.font(1.25, true));
    y += px * 2.8;
    for (const auto &[label, value] : t.rows) {
        c.text(x, y, label, c.theme.muted, c.font());
        c.box(QRectF(x + px * 11, y - px * 0.5, px * 18, px * 2.1), c.theme.window, 5, c.theme.line);
        c.text(x + px * 11.8, y, value);
        y += px * 3;
    }
    for (const QString &check : t.checks) {
        c.box(QRectF(x, y + px * 0.1, px * 1.1, px * 1.1), c.theme.accent, 3);
        c.text(x + px * 1.8, y, check);
        y += px * 2.2;
    }
    y += px * 0.6;
    c.paragraph(x, y, width - x - px * 2, t.note, c.theme.muted, c.font(0.92));
    // Both buttons are placed from the right edge. At 13 px the first spans 448.5 to 526.5 and the
    // second 539.5 to 624, leaving one px unit between them and a right margin of two, the same
    // margin the note keeps.
    const double by = height - px * 3.4;
    c.box(QRectF(width - px * 15.5, by - px * 0.5, px * 6, px * 2.2), c.theme.panel, 6, c.theme.line);
    c.text(width - px * 15.5 + px * 1.2, by, t.cancel);
    c.box(QRectF(width - px * 8.5, by - px * 0.5, px * 6.5, px * 2.2), c.theme.accent, 6);
    c.text(width - px * 8.5 + px * 1.2, by, t.ok, c.theme.onAccent, c.font());
    // The two-string arg() fills %1 and %2 in one pass, then arg(px) takes the lowest marker left,
    // %3.
    return c.finish(QString("settings-%1-%2-%3px").arg(scriptName(script), isDark ? "dark" : "light").arg(px), script);
}

const SettingsText settingsSimplified{
    "偏好设置",
    {"通用", "截图", "录屏", "快捷键", "文字识别", "关于"},
    "截图",
    {{"保存位置", "~/图片/截图"}, {"文件格式", "PNG"}, {"文件名", "截图 2024-05-18 下午3.42"}},
    {"截图后复制到剪贴板", "在历史记录中保留七天", "截取窗口时包含阴影"},
    "修改保存位置以后，新的截图会存放在所选文件夹中，已有的截图不会移动。",
    "取消",
    "确定"};

const SettingsText settingsTraditional{
    "偏好設定",
    {"一般", "截圖", "錄影", "快速鍵", "文字辨識", "關於"},
    "截圖",
    {{"儲存位置", "~/圖片/截圖"}, {"檔案格式", "PNG"}, {"檔案名稱", "截圖 2024-05-18 下午3.42"}},
    {"截圖後複製到剪貼簿", "在歷史紀錄中保留七天", "擷取視窗時包含陰影"},
    "變更儲存位置以後，新的截圖會存放在所選資料夾中，現有的截圖不會移動。",
    "取消",
    "確定"};

const SettingsText settingsEnglish{
    "Preferences",
    {"General", "Capture", "Recording", "Shortcuts", "Recognition", "About"},
    "Capture",
    {{"Save to", "~/Pictures/Screenshots"}, {"File format", "PNG"}, {"File name", "Screenshot 2024-05-18 15.42"}},
    {"Copy to the clipboard after capture", "Keep captures in history for 7 days", "Include the window shadow"},
    "After you change the folder, new captures are saved there; existing captures are not moved.",
    "Cancel",
    "Save"};

struct Message {
    QString who, time, text;
    bool mine;
};

// Unlike the settings page, the height follows the text. The messages are therefore wrapped twice:
// once to size the canvas before it exists, and again to size each bubble. Both passes and the
// paragraph call must use the same inner width and font, or the line counts would disagree with
// what is drawn.
Page chat(const QString &title, const QList<Message> &messages, Script script, bool isDark, int px)
{
    // inner takes 0.8 px units of padding off each side of the bubble. step is rounded to whole
    // pixels, so 15 px gives 22.5 and then 23; it has to match the line advance of c.paragraph for
    // the text to fill its bubble.
    const double width = px * 40, bubble = width * 0.66, inner = bubble - px * 1.6, step = std::round(px * 1.5);
    QFont body(uiFamily(script));
    body.setPixelSize(px);
    double height = px * 5;
    for (const Message &m : messages)
        height += px * 4 + double(Canvas::wrapped(m.text, inner, body).size()) * step;
    Canvas c(QSize(int(width), int(height)), isDark, uiFamily(script), px);
    double y = frame(c, title, width) + px;
    for (const Message &m : messages) {
        // Own messages sit one px unit from the right edge, others one from the left. At 14 px the
        // bubble is 369.6 wide, so an own one starts at 560 - 369.6 - 14 = 176.4.
        double x = m.mine ? width - bubble - px : px;
        c.text(x + 4, y, m.who + "  " + m.time, c.theme.muted, c.font(0.85));
        y += px * 1.6;
        double h = double(Canvas::wrapped(m.text, inner, body).size()) * step + px * 0.8;
        c.box(QRectF(x, y, bubble, h), m.mine ? c.theme.accent : c.theme.panel, 10);
        c.paragraph(x + px * 0.8, y + px * 0.45, inner, m.text, m.mine ? c.theme.onAccent : c.theme.text, body);
        y += h + px * 1.2;
    }
    return c.finish(QString("chat-%1-%2-%3px").arg(scriptName(script), isDark ? "dark" : "light").arg(px), script);
}

const QList<Message> chatSimplified = {
    {"王小明", "上午 9:12", "早上好，昨天的截图我已经放到共享文件夹里了。", false},
    {"我", "上午 9:14", "收到，谢谢！我下午再看。", true},
    {"王小明", "上午 9:20", "第三张图里的按钮文字好像被遮住了，你能帮忙确认一下吗？", false},
    {"我", "上午 9:31", "好的，我重新截一张发给你。", true},
    {"李华", "上午 10:05", "会议改到明天下午两点，地点不变。", false},
};

const QList<Message> chatTraditional = {
    {"陳怡君", "上午 9:12", "早安，昨天的截圖我已經放到共用資料夾裡了。", false},
    {"我", "上午 9:14", "收到，謝謝！我下午再看。", true},
    {"陳怡君", "上午 9:20", "第三張圖裡的按鈕文字好像被擋住了，你能幫忙確認一下嗎？", false},
    {"我", "上午 9:31", "好的，我重新截一張傳給你。", true},
    {"林志豪", "上午 10:05", "會議改到明天下午兩點，地點不變。", false},
};

// Chinese sentences with Latin words, file names and numbers inside them, so both scripts meet
// within a single line.
const QList<Message> chatMixed = {
    {"张伟", "14:02", "新版本的 build 已经上传到 CI 了，大家可以开始测试。", false},
    {"我", "14:05", "收到，我先在 Ubuntu 22.04 上跑一遍。", true},
    {"张伟", "14:11", "注意 config.json 里的 timeout 改成了 30 秒。", false},
    {"我", "14:26", "测试通过，PR #482 可以合并了。", true},
};

// Draws one text per source line, coloured as a whole rather than by token. The height grows with
// the line count, and blank lines are included in it.
Page code(const QString &file, const QStringList &source, Script script, bool isDark, int px)
{
    const double width = px * 46, height = px * (5 + 1.6 * double(source.size()));
    Canvas c(QSize(int(width), int(height)), isDark, "DejaVu Sans Mono", px);
    double top = frame(c, file, width);
    QFont f = c.font();
    // Families are tried in order for each character: Latin comes from the first, and Han
    // characters, which it lacks, fall through to the CJK one.
    f.setFamilies(
        {"DejaVu Sans Mono", script == Script::traditional ? "Noto Sans Mono CJK TC" : "Noto Sans Mono CJK SC"});
    const QColor comment = isDark ? QColor(0x6a, 0x99, 0x55) : QColor(0x3b, 0x7d, 0x32);
    const QColor keyword = isDark ? QColor(0x56, 0x9c, 0xd6) : QColor(0x00, 0x33, 0xb3);
    double y = top + px;
    for (const QString &line : source) {
        // A blank line still moves y but draws nothing, so it leaves a gap on the page without an
        // empty text.
        if (!line.trimmed().isEmpty()) {
            const QString &s = line;
            // The indent becomes an x offset instead of leading spaces in the text. The difference
            // counts white space at both ends, so sample lines must not end in any. Four leading
            // spaces shift the line by four space widths.
            int indent = int(s.size() - s.trimmed().size());
            bool isComment = s.trimmed().startsWith("//") || s.trimmed().startsWith('#');
            bool isKeyword = s.trimmed().startsWith("def ") || s.trimmed().startsWith("return")
                             || s.trimmed().startsWith("for ") || s.trimmed().startsWith("if ");
            // The comment test wins over the keyword test. Only the start of the line counts, so
            // "return nullptr; // nothing there" takes the keyword colour throughout.
            c.text(px * 1.5 + indent * QFontMetricsF(f).horizontalAdvance(' '), y, s.trimmed(),
                   isComment   ? comment
                   : isKeyword ? keyword
                               : c.theme.text,
                   f);
        }
        y += std::round(px * 1.6);
    }
    return c.finish(QString("code-%1-%2-%3px").arg(scriptName(script), isDark ? "dark" : "light").arg(px), script);
}

const QStringList codeSimplified = {
    "# 读取配置文件，缺少的键使用默认值",
    "def load_config(path):",
    "    with open(path) as f:",
    "        data = json.load(f)",
    "    # 超时时间以秒为单位",
    "    timeout = data.get(\"timeout\", 30)",
    "    return Config(timeout, data[\"name\"])",
    "",
    "# 把每一行的空白去掉以后再比较",
    "def same_lines(a, b):",
    "    return [x.strip() for x in a] == [y.strip() for y in b]",
};

const QStringList codeEnglish = {
    "// Returns the first visible window under the pointer.",
    "Window *windowAt(QPoint pos, const QList<Window *> &stack)",
    "{",
    "    for (Window *w : stack) {",
    "        if (w->isVisible() && w->frame().contains(pos))",
    "            return w;",
    "    }",
    "    return nullptr; // nothing there",
    "}",
};

// Column widths are in px units, and header, columnWidths and each row must agree in length,
// because cells are looked up by index without a check. Widths of 8, 8, 10 and 7 plus the two
// margins make 35 units, or 455 pixels at 13 px.
Page table(const QString &title, const QStringList &header, const QList<QStringList> &rows,
           const QList<double> &columnWidths, Script script, bool isDark, int px, const QString &kind)
{
    double width = px * 2;
    for (double w : columnWidths)
        width += w * px;
    const double rowHeight = std::round(px * 2.4);
    const double height = px * 6 + rowHeight * double(rows.size() + 1);
    Canvas c(QSize(int(width), int(height)), isDark, uiFamily(script), px);
    double y = frame(c, title, width) + px;
    // One list per column. Cells are drawn row by row but read column by column, so the results
    // wait here until the whole table is drawn. This is why drawRow uses c.draw and not c.text.
    QList<QList<Drawn>> drawn(header.size());
    auto drawRow = [&](const QStringList &cells, bool head) {
        double x = px;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Centres the cell by taking a text line as 1.3 px units high: at 13 px the row is 31,
            // so the text starts 7.05 below its top.
            drawn[i] << c.draw(x + px * 0.5, y + (rowHeight - px * 1.3) / 2, cells[i],
                               head ? c.theme.muted : c.theme.text, c.font(1, head));
            x += columnWidths[i] * px;
        }
        y += rowHeight;
        c.rule(QPointF(px, y), QPointF(width - px, y));
    };
    // The header background must come before the first drawRow call, which paints over it and
    // moves y past it.
    c.box(QRectF(px, y, width - 2 * px, rowHeight), c.theme.panel);
    drawRow(header, true);
    for (const QStringList &row : rows)
        drawRow(row, false);
    // The truth receives the first header with all the cells under it, then the second header with
    // its cells, and so on.
    for (const QList<Drawn> &column : drawn)
        c.truth << column;
    return c.finish(QString("%1-%2-%3-%4px").arg(kind, scriptName(script), isDark ? "dark" : "light").arg(px), script);
}

struct Mail {
    QString from, subject, snippet, time;
};

// Needs at least one mail, whose subject becomes the window title, and at least two entries in
// reading: the heading, the sender line, then any number of paragraphs. The height is fixed at 30
// px units, so neither the list nor the message may outgrow it.
Page mail(const QList<Mail> &inbox, const QStringList &reading, Script script, bool isDark, int px)
{
    const double width = px * 60, list = px * 22;
    const double height = px * 30;
    Canvas c(QSize(int(width), int(height)), isDark, uiFamily(script), px);
    double top = frame(c, inbox.first().subject, width);
    c.box(QRectF(0, top, list, height - top), c.theme.panel);
    double y = top + px;
    for (const Mail &m : inbox) {
        c.text(px, y, m.from + "  " + m.time, c.theme.text, c.font(1, true));
        c.text(px, y + px * 1.6, m.subject);
        c.text(px, y + px * 3.2, m.snippet, c.theme.muted, c.font(0.9));
        y += px * 5.8;
        // y already points at the next mail, so the rule is drawn 0.8 px units above it, and only
        // as wide as the list.
        c.rule(QPointF(0, y - px * 0.8), QPointF(list, y - px * 0.8));
    }
    const double x = list + px * 2;
    y = top + px;
    c.text(x, y, reading[0], c.theme.text, c.font(1.3, true));
    y += px * 2.6;
    c.text(x, y, reading[1], c.theme.muted, c.font(0.9));
    y += px * 2.6;
    // Each paragraph's length decides where the next one starts, so y is taken from the return
    // value rather than advanced by a fixed step.
    for (qsizetype i = 2; i < reading.size(); ++i)
        y = c.paragraph(x, y, width - x - px * 2, reading[i], c.theme.text, c.font()) + px * 0.6;
    return c.finish(QString("mail-%1-%2-%3px").arg(scriptName(script), isDark ? "dark" : "light").arg(px), script);
}

const QList<Mail> inboxEnglish = {
    {"Alice Chen", "Quarterly report draft", "Here is the first draft for review", "9:41"},
    {"Build Server", "Nightly build passed", "All 1,284 tests passed in 14 minutes", "7:02"},
    {"Mark Davis", "Lunch on Friday?", "There is a new place near the office", "Yesterday"},
    {"Support", "Your ticket #5531", "We have received your request", "Monday"},
};
// The first entry repeats the subject of the first mail in the inbox, as the pane shows that mail
// opened. Each further entry after the sender line becomes its own paragraph.
const QStringList readingEnglish = {
    "Quarterly report draft",
    "From Alice Chen to the design team",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one sentence over two lines
    "Hi everyone, here is the first draft of the quarterly report. Please add your comments by Thursday so "
    "that I can send the final version on Friday morning.",
    "The charts on pages 4 and 7 still use last year's numbers; I will update them tomorrow.",
    "Thanks, Alice",
};

const QList<Mail> inboxSimplified = {
    {"陈静", "季度报告初稿", "这是第一版，请大家审阅", "9:41"},
    {"构建服务器", "夜间构建成功", "全部测试在十四分钟内通过", "7:02"},
    {"刘洋", "周五一起吃午饭？", "公司附近新开了一家餐厅", "昨天"},
    {"客服中心", "您的工单已受理", "我们会尽快与您联系", "周一"},
};
const QStringList readingSimplified = {
    "季度报告初稿",
    "发件人：陈静　收件人：设计组",
    "大家好，附件是季度报告的第一版初稿。请在周四之前把修改意见写在文档里，我会在周五上午发出最终版本。",
    "第四页和第七页的图表还是去年的数据，我明天会更新。",
    "谢谢，陈静",
};

// A bare page without a window frame, so y starts from a plain margin. Sentences are joined in
// pairs, 0 with 1, 2 with 3 and 4 with 5, so the Traditional list must hold at least six.
Page plainTraditional(bool isDark, int px)
{
    const double width = px * 36;
    Canvas c(QSize(int(width), px * 22), isDark, uiFamily(Script::traditional), px);
    double y = px * 1.5;
    const QStringList &tc = sentences(Script::traditional);
    for (int p = 0; p < 3; ++p)
        y = c.paragraph(px * 1.5, y, width - px * 3, tc[2 * qsizetype(p)] + tc[2 * qsizetype(p) + 1], c.theme.text, c.font(), 1.6) + px;
    return c.finish(QString("plain-tc-%1-%2px").arg(isDark ? "dark" : "light").arg(px), Script::traditional);
}

} // namespace

// Builds all pages afresh on each call, in a fixed order. Two pages with the same kind, script,
// theme and size would share a name, so a new entry should differ in at least one of these; the
// English settings appear twice but as light 13 px and dark 15 px.
QList<Page> screens()
{
    QList<Page> out;
    out << settings(settingsSimplified, Script::simplified, false, 13);
    out << settings(settingsTraditional, Script::traditional, true, 14);
    out << settings(settingsEnglish, Script::english, false, 13);
    out << chat("王小明", chatSimplified, Script::simplified, true, 14);
    out << chat("陳怡君", chatTraditional, Script::traditional, false, 15);
    out << chat("项目群", chatMixed, Script::mixed, false, 13);
    out << code("config.py — 编辑器", codeSimplified, Script::mixed, true, 14);
    out << code("WindowList.cpp", codeEnglish, Script::english, false, 13);
    out << table("销售报表", {"地区", "负责人", "销售额", "增长"},
                 {{"华东", "张伟", "1,284,500", "12.5%"},
                  {"华南", "刘洋", "986,320", "8.1%"},
                  {"华北", "王芳", "1,102,750", "-2.4%"},
                  {"西南", "陈静", "645,900", "15.0%"},
                  {"东北", "赵磊", "412,080", "3.7%"}},
                 {8, 8, 10, 7}, Script::simplified, false, 13, "table");
    out << table("銷售報表", {"地區", "負責人", "銷售額", "成長"},
                 {{"北區", "陳建宏", "1,284,500", "12.5%"},
                  {"中區", "林美玲", "986,320", "8.1%"},
                  {"南區", "黃志偉", "1,102,750", "-2.4%"},
                  {"東區", "張雅婷", "645,900", "15.0%"},
                  {"離島", "吳家豪", "412,080", "3.7%"}},
                 {8, 8, 10, 7}, Script::traditional, false, 14, "table");
    out << mail(inboxEnglish, readingEnglish, Script::english, true, 14);
    out << mail(inboxSimplified, readingSimplified, Script::simplified, false, 15);
    // File lists reuse the table layout with a wider first column for the names. The last argument
    // gives them their own name prefix, which keeps them apart from the sales tables.
    out << table("下載", {"名稱", "修改日期", "大小", "種類"},
                 {{"會議紀錄.docx", "2024/05/18", "24 KB", "文件"},
                  {"產品照片", "2024/05/17", "--", "資料夾"},
                  {"預算表.xlsx", "2024/05/16", "118 KB", "試算表"},
                  {"螢幕截圖 1.png", "2024/05/15", "2.3 MB", "影像"},
                  {"安裝說明.pdf", "2024/05/12", "860 KB", "PDF 文件"}},
                 {13, 9, 7, 7}, Script::traditional, true, 13, "files");
    out << table("下载", {"名称", "修改日期", "大小", "类型"},
                 {{"会议记录.docx", "2024/05/18", "24 KB", "文档"},
                  {"产品照片", "2024/05/17", "--", "文件夹"},
                  {"预算表.xlsx", "2024/05/16", "118 KB", "表格"},
                  {"屏幕截图 1.png", "2024/05/15", "2.3 MB", "图像"},
                  {"安装说明.pdf", "2024/05/12", "860 KB", "PDF 文档"}},
                 {13, 9, 7, 7}, Script::simplified, true, 12, "files");
    out << plainTraditional(false, 14);
    out << settings(settingsEnglish, Script::english, true, 15);
    return out;
}

} // namespace OcrCorpus
