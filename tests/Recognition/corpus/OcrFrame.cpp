/*
 * Paints a window frame around a generated page and puts the title it manages to show in front of
 * the page's truth. framed() draws the page from the seed, then starts a second generator that
 * picks the style, builds the title and is passed on to inWindowFrame(). There sizes and colours
 * are settled first, then the ground, the page, the buttons, the icon and last the title, which
 * gets the room that icon and buttons leave. The helpers share that one generator, so adding,
 * dropping or moving a draw changes what follows it for the same seed.
 */
#include "OcrFrame.h"

#include <cmath>
#include <numeric>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Window frames as desktops draw them around a captured window, so that what a capture with its
// frame brings along (a title in the interface font, buttons and icons that are marks in small
// shapes) is measured too.
namespace OcrCorpus {
namespace {

// Titles in both scripts, written out (interface names differ in Taiwan, not only their forms).
struct Both {
    QString simplified, traditional;
};
const QList<Both> applications = {
    {"图片查看器", "圖片檢視器"}, {"文本编辑器", "文字編輯器"}, {"文件管理器", "檔案管理員"},
    {"终端", "終端機"},           {"系统设置", "系統設定"},     {"邮件", "郵件"},
    {"浏览器", "瀏覽器"},         {"音乐播放器", "音樂播放器"}, {"计算器", "計算機"},
    {"日历", "行事曆"},           {"文档查看器", "文件檢視器"}, {"截图工具", "截圖工具"},
};
const QList<Both> documents = {
    {"会议记录", "會議記錄"}, {"旅行计划", "旅行計劃"}, {"年度总结", "年度總結"}, {"测试报告", "測試報告"},
    {"项目计划", "專案計劃"}, {"屏幕截图", "螢幕截圖"}, {"课程表", "課程表"},     {"用户反馈", "使用者回饋"},
    {"下载", "下載"},         {"备份", "備份"},         {"预算表", "預算表"},     {"设计稿", "設計稿"},
};
const QStringList englishApplications = {"Image Viewer", "Text Editor", "Files", "Terminal", "Settings",
                                         "Mail",         "Web Browser", "Music", "Calculator", "Calendar"};
const QStringList englishDocuments = {"Meeting notes.txt", "Screenshot 2024-05-01.png", "budget.xlsx",
                                      "Travel plan.pdf",   "Downloads",                 "README.md",
                                      "report_v2.docx",    "Untitled Document 1"};
const QStringList latinDocuments = {"README.md", "config.yaml", "IMG_2041.png", "report-v2.pdf", "main.cpp",
                                    "notes.txt"};
// The spaces belong to the separators: inWindowFrame() splits a long title at them again, and a
// bare hyphen as in "report-v2.pdf" or "2024-05-01" must not count as a split.
const QStringList separators = {" - ", " — ", " – "};

// Both ends are included, so between(rng, 19, 24) has six outcomes; hi must not be below lo.
int between(QRandomGenerator &rng, int lo, int hi) { return lo + int(rng.bounded(hi - lo + 1)); }
bool chance(QRandomGenerator &rng, int percent) { return int(rng.bounded(100)) < percent; }
template <typename T> const T &pick(QRandomGenerator &rng, const QList<T> &list)
{
    // The list must not be empty. The result refers into the list, so one picked from a temporary
    // list has to be copied within the same expression, as titleFamily() does by returning a
    // QString.
    return list.at(int(rng.bounded(int(list.size()))));
}

QString inScript(const Both &words, Script script)
{
    // Mixed pages take the Simplified form. English ones would too, so titleFor() keeps them away
    // from here.
    return script == Script::traditional ? words.traditional : words.simplified;
}

// An application's name, often after the document it shows.
QString titleFor(Script script, QRandomGenerator &rng)
{
    const bool english = script == Script::english;
    QString application = english ? pick(rng, englishApplications) : inScript(pick(rng, applications), script);
    // Three titles in ten are the bare application name; these return before anything is drawn for
    // a document or separator.
    if (chance(rng, 30))
        return application;
    // Mixed pages get a Latin file name in 60 of 100 cases and otherwise share the Chinese branch,
    // where half the names end in ".txt".
    QString document;
    if (english)
        document = pick(rng, englishDocuments);
    else if (script == Script::mixed && chance(rng, 60))
        document = pick(rng, latinDocuments);
    else
        document = inScript(pick(rng, documents), script) + (chance(rng, 50) ? QString(".txt") : QString());
    return document + pick(rng, separators) + application;
}

QString titleFamily(Script script, QRandomGenerator &rng)
{
    // The title has a font of its own, chosen by script and independent of page.family, as an
    // interface font differs from a document's.
    switch (script) {
    case Script::english: return pick(rng, QStringList{"DejaVu Sans", "Noto Sans", "Liberation Sans"});
    case Script::traditional:
        return pick(rng, QStringList{"Noto Sans CJK TC", "WenQuanYi Micro Hei", "Droid Sans Fallback"});
    default: return pick(rng, QStringList{"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Droid Sans Fallback"});
    }
}

enum class Mark { minimise, maximise, close };

// A button's mark as themes draw them, in `r`: a low bar, a square outline, a cross.
void drawMark(QPainter &p, const QRectF &r, Mark mark, const QColor &colour, double pen)
{
    // Pen and brush stay changed after the call, so callers that draw a box for the next button
    // set both again first.
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // An inset of 27% on each side leaves the middle 46% for the mark: a box 20 wide holds a mark
    // 9.2 wide.
    const QRectF in = r.adjusted(r.width() * 0.27, r.height() * 0.27, -r.width() * 0.27, -r.height() * 0.27);
    switch (mark) {
    case Mark::minimise: p.drawLine(QPointF(in.left(), in.bottom()), QPointF(in.right(), in.bottom())); break;
    case Mark::maximise:
        p.drawRect(in);
        // A second line just under the top edge thickens it, like the title bar of a small window.
        p.drawLine(QPointF(in.left(), in.top() + pen), QPointF(in.right(), in.top() + pen));
        break;
    case Mark::close:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
        break;
    }
}

// The window-menu icon, `size` across, centred on `centre`.
void drawIcon(QPainter &p, QPointF centre, double size, const QColor &ink, QRandomGenerator &rng, bool headerBar)
{
    const QRectF r(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // Kind 1, the coloured tile, can occur in any frame; the small window is kept for ordinary
    // title bars and the three bars for header bars.
    const int kind = headerBar ? between(rng, 1, 2) : between(rng, 0, 1);
    if (kind == 0) { // a small window: an outline with a filled top band
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        // The half pixel at the sides puts the centre of the 1 px pen inside a pixel column when r
        // starts on a whole pixel, instead of smearing it over two.
        const QRectF w = r.adjusted(0.5, size * 0.12, -0.5, -size * 0.12);
        p.drawRect(w);
        p.fillRect(QRectF(w.left(), w.top(), w.width(), size * 0.22), ink);
    } else if (kind == 1) { // an application's icon: a coloured tile holding a simple shape
        static const QList<QColor> tiles = {QColor(0x35, 0x84, 0xe4), QColor(0x2e, 0xc2, 0x7e), QColor(0xe6, 0x61, 0x00),
                                            QColor(0x91, 0x41, 0xac), QColor(0xc0, 0x1c, 0x28)};
        p.setPen(Qt::NoPen);
        p.setBrush(pick(rng, tiles));
        p.drawRoundedRect(r, size * 0.2, size * 0.2);
        p.setBrush(Qt::white);
        const QRectF in = r.adjusted(size * 0.28, size * 0.28, -size * 0.28, -size * 0.28);
        if (chance(rng, 50)) {
            p.drawEllipse(in);
        } else {
            QPainterPath triangle;
            triangle.moveTo(in.left(), in.bottom());
            triangle.lineTo(in.center().x(), in.top());
            triangle.lineTo(in.right(), in.bottom());
            triangle.closeSubpath();
            p.drawPath(triangle);
        }
    } else { // a menu button's three bars
        p.setPen(QPen(ink, std::max(1.0, size / 10)));
        for (int k = 0; k < 3; ++k) {
            // The bars sit at a quarter, half and three quarters of the height: 4, 8 and 12 below
            // the top for a size of 16.
            const double y = r.top() + size * (0.25 + 0.25 * k);
            p.drawLine(QPointF(r.left() + size * 0.15, y), QPointF(r.right() - size * 0.15, y));
        }
    }
}

} // namespace

QString frameStyleName(FrameStyle style)
{
    // With no default case, compilers that check enum switches can point out a style added without
    // a name. The names end up in page names.
    switch (style) {
    case FrameStyle::lightGradient: return "light-gradient";
    case FrameStyle::darkFlat: return "dark-flat";
    case FrameStyle::headerBar: return "header-bar";
    }
    return {};
}

// Measures here are logical pixels; only the image's size is multiplied by the scale. Many draws
// depend on the style or on earlier draws, so two styles consume the generator differently.
Page inWindowFrame(const Page &page, FrameStyle style, const QString &title, QRandomGenerator &rng)
{
    const int scale = std::max(1, page.scale);
    const int pw = page.image.width() / scale, ph = page.image.height() / scale;
    const bool header = style == FrameStyle::headerBar;
    // A header bar over a dark page is dark without a draw; over a light page it is dark in a
    // quarter of cases.
    const bool darkBar = style == FrameStyle::darkFlat || (header && (page.dark || chance(rng, 25)));
    const int bar = style == FrameStyle::lightGradient ? between(rng, 19, 24)
                    : style == FrameStyle::darkFlat    ? between(rng, 24, 30)
                                                       : between(rng, 38, 46);
    const int border = header ? 1 : between(rng, 1, 4);
    // An image viewer shows a page smaller than its window on a ground of its own.
    const bool viewer = chance(rng, 35);
    // The extra room lies to the right of and below the page, since the page is painted at the top
    // left corner of the client area.
    const int extraW = viewer ? between(rng, 8, 60) : 0, extraH = viewer ? between(rng, 4, 40) : 0;
    // Some draw a grip along the bottom, between lines of the border's colour.
    const int handle = style == FrameStyle::lightGradient && chance(rng, 50) ? between(rng, 4, 6) : 0;
    // With a border of 2, a bar of 20, a page 300 high, no viewer margin and a grip of 5, the
    // height is 2 + 20 + 300 + 0 + 2 + 5 = 329.
    const int width = pw + extraW + 2 * border, height = border + bar + ph + extraH + border + handle;

    // The shadow stays an invalid colour unless the focused look sets it, and that is the test for
    // drawing it under the title.
    QColor top, bottom, edge, titleInk, buttonInk, shadow;
    if (style == FrameStyle::lightGradient && chance(rng, 30)) { // the focused window: a white title with a shadow
        top = QColor(0xad, 0xd3, 0xff);
        bottom = QColor(0x79, 0x9f, 0xce);
        edge = QColor(0x58, 0x5a, 0x5d);
        titleInk = Qt::white;
        shadow = QColor(0x40, 0x50, 0x68);
        buttonInk = QColor(0x20, 0x28, 0x38);
    } else if (style == FrameStyle::lightGradient) {
        const bool bluish = chance(rng, 60);
        top = bluish ? QColor(0xf2, 0xf5, 0xfa) : QColor(0xf3, 0xf3, 0xf3);
        bottom = bluish ? QColor(0xb9, 0xcb, 0xe6) : QColor(0xcc, 0xcc, 0xcc);
        edge = bluish ? QColor(0x7c, 0x8c, 0xa6) : QColor(0x8a, 0x8a, 0x8a);
        titleInk = QColor(0x1c + between(rng, 0, 0x20), 0x22, 0x2a);
        buttonInk = QColor(0x30, 0x34, 0x3a);
    } else if (darkBar) {
        // The lowest level, 0x26, leaves 0x16 for the edge after subtracting 0x10, so no channel
        // goes below zero.
        const int level = between(rng, 0x26, 0x3c);
        top = bottom = QColor(level, level, level + 2);
        edge = QColor(level - 0x10, level - 0x10, level - 0x0e);
        titleInk = QColor(0xe8, 0xe8, 0xe8).darker(100 + between(rng, 0, 15));
        buttonInk = QColor(0xd0, 0xd0, 0xd0);
    } else {
        const int level = between(rng, 0xe4, 0xf0);
        top = bottom = QColor(level, level, level);
        edge = QColor(0xb8, 0xb8, 0xb8);
        titleInk = QColor(0x24, 0x24, 0x24);
        buttonInk = QColor(0x2e, 0x2e, 0x2e);
    }

    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    // Set before the painter starts, so that it works in logical units on a canvas of device
    // pixels.
    image.setDevicePixelRatio(scale);
    // The border is never painted as such: it is what remains of this fill around the bar, the
    // client area and the grip.
    image.fill(edge);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF barRect(border, border, width - 2 * border, bar);
    QLinearGradient shade(barRect.topLeft(), barRect.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(barRect, shade);
    const QRectF client(border, border + bar, width - 2 * border, ph + extraH);
    // Where there is no viewer margin the page hides this ground, yet for a light page the draw is
    // still made and moves the generator on.
    p.fillRect(client, page.dark || chance(rng, 40) ? QColor(0x24, 0x24, 0x26) : QColor(0xf6, 0xf6, 0xf6));
    QImage shown = page.image;
    // The copy needs the same ratio as the canvas, or a page at scale 2 would be painted at twice
    // its size. The caller's page keeps its own ratio.
    shown.setDevicePixelRatio(scale);
    p.drawImage(QPointF(border, border + bar), shown);
    if (handle > 0) {
        QLinearGradient grip(QPointF(0, height - border - handle), QPointF(0, height - border));
        grip.setColorAt(0, QColor(0xff, 0xff, 0xff));
        grip.setColorAt(1, QColor(0xcf, 0xd0, 0xd1));
        // Starting one pixel lower leaves a line of the edge colour above the grip: a handle of 5
        // shows 4 px of gradient.
        p.fillRect(QRectF(border, height - border - handle + 1, width - 2 * border, handle - 1), grip);
    }
    if (header) // the line under a header bar
        p.fillRect(QRectF(border, border + bar - 1, width - 2 * border, 1), darkBar ? bottom.darker(130) : edge);

    // Buttons from the right: close, then maximise and minimise.
    QList<Mark> marks = {Mark::close};
    // This gives three buttons in 70% of frames, two in 10.5% (35% of the rest) and one in 19.5%.
    // With two, maximise is the one left out.
    const int count = chance(rng, 70) ? 3 : chance(rng, 35) ? 2 : 1;
    if (count == 3)
        marks << Mark::maximise;
    if (count >= 2)
        marks << Mark::minimise;
    const double middle = border + bar / 2.0;
    // From here x is the right edge of the next button and moves left as each one is drawn.
    double x = width - border - (header ? between(rng, 6, 10) : between(rng, 3, 6));
    const double pen = chance(rng, 30) ? 1.5 : 1;
    if (style == FrameStyle::lightGradient) {
        // The floor of 13 keeps the mark legible in a short bar: 19 less 8 would be 11.
        const int side = std::max(13, bar - between(rng, 5, 8)), gap = between(rng, 2, 4);
        const double radius = between(rng, 0, 3);
        for (Mark mark : marks) {
            const QRectF box(x - side, middle - side / 2.0, side, side);
            p.setPen(QPen(edge, 1));
            p.setBrush(top.lighter(104));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            drawMark(p, box, mark, buttonInk, pen);
            x -= side + gap;
        }
    } else if (style == FrameStyle::darkFlat) {
        const int slot = int(std::lround(bar * 1.3)), mark = between(rng, 9, 12);
        const bool redClose = chance(rng, 30);
        for (Mark m : marks) {
            const QRectF box(x - slot, border, slot, bar);
            if (m == Mark::close && redClose)
                p.fillRect(box, QColor(0xc4, 0x2b, 0x1c));
            const QRectF glyph(box.center().x() - mark / 2.0, middle - mark / 2.0, mark, mark);
            // drawMark() insets its box by 27%, so the glyph's box is enlarged first: for a mark
            // of 10 it becomes 17.4, of which the middle 46% is about 8.
            drawMark(p, glyph.adjusted(-mark * 0.37, -mark * 0.37, mark * 0.37, mark * 0.37), m,
                     m == Mark::close && redClose ? QColor(Qt::white) : buttonInk, pen);
            x -= slot;
        }
    } else if (chance(rng, 70)) { // round buttons holding their marks
        const int diameter = between(rng, 22, 26), gap = between(rng, 6, 10);
        for (Mark mark : marks) {
            const QRectF disc(x - diameter, middle - diameter / 2.0, diameter, diameter);
            p.setPen(Qt::NoPen);
            p.setBrush(darkBar ? QColor(0x4a, 0x4a, 0x4c) : QColor(0xd4, 0xd4, 0xd4));
            p.drawEllipse(disc);
            drawMark(p, disc.adjusted(diameter * 0.1, diameter * 0.1, -diameter * 0.1, -diameter * 0.1), mark, buttonInk,
                     1.5);
            x -= diameter + gap;
        }
    } else { // coloured dots, marked or not
        const int diameter = between(rng, 12, 14), gap = between(rng, 7, 9);
        const bool marked = chance(rng, 50);
        for (Mark mark : marks) {
            static const QColor colours[] = {QColor(0xff, 0x5f, 0x57), QColor(0x28, 0xc8, 0x40), QColor(0xfe, 0xbc, 0x2e)};
            const QRectF disc(x - diameter, middle - diameter / 2.0, diameter, diameter);
            p.setPen(Qt::NoPen);
            // The colour goes with the mark and not with its position, so minimise keeps its
            // colour when maximise is absent.
            p.setBrush(colours[int(mark == Mark::close ? 0 : mark == Mark::maximise ? 1 : 2)]);
            p.drawEllipse(disc);
            if (marked)
                drawMark(p, disc, mark, QColor(0x40, 0x10, 0x10), 1);
            x -= diameter + gap;
        }
    }
    const double buttonsLeft = x;

    // A bar of 19 gives an icon of 14, and bars of 21 or more reach the limit of 16.
    const double iconSize = header ? between(rng, 16, 18) : std::min(16, bar - 5);
    const double iconLeft = border + (header ? between(rng, 10, 14) : between(rng, 3, 6));
    drawIcon(p, QPointF(iconLeft + iconSize / 2, middle), iconSize, header || darkBar ? buttonInk : buttonInk.lighter(120),
             rng, header);
    const double textLeft = iconLeft + iconSize + between(rng, 6, 10);

    QFont font(titleFamily(page.script, rng));
    // Half the mixed titles put a Latin font first; the Chinese characters it lacks then come from
    // the second family.
    if (page.script == Script::mixed && chance(rng, 50))
        font.setFamilies({pick(rng, QStringList{"DejaVu Sans", "Noto Sans"}), font.family()});
    font.setPixelSize(header ? between(rng, 13, 15) : style == FrameStyle::lightGradient ? between(rng, 11, 13)
                                                                                          : between(rng, 12, 14));
    font.setBold(header || chance(rng, 50));
    QFontMetricsF metrics(font);
    const double room = buttonsLeft - textLeft - 8;
    QString shownTitle = title;
    // A title too wide for the gap is cut to what follows the separator, "Downloads - Files" to
    // "Files". If even that does not fit, nothing is shown and the truth gets no title line.
    if (metrics.horizontalAdvance(shownTitle) > room) {
        for (const QString &separator : separators)
            if (shownTitle.contains(separator))
                shownTitle = shownTitle.section(separator, -1); // the application's name alone
        if (metrics.horizontalAdvance(shownTitle) > room)
            shownTitle.clear();
    }
    const bool centred = header || (style == FrameStyle::lightGradient ? chance(rng, 60) : chance(rng, 40));
    const double advance = metrics.horizontalAdvance(shownTitle);
    double tx = centred ? (width - advance) / 2 : textLeft;
    // A centred title may run into the icon or buttons, so it is pushed back: at width 400 and
    // advance 100 it starts at 150, but with buttonsLeft at 230 it moves to 122. The inner max
    // keeps the upper bound from dropping below textLeft, which std::clamp does not allow.
    tx = std::clamp(tx, textLeft, std::max(textLeft, buttonsLeft - 8 - advance));
    p.setFont(font);
    // Centres the line's height on the bar: with middle 14, ascent 12 and descent 4 the baseline
    // is 14 - 8 + 12 = 18.
    const QPointF baseline(tx, middle - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent());
    if (shadow.isValid()) {
        p.setPen(shadow);
        p.drawText(baseline + QPointF(1, 1), shownTitle);
    }
    p.setPen(titleInk);
    p.drawText(baseline, shownTitle);
    p.end();
    // Back to 1, so that whoever reads the image sees plain device pixels.
    image.setDevicePixelRatio(1);

    // Fields not set below are the page's own; dark in particular describes the page, even under a
    // dark bar.
    Page out = page;
    out.image = image;
    out.truth = shownTitle.isEmpty() ? page.truth : shownTitle + '\n' + page.truth;
    out.name = page.name + "-" + frameStyleName(style);
    out.screen = true;
    return out;
}

Page framed(quint32 seed)
{
    const Page page = generated(seed);
    // Apart from the page's own draws, so that the frame leaves the page as it was.
    QRandomGenerator rng(seed ^ 0x5EED'F7A3u);
    // The bound must match the number of FrameStyle values; a style added to the enum is not drawn
    // until it is raised.
    const auto style = FrameStyle(rng.bounded(3));
    const QString title = titleFor(page.script, rng);
    return inWindowFrame(page, style, title, rng);
}

QList<quint32> framedSeeds()
{
    // Seeds 5000 to 5199, clear of the ranges that OcrGenerator.cpp hands out for unframed pages.
    QList<quint32> out(200);
    std::iota(out.begin(), out.end(), 5000u);
    return out;
}

} // namespace OcrCorpus
