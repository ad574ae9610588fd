/*
 * Builds a fixed set of page images paired with the exact text drawn on them. pages() walks
 * script, scale, theme and column count, and hands render() a running index from which the other
 * variations follow. render() joins sentences into paragraphs, breaks them with tokens() and
 * wrap(), paints them, and stores the unbroken paragraphs as the truth, so line breaks made by
 * wrapping never appear in it. The sentence lists also feed otherScriptForms(), which pairs
 * simplified and traditional characters by position.
 */
#include "OcrCorpus.h"

#include <cmath>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace OcrCorpus {
namespace {

const QStringList simplifiedSentences = {
    "截图历史会保存最近七天的图片和识别出的文字。",         "这个应用可以把屏幕上的任何区域转换为可编辑的文本。",
    "请在设置窗口中选择保存位置，然后点击确认按钮。",       "长截图会在你滚动页面时自动拼接成一张完整的图片。",
    "录制视频时可以同时录下系统声音和麦克风的声音。",       "钉在屏幕上的截图可以缩放、移动，也可以重新编辑。",
    "历史记录里的每一张截图都可以复制、收藏或者删除。",     "识别结果会按照段落排列，方便直接粘贴到文档里。",
    "网络连接中断以后，程序会在后台继续处理队列中的任务。", "学习一门新语言需要时间，也需要每天坚持练习。",
    "他们说这座城市的春天来得很早，樱花已经开了。",         "会议将于下周三上午举行，请各部门提前准备报告。",
};

// Sentence i here must match sentence i of the simplified list character by character, since
// otherScriptForms() pairs them by position. A sentence added, moved or reworded in one list needs
// the same change in the other.
const QStringList traditionalSentences = {
    "截圖歷史會保存最近七天的圖片和識別出的文字。",         "這個應用可以把屏幕上的任何區域轉換為可編輯的文本。",
    "請在設置窗口中選擇保存位置，然後點擊確認按鈕。",       "長截圖會在你滾動頁面時自動拼接成一張完整的圖片。",
    "錄製視頻時可以同時錄下系統聲音和麥克風的聲音。",       "釘在屏幕上的截圖可以縮放、移動，也可以重新編輯。",
    "歷史記錄裡的每一張截圖都可以複製、收藏或者刪除。",     "識別結果會按照段落排列，方便直接粘貼到文檔裡。",
    "網絡連接中斷以後，程序會在後台繼續處理隊列中的任務。", "學習一門新語言需要時間，也需要每天堅持練習。",
    "他們說這座城市的春天來得很早，櫻花已經開了。",         "會議將於下週三上午舉行，請各部門提前準備報告。",
};

const QStringList englishSentences = {
    "Recognized text is arranged in paragraphs, ready to paste into any document.",
    "The quick brown fox jumps over the lazy dog near the river bank.",
    "Press the shortcut again to stop the recording and open the editor.",
    "Scrolling capture stitches every frame into one long image automatically.",
    "History keeps your captures for seven days unless you star them.",
    "Export the finished movie as MP4 at 1080p with a soft shadow.",
    "Please review the quarterly report before the meeting on Friday.",
    "Each pinned image can be zoomed, moved, copied or edited again.",
    "Version 2.4 fixes 17 issues and improves battery life by 12%.",
    "A small window shows the recognized text so you can edit it.",
};

const QStringList mixedSentences = {
    "使用 Python 脚本把 PDF 文件转换成 Markdown 格式。",
    "在设置页面打开 OCR 功能，然后按 Ctrl+Shift+T 开始识别。",
    "这台笔记本的屏幕分辨率是 2560×1600，刷新率为 120Hz。",
    "把 README 文档翻译成中文以后，再提交到 Git 仓库。",
    "请在 3 月 15 日之前把 CSV 表格发给项目经理 David。",
    "这个 API 每分钟最多处理 600 个请求，超过以后返回错误 429。",
    "用容器部署 web 服务时，记得检查 config.yaml 里的端口设置。",
    "新版本支持 WebP 和 JPEG 两种格式，文件体积减少了 40%。",
};

// The range takes in 、 and 。 as well as the characters themselves, but full-width forms such as ，
// (U+FF0C) lie above it and count as not ideographic.
bool isIdeographic(QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF; }
bool isClosingPunctuation(QChar c) { return QStringLiteral("，。、；：！？）").contains(c); }

// Breakable units: a CJK character, or a run of other non-space characters; CJK punctuation
// stays with what comes before it, as a typesetter would keep it off the start of a line.
struct Token {
    // Never empty: tokens() starts each one with a character, and its call to back() relies on
    // that.
    QString text;
    // Lets wrap() put a single space back when the token continues a line; a longer run of spaces
    // also comes back as one.
    bool spaceBefore = false;
};

QList<Token> tokens(const QString &text)
{
    QList<Token> out;
    bool space = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        // For "是 2560×1600，刷" this gives 是, then "2560×1600，" with a space before it, then 刷:
        // digits and × join as non-ideographic neighbours, the comma as closing punctuation. A
        // space always ends a token, even before punctuation.
        bool glue = !out.isEmpty() && !space
                    && ((isClosingPunctuation(c)) || (!isIdeographic(c) && !isIdeographic(out.last().text.back())));
        if (glue)
            out.last().text += c;
        else
            out.append(Token{QString(c), space});
        space = false;
    }
    return out;
}

// Greedy: a line takes tokens until the next would pass the width. The space at a break is
// dropped, and a token wider than the whole width gets its own line uncut.
QStringList wrap(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    QString line;
    for (const Token &t : tokens(text)) {
        QString candidate = line.isEmpty() ? t.text : line + (t.spaceBefore ? " " : "") + t.text;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = t.text;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

struct Column {
    QList<QStringList> paragraphs; // wrapped lines of each paragraph
    QStringList truth; // each paragraph's text
};

QString fontFamily(Script script, bool serif)
{
    QString face = serif ? "Noto Serif CJK " : "Noto Sans CJK ";
    return face + (script == Script::traditional ? "TC" : "SC");
}

Page render(Script script, int pixelSize, int scale, bool dark, int columns, int index)
{
    const QStringList &source = sentences(script);
    const QString glue = script == Script::english ? " " : "";
    // In the order pages() counts, index % 4 == 3 falls on the dark two-column pages, so those
    // alone are serif.
    QFont font(fontFamily(script, index % 4 == 3));
    font.setPixelSize(pixelSize);
    QFontMetricsF metrics(font);

    // Widths in logical pixels: about 30 (one column) or 15 (two) full-width characters.
    double columnWidth = pixelSize * (columns == 1 ? 30 : 15);
    double gutter = pixelSize * 4;
    // Odd indexes are the two-column pages, so they get the tight margin: 8 at 16 px, against 32
    // for one column.
    double pad = index % 2 ? pixelSize * 0.5 : pixelSize * 2;
    double lineHeight = std::round(pixelSize * 1.6);
    double paragraphGap = pixelSize;

    // The start moves five sentences per page, and the modulo when reading wraps past the end of
    // the list, so a long page may repeat sentences. The list must not be empty, because its size
    // is the divisor.
    int next = (index * 5) % int(source.size());
    QList<Column> cols(columns);
    const int paragraphsPerColumn = 3;
    for (Column &col : cols) {
        for (int p = 0; p < paragraphsPerColumn; ++p) {
            // With two columns the index is odd, so the paragraphs hold 2, 1 and 2 sentences: ten
            // per page, against six with one column.
            int count = columns == 1 ? 2 : 1 + (p + index) % 2;
            QStringList parts;
            for (int s = 0; s < count; ++s)
                parts << source.at(next++ % source.size());
            QString text = parts.join(glue);
            col.truth << text;
            col.paragraphs << wrap(text, metrics, columnWidth);
        }
    }

    double height = 0;
    for (const Column &col : cols) {
        double h = 0;
        for (const QStringList &lines : col.paragraphs)
            h += lines.size() * lineHeight + paragraphGap;
        // The tallest column sets the height, less the gap after its last paragraph. Three
        // two-line paragraphs at 16 px give 3 × (2 × 26 + 16) − 16 = 188.
        height = std::max(height, h - paragraphGap);
    }
    double width = columns * columnWidth + (columns - 1) * gutter;

    QImage image(int(std::ceil((width + 2 * pad) * scale)), int(std::ceil((height + 2 * pad) * scale)),
                 QImage::Format_RGB32);
    // From here the painter works in logical pixels, so the same coordinates and font size serve
    // each scale.
    image.setDevicePixelRatio(scale);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white));
    {
        // The inner block ends painting before the image's ratio is changed and the image is
        // handed to the page.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x1f, 0x1f, 0x1f));
        for (int c = 0; c < columns; ++c) {
            double x = pad + c * (columnWidth + gutter);
            double y = pad;
            for (const QStringList &lines : cols.at(c).paragraphs) {
                for (const QString &line : lines) {
                    // drawText() takes the baseline, so the font's height is first centred in the
                    // line and the ascent then added.
                    painter.drawText(QPointF(x, y + (lineHeight - metrics.height()) / 2 + metrics.ascent()), line);
                    y += lineHeight;
                }
                y += paragraphGap;
            }
        }
    }
    image.setDevicePixelRatio(1);

    // Reading order is the whole first column, then the second, with one line per paragraph.
    QStringList truth;
    for (const Column &col : cols)
        truth += col.truth;
    Page page;
    page.name = QString("%1-%2px@%3x-%4-%5col")
                    .arg(scriptName(script))
                    .arg(pixelSize)
                    .arg(scale)
                    .arg(dark ? "dark" : "light")
                    .arg(columns);
    page.image = image;
    page.truth = truth.join('\n');
    page.script = script;
    page.pixelSize = pixelSize;
    page.scale = scale;
    page.dark = dark;
    page.columns = columns;
    return page;
}

} // namespace

QStringList sentences(Script script)
{
    switch (script) {
    case Script::simplified: return simplifiedSentences;
    case Script::traditional: return traditionalSentences;
    case Script::english: return englishSentences;
    case Script::mixed: return mixedSentences;
    }
    return {};
}

// Maps both ways, so 图 gives 圖 and 圖 gives 图; characters alike in both scripts are absent. A
// character met with several partners keeps the last one. The map is built once, on the first
// call.
const QHash<QChar, QChar> &otherScriptForms()
{
    static const QHash<QChar, QChar> forms = [] {
        QHash<QChar, QChar> map;
        for (qsizetype i = 0; i < simplifiedSentences.size(); ++i) {
            const QString &s = simplifiedSentences.at(i), &t = traditionalSentences.at(i);
            Q_ASSERT(s.size() == t.size());
            for (qsizetype k = 0; k < std::min(s.size(), t.size()); ++k) {
                if (s.at(k) != t.at(k)) {
                    map.insert(s.at(k), t.at(k));
                    map.insert(t.at(k), s.at(k));
                }
            }
        }
        return map;
    }();
    return forms;
}

QString scriptName(Script script)
{
    switch (script) {
    case Script::simplified: return "sc";
    case Script::traditional: return "tc";
    case Script::english: return "en";
    case Script::mixed: return "mixed";
    }
    return {};
}

// The loop order gives the index its meaning in render(): its lowest bit is the column count, the
// next the theme. Reordering the loops or changing their values shifts fonts, margins, sizes and
// sentences across the 32 pages.
QList<Page> pages()
{
    static const int sizes[] = {13, 16, 14, 20, 15, 18, 17, 19};
    QList<Page> out;
    int index = 0;
    for (Script script : {Script::simplified, Script::traditional, Script::english, Script::mixed})
        for (int scale : {1, 2})
            for (bool dark : {false, true})
                for (int columns : {1, 2}) {
                    // Each script covers eight consecutive indexes, and steps of 3 modulo 8 visit
                    // every entry once (offsets 0, 3, 6, 1, 4, 7, 2, 5), so each script is drawn
                    // at all eight sizes.
                    out << render(script, sizes[(index * 3 + int(script)) % 8], scale, dark, columns, index);
                    ++index;
                }
    return out;
}

} // namespace OcrCorpus
