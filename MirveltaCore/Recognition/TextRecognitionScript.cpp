#include "Recognition/TextRecognitionScript.h"

#include "Logging/Logging.h"
#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionLineBoxes.h"
#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <Lexicon.hpp>
#include <MarisaDict.hpp>
#include <memory>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <SimpleConverter.hpp>

namespace TextRecognition {
namespace {

// Confidence points by which a model must be surer of its form of a word to count fully.
constexpr double kSurerFormMargin = 10;

// By how much more a character's ink must correlate with one form than with the other to count
// fully for that form, and with one character than with another (a model's misreading of it)
// to count fully for that one: look-alikes (撤 and 撒, 閘 and 關) are no further apart than forms
// in the small cells of a screen.
constexpr double kClearlyMoreAlike = 0.1;
constexpr double kClearlyAnother = 0.25;

// Glyphs of fewer rows than this lose the strokes that part one character from a look-alike (撤
// looks like 搬 nine pixels high), though not those that part its two forms.
constexpr int kLegibleCharacter = 10;

// A character's cell that correlates this little with either form, at best, says nothing of its
// form; from this much on it counts fully.
constexpr double kPoorFit = 0.3;
constexpr double kGoodFit = 0.8;

// How far from where cells of one width would part, in cells, a line of characters is cut at its
// faintest column: not so far that a cut falls between the parts of one character (亻 and 门).
constexpr double kCutReach = 0.3;

// Pixels around a line's box that its ground is seen in.
constexpr int kGround = 2;

// The ground's level around `box`: one cut tight to its ink has ink on most of its edge, and the
// cells of small faint text would seem inked all over.
int groundAround(const QImage &grey, const QRect &box)
{
    return edgeLevel(grey, box.adjusted(-kGround, -kGround, kGround, kGround).intersected(grey.rect()));
}

struct ScriptTables {
    QSet<char32_t> simplifiedOnly, traditionalOnly;
};

// The keys of a character table whose every conversion is another character: 发 (to 發 or 髮) is
// Simplified only, while 后 (to 後 or 后) is good in both scripts.
QSet<char32_t> convertedAway(const char *file)
{
    QSet<char32_t> out;
    const QString path = QStringLiteral(OPENCC_DATA_DIR "/") + QString::fromLatin1(file);
    std::unique_ptr<FILE, int (*)(FILE *)> fp(std::fopen(path.toLocal8Bit().constData(), "rb"), &std::fclose);
    if (!fp) {
        qCWarning(lcRecognition) << "cannot open the script table" << path;
        return out;
    }
    try {
        opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(fp.get());
        for (const std::unique_ptr<opencc::DictEntry> &entry : *dict->GetLexicon()) {
            const QList<uint> key = QString::fromStdString(entry->Key()).toUcs4();
            if (key.size() != 1)
                continue;
            bool keepsItself = false;
            for (const std::string &value : entry->Values())
                keepsItself = keepsItself || value == entry->Key();
            if (!keepsItself)
                out.insert(char32_t(key.first()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecognition) << "cannot read the script table" << path << e.what();
    }
    return out;
}

const ScriptTables &tables()
{
    static const ScriptTables t = [] {
        ScriptTables out{convertedAway("STCharacters.ocd2"), convertedAway("TSCharacters.ocd2")};
        // Taiwan's forms keep some characters the general tables convert (群 stays 群, not 羣).
        auto keptBy = [](ChineseScript other) {
            return [other](char32_t c) {
                const QString one = QString::fromUcs4(&c, 1);
                return inScript(one, other) == one;
            };
        };
        out.simplifiedOnly.removeIf(keptBy(ChineseScript::traditional));
        out.traditionalOnly.removeIf(keptBy(ChineseScript::simplified));
        return out;
    }();
    return t;
}

// Side of the small square pictures that characters' shapes are compared in.
constexpr int kShapeSide = 16;

using Shape = std::vector<float>;

// The ink of `grey` (one character's cell) cut to its bounds: what differs from `edge`, the ground's
// level, by more than a third of the most it differs anywhere; null when the cell holds no ink.
struct CellInk {
    QImage amounts; // of the whole cell, from 0 to 255
    QRect bounds;
};

CellInk inkOf(const QImage &grey, int edge)
{
    int farthest = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    if (farthest < 32)
        return {};
    CellInk out{QImage(grey.size(), QImage::Format_Grayscale8), {}};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        uchar *amounts = out.amounts.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int amount = std::abs(row[x] - edge);
            amounts[x] = uchar(255 * amount / farthest);
            if (3 * amount > farthest)
                out.bounds |= QRect(x, y, 1, 1);
        }
    }
    return out;
}

// The ink of a cell as a square of ink amounts, scaled to kShapeSide, so that neither the cell's
// margins nor the text's size and colour matter; empty when the cell holds no ink.
Shape shapeOf(const CellInk &ink)
{
    if (ink.bounds.isEmpty())
        return {};
    const QImage square =
        ink.amounts.copy(ink.bounds).scaled(kShapeSide, kShapeSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Shape out;
    out.reserve(size_t(kShapeSide) * size_t(kShapeSide));
    for (int y = 0; y < kShapeSide; ++y)
        for (int x = 0; x < kShapeSide; ++x)
            out.push_back(float(square.constScanLine(y)[x]) / 255.0F);
    return out;
}

// How alike two shapes are: their correlation, from -1 to 1.
double alike(const Shape &a, const Shape &b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    const auto n = double(a.size());
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= n;
    meanB /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The ink of `text` drawn dark on white in `family` at `pixelSize`.
CellInk drawnInk(const QString &text, const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QRect ink = QFontMetrics(font).tightBoundingRect(text).adjusted(-2, -2, 2, 2);
    QImage picture(std::max(1, ink.width()), std::max(1, ink.height()), QImage::Format_Grayscale8);
    picture.fill(255);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(-ink.left(), -ink.top()), text);
    }
    return inkOf(picture, 255);
}

// The shape of `text` drawn in `family` with its ink `height` pixels high: drawn at the size the
// page's text has rather than scaled down from a large one, so that its strokes are hinted,
// thickened and blurred as a screen draws small text (a serif's thin strokes fade when scaled down,
// and the other, denser form then looks likelier). Kept for later pages, which ask for the same
// few on any of the pool's threads, up to kMostDrawn shapes (a kilobyte each).
constexpr qsizetype kMostDrawn = 20000;

Shape drawnShape(const QString &text, const QString &family, int height)
{
    static QMutex mutex;
    static QHash<QString, Shape> drawnBefore;
    const QString key = text + QChar(0) + family + QChar(0) + QString::number(height);
    {
        const QMutexLocker lock(&mutex);
        if (const auto found = drawnBefore.constFind(key); found != drawnBefore.cend())
            return *found;
    }
    constexpr int kLarge = 48;
    QFont font(family);
    font.setPixelSize(kLarge);
    const int large = std::max(1, QFontMetrics(font).tightBoundingRect(text).height());
    const Shape shape =
        shapeOf(drawnInk(text, family, std::max(4, int(std::lround(kLarge * double(height) / double(large))))));
    const QMutexLocker lock(&mutex);
    if (drawnBefore.size() >= kMostDrawn)
        drawnBefore.clear();
    return *drawnBefore.insert(key, shape);
}

// The CJK fonts Linux desktops draw with, in their Simplified and Traditional forms (one font for
// both where it holds both): a page's character is set beside each form in every one there is, as
// the page's own font may be any of them, and a form drawn in another font's strokes (a brush
// beside a sans, a Ming beside a Song) may look more like the other form than like itself.
struct FontStyle {
    QString simplified, traditional;
};

const QList<FontStyle> &fontStyles()
{
    static const QList<FontStyle> styles = [] {
        QList<FontStyle> out;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return out;
        const FontStyle all[] = {{"Noto Sans CJK SC", "Noto Sans CJK TC"},
                                 {"Noto Serif CJK SC", "Noto Serif CJK TC"},
                                 {"AR PL UKai CN", "AR PL UKai TW"},
                                 {"AR PL UMing CN", "AR PL UMing TW"},
                                 {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei"},
                                 {"Droid Sans Fallback", "Droid Sans Fallback"},
                                 {"LXGW WenKai", "LXGW WenKai"}};
        for (const FontStyle &style : all) {
            if (QFontDatabase::hasFamily(style.simplified) && QFontDatabase::hasFamily(style.traditional))
                out.append(style);
        }
        if (out.isEmpty())
            qCWarning(lcRecognition) << "no CJK fonts to draw with: the script is judged by what the models read alone";
        return out;
    }();
    return styles;
}

// How much more `cell` (the ink of one character's cell) looks like `b` than like `a`, each drawn
// as high as the cell's ink in the style it looks most like (`a` in that style's font `ofA`, `b` in
// its `ofB`): from -1 to 1, reached where it correlates by `clearly` more with one, and weighed by
// how well the likelier fits the cell, as a cell that fits neither (a glyph too small, faint or
// unlike any style to show its strokes) tells little.
double looksMoreLike(const CellInk &cell, const QString &a, QString FontStyle::*ofA, const QString &b,
                     QString FontStyle::*ofB, double clearly)
{
    const Shape seen = shapeOf(cell);
    const int height = cell.bounds.height();
    double bestA = -1, bestB = -1;
    for (const FontStyle &style : fontStyles()) {
        bestA = std::max(bestA, alike(seen, drawnShape(a, style.*ofA, height)));
        bestB = std::max(bestB, alike(seen, drawnShape(b, style.*ofB, height)));
    }
    const double fit = std::clamp((std::max(bestA, bestB) - kPoorFit) / (kGoodFit - kPoorFit), 0.0, 1.0);
    return fit * std::clamp((bestB - bestA) / clearly, -1.0, 1.0);
}

// The cells of `count` characters set side by side in `box`: the span of the ink cut at its
// faintest columns near where cells of one width would part. The engine's boxes reach past the
// ink and small or serif glyphs are not all one width, so even cells of the box cut through them.
QList<QRect> glyphCells(const QImage &grey, const QRect &box, int edge, qsizetype count)
{
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    std::vector<int> ink(size_t(box.width()), 0);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const int amount = std::abs(row[x] - edge);
            if (3 * amount > farthest)
                ink[size_t(x - box.left())] += amount;
        }
    }
    int first = 0, last = box.width() - 1;
    while (first < last && ink[size_t(first)] == 0)
        ++first;
    while (last > first && ink[size_t(last)] == 0)
        --last;
    const double pitch = double(last - first + 1) / double(count);
    QList<int> cuts{first};
    for (qsizetype k = 1; k < count; ++k) {
        const double expected = first + double(k) * pitch;
        const int from = std::max(cuts.last() + 1, int(std::ceil(expected - kCutReach * pitch)));
        const int to = std::min(last, int(std::floor(expected + kCutReach * pitch)));
        int cut = std::clamp(int(std::lround(expected)), cuts.last() + 1, std::max(cuts.last() + 1, last));
        for (int x = from; x <= to; ++x) {
            const int at = ink[size_t(x)], best = ink[size_t(std::min(cut, last))];
            if (at < best || (at == best && std::abs(x - expected) < std::abs(cut - expected)))
                cut = x;
        }
        cuts.append(cut);
    }
    cuts.append(last + 1);
    QList<QRect> cells;
    for (qsizetype k = 0; k < count; ++k)
        cells.append(QRect(box.left() + cuts[k], box.top(), std::max(2, cuts[k + 1] - cuts[k]), box.height())
                         .intersected(grey.rect()));
    return cells;
}

QString textOf(const QString &text, const Word &w)
{
    return w.start >= 0 && w.length > 0 && w.start + w.length <= text.size() ? text.mid(w.start, w.length) : QString();
}

// The word of `others` (another reading of the same line) that lies where `word` does: the one
// that overlaps it most, by at least half.
const Word *sameWord(const Word &word, const Words &others)
{
    const Word *match = nullptr;
    double best = 0.5;
    for (const Word &o : others) {
        const double overlap = overlapRatio(word.box, o.box);
        if (overlap >= best) {
            best = overlap;
            match = &o;
        }
    }
    return match;
}

bool isMark(uint c)
{
    return isCJKPunctuationOrFullWidth(char32_t(c)) || isGeneralPunctuation(char32_t(c))
           || (c < 0x80 && QChar::isPunct(char32_t(c)));
}

// The ideographs of a word read with marks before or after them and nothing else (a label quoted
// in code: "锁定")), and where they lie in the word; no ideographs for any other word.
struct IdeographRun {
    QString ideographs;
    qsizetype from = 0, to = 0;
};

IdeographRun ideographRun(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isMark(text[from].unicode()))
        ++from;
    while (to > from && isMark(text[to - 1].unicode()))
        --to;
    const QList<uint> scalars = text.mid(from, to - from).toUcs4();
    if (scalars.isEmpty() || !std::all_of(scalars.begin(), scalars.end(), [](uint c) { return isIdeograph(c); }))
        return {};
    return {text.mid(from, to - from), from, to};
}

// The marks that `text` holds right before `from` (step -1) or from `from` on (step 1), up to
// letters, digits or a space.
int marksBeside(const QString &text, qsizetype from, int step)
{
    int count = 0;
    for (qsizetype i = step < 0 ? from - 1 : from; i >= 0 && i < text.size() && isMark(text[i].unicode()); i += step)
        ++count;
    return count;
}

// A mark beside ideographs (a quote, a bracket) inks at most this much of their height across,
// an ideograph more.
constexpr double kMarkWidth = 0.4;

// `box` (the ink of a run of ideographs with `lead` marks before it and `trail` after it, which the
// engine's boxes of the ideographs may reach over) without the marks: blobs of ink at either end,
// within as many marks' width, that are shaped as marks.
QRect withoutMarksAround(const QImage &grey, const QRect &box, int lead, int trail)
{
    if ((lead == 0 && trail == 0) || box.width() < 2 || box.height() < 4)
        return box;
    const int edge = groundAround(grey, box);
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    struct Blob {
        int left, right, top, bottom;
        int width() const { return right - left + 1; }
    };
    QList<Blob> blobs; // runs of inked columns, and the rows they ink
    for (int x = box.left(); x <= box.right(); ++x) {
        int top = box.bottom() + 1, bottom = box.top() - 1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (3 * std::abs(grey.constScanLine(y)[x] - edge) > farthest) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (bottom < top)
            continue;
        if (!blobs.isEmpty() && blobs.last().right == x - 1)
            blobs.last() = {blobs.last().left, x, std::min(blobs.last().top, top),
                            std::max(blobs.last().bottom, bottom)};
        else
            blobs.append({x, x, top, bottom});
    }
    if (blobs.size() < 2)
        return box;
    // The ideographs' rows, not the box's: brackets reach higher and lower.
    int top = box.bottom() + 1, bottom = box.top() - 1;
    for (const Blob &b : blobs)
        if (b.width() > kMarkWidth * box.height()) {
            top = std::min(top, b.top);
            bottom = std::max(bottom, b.bottom);
        }
    const int height = bottom - top + 1;
    if (height <= 0)
        return box;
    // A mark is narrow, and either short (a quote, a comma) or reaches past the ideographs (a
    // bracket); a narrow part of an ideograph (亻, 金's strokes) is as tall as it and within it.
    auto shapedAsMark = [&](const Blob &b) {
        return b.width() <= kMarkWidth * height
               && (2 * (b.bottom - b.top + 1) <= height || b.top < top - 1 || b.bottom > bottom + 1);
    };
    qsizetype first = 0, last = blobs.size() - 1;
    const int left = blobs.first().left, right = blobs.last().right;
    while (first < last && shapedAsMark(blobs[first]) && blobs[first].right - left + 1 <= lead * kMarkWidth * height)
        ++first;
    while (last > first && shapedAsMark(blobs[last]) && right - blobs[last].left + 1 <= trail * kMarkWidth * height)
        --last;
    return QRect(QPoint(blobs[first].left, box.top()), QPoint(blobs[last].right, box.bottom()));
}

// The ideographs in `other` (the other model's reading where `run` lies) that are `run` read by
// that model: as many ideographs in a row, most of them the same or the other form of `run`'s.
QString pairedRun(const QString &run, const QString &other)
{
    const QList<uint> r = run.toUcs4(), o = other.toUcs4();
    auto one = [](uint c) { return QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1); };
    auto pair = [&](uint a, uint b) {
        return a == b || inScript(one(a), ChineseScript::simplified) == inScript(one(b), ChineseScript::simplified);
    };
    QString best;
    qsizetype bestPaired = 0;
    for (qsizetype from = 0; from + r.size() <= o.size(); ++from) {
        if (!std::all_of(o.begin() + from, o.begin() + from + r.size(), [](uint c) { return isIdeograph(c); }))
            continue;
        qsizetype paired = 0;
        for (qsizetype i = 0; i < r.size(); ++i)
            paired += pair(r[i], o[from + i]);
        if (2 * paired > r.size() && paired > bestPaired) {
            bestPaired = paired;
            best = QString::fromUcs4(reinterpret_cast<const char32_t *>(o.constData() + from), r.size());
        }
    }
    return best;
}

// How much more the ink of `line` looks like `b` than like `a`, two readings of it of as many
// ideographs alone, judged at the characters where `judged` holds for the two readings (see
// looksMoreLike for `ofA`, `ofB` and `clearly`) whose ink is at least `smallest` pixels high; 0
// where no such character has ink.
template <typename Judged>
double looksMoreLike(const QImage &grey, const QRect &line, const QString &a, QString FontStyle::*ofA,
                     const QString &b, QString FontStyle::*ofB, double clearly, int smallest, Judged judged)
{
    const QRect box = line.intersected(grey.rect());
    const QList<uint> s = a.toUcs4(), t = b.toUcs4();
    // Only readings of as many ideographs: set in cells of one width, so that each character's cell
    // can be cut out of the line.
    if (s == t || s.size() != t.size() || box.height() < 4 || fontStyles().isEmpty())
        return 0;
    if (!std::all_of(s.begin(), s.end(), [](uint c) { return isIdeograph(c); })
        || !std::all_of(t.begin(), t.end(), [](uint c) { return isIdeograph(c); }))
        return 0;
    const int edge = groundAround(grey, box);
    const QList<QRect> cells = glyphCells(grey, box, edge, s.size());
    auto one = [](uint scalar) { return QString::fromUcs4(reinterpret_cast<const char32_t *>(&scalar), 1); };
    double votes = 0;
    int counted = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == t[i] || !judged(one(s[i]), one(t[i])))
            continue;
        const CellInk seen = inkOf(grey.copy(cells.at(i)), edge);
        if (seen.bounds.isEmpty() || seen.bounds.height() < smallest)
            continue;
        votes += looksMoreLike(seen, one(s[i]), ofA, one(t[i]), ofB, clearly);
        ++counted;
    }
    return counted ? votes / counted : 0;
}

bool formsOfOneCharacter(const QString &a, const QString &b)
{
    return inScript(b, ChineseScript::simplified) == a || inScript(a, ChineseScript::traditional) == b;
}

} // namespace

double looksTraditional(const QImage &grey, const QRect &line, const QString &simplified, const QString &traditional)
{
    // Two characters that are no pair of forms are a misreading by one model (妾 beside 蕭), whose
    // ink says nothing of the script.
    return looksMoreLike(grey, line, simplified, &FontStyle::simplified, traditional, &FontStyle::traditional,
                         kClearlyMoreAlike, 0, formsOfOneCharacter);
}

double looksLikeOther(const QImage &grey, const QRectF &line, const QString &mine, const QString &other,
                      ChineseScript script)
{
    const QRect pixels = QRectF(line.left() * grey.width(), line.top() * grey.height(), line.width() * grey.width(),
                                line.height() * grey.height())
                             .toAlignedRect();
    QString FontStyle::*family = script == ChineseScript::traditional ? &FontStyle::traditional : &FontStyle::simplified;
    return looksMoreLike(grey, pixels, inScript(mine, script), family, inScript(other, script), family,
                         kClearlyAnother, kLegibleCharacter,
                         [](const QString &a, const QString &b) { return !formsOfOneCharacter(a, b); });
}

double looksTraditional(const QImage &grey, const QRectF &line, const QString &simplified,
                        const Words &wordsOfSimplified, const QString &traditional, const Words &wordsOfTraditional)
{
    auto pixels = [&](const QRectF &b) {
        return QRectF(b.left() * grey.width(), b.top() * grey.height(), b.width() * grey.width(),
                      b.height() * grey.height())
            .toAlignedRect();
    };
    const double whole = looksTraditional(grey, pixels(line), simplified, traditional);
    if (whole != 0)
        return whole;
    // Lines that also hold Latin text, spaces or punctuation are judged by their runs of words of
    // ideographs, each word alone or with marks around it (a label quoted in code), as either
    // model parted them: one may join a label to the code before it ("retry，"锁定")"). The
    // engine's boxes of single ideographs are often a few pixels off or half as wide as the glyph,
    // so a run's characters are cut out of the span of the whole run, as a line's are.
    double votes = 0;
    qsizetype counted = 0;
    QList<QRectF> judged;
    auto judgeRuns = [&](const QString &text, const Words &words, const QString &otherText, const Words &otherWords,
                         bool simplifiedLeads) {
        QRectF span;
        QString run;
        qsizetype from = 0, to = 0; // where the run lies in `text`
        auto judge = [&] {
            if (run.isEmpty()
                || std::any_of(judged.begin(), judged.end(), [&](const QRectF &j) { return j.intersects(span); }))
                return;
            // The other reading's words centred in the span, else all that reach into it: the
            // engine's boxes of one reading may be off by a glyph or more.
            auto otherIn = [&](auto lies) {
                QString other;
                for (const Word &o : otherWords)
                    if (lies(o.box))
                        other += textOf(otherText, o);
                return pairedRun(run, other);
            };
            QString paired = otherIn(
                [&](const QRectF &b) { return span.left() <= b.center().x() && b.center().x() <= span.right(); });
            if (paired.isEmpty())
                paired = otherIn([&](const QRectF &b) { return b.intersects(span); });
            if (paired.isEmpty())
                return;
            // The engine's boxes may cut a few columns off the run's first and last glyphs, or reach
            // into the lines above and below, whose ink is no part of them, or over marks beside it.
            const QRect within = pixels(line);
            const QRect inked = grownToInk(grey, pixels(span).intersected(within), 0).intersected(within);
            const QRect cells = withoutMarksAround(grey, inked, marksBeside(text, from, -1), marksBeside(text, to, 1));
            const double vote = simplifiedLeads ? looksTraditional(grey, cells, run, paired)
                                                : looksTraditional(grey, cells, paired, run);
            judged.append(span);
            if (vote != 0) {
                const qsizetype weight = run.toUcs4().size();
                votes += vote * double(weight);
                counted += weight;
            }
        };
        auto restart = [&] {
            judge();
            run.clear();
        };
        for (const Word &w : words) {
            const IdeographRun of = ideographRun(textOf(text, w));
            // The engine's box of a word of ideographs can reach over the words after it (".pdf").
            if ((of.ideographs.isEmpty() || of.from > 0) && !run.isEmpty() && w.box.left() > span.left()
                && w.box.left() < span.right())
                span.setRight(w.box.left());
            if (of.ideographs.isEmpty() || of.from > 0)
                restart();
            if (of.ideographs.isEmpty())
                continue;
            span = run.isEmpty() ? w.box : span.united(w.box);
            if (run.isEmpty())
                from = w.start + of.from;
            run += of.ideographs;
            to = w.start + of.to;
            if (of.to < w.length)
                restart();
        }
        restart();
    };
    judgeRuns(simplified, wordsOfSimplified, traditional, wordsOfTraditional, true);
    judgeRuns(traditional, wordsOfTraditional, simplified, wordsOfSimplified, false);
    return counted ? votes / double(counted) : 0;
}

LineScript lineScript(const QString &simplified, const Words &wordsOfSimplified, double confidenceS,
                      const QString &traditional, const Words &wordsOfTraditional, double confidenceT)
{
    LineScript out;
    out.crossed = double(scriptEvidence(simplified).traditional) - double(scriptEvidence(traditional).simplified);
    for (const QString &character : characters(simplified))
        if (scriptEvidence(character).traditional > 0 && traditional.contains(character))
            ++out.crossedByBoth;
    for (const QString &character : characters(traditional))
        if (scriptEvidence(character).simplified > 0 && simplified.contains(character))
            --out.crossedByBoth;
    for (const Word &s : wordsOfSimplified) {
        if (scriptEvidence(textOf(simplified, s)).simplified == 0)
            continue;
        const Word *match = sameWord(s, wordsOfTraditional);
        if (!match || scriptEvidence(textOf(traditional, *match)).traditional == 0)
            continue;
        double surer = match->confidence - s.confidence;
        // A glyph one model misread rather than read in its other form: a small word's confidence
        // is noise (0 for a word of a line read 59 sure), and counts only as far as its line's agrees.
        if (!readsTwoFormsOfOneText(textOf(simplified, s), textOf(traditional, *match))) {
            const double ofLine = confidenceT - confidenceS;
            surer = surer * ofLine <= 0 ? 0 : std::copysign(std::min(std::abs(surer), std::abs(ofLine)), surer);
        }
        out.surer += std::clamp(surer / kSurerFormMargin, -1.0, 1.0);
    }
    return out;
}

bool readsTwoFormsOfOneText(const QString &simplified, const QString &traditional)
{
    auto ideographsOf = [](const QString &text) {
        QStringList out = characters(text);
        out.removeIf([](const QString &c) { return !isIdeograph(c.toUcs4().value(0)); });
        return out;
    };
    const QStringList s = ideographsOf(simplified), t = ideographsOf(traditional);
    if (s.isEmpty() || s.size() != t.size())
        return false;
    qsizetype same = 0;
    bool twoForms = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool alike = inScript(s[i], ChineseScript::simplified) == inScript(t[i], ChineseScript::simplified);
        same += alike;
        twoForms |= alike && s[i] != t[i];
    }
    return twoForms && 2 * same > s.size();
}

QString inScript(const QString &text, ChineseScript script)
{
    using Converter = std::unique_ptr<opencc::SimpleConverter>;
    auto load = [](const char *file) -> Converter {
        try {
            return std::make_unique<opencc::SimpleConverter>(std::string(OPENCC_DATA_DIR "/") + file);
        } catch (const std::exception &e) {
            qCWarning(lcRecognition) << "cannot load the script conversion" << file << e.what();
            return nullptr;
        }
    };
    static const Converter toTraditional = load("s2tw.json"), toSimplified = load("tw2s.json");
    const opencc::SimpleConverter *converter = script == ChineseScript::traditional  ? toTraditional.get()
                                               : script == ChineseScript::simplified ? toSimplified.get()
                                                                                     : nullptr;
    if (!converter || text.isEmpty())
        return text;
    try {
        return QString::fromStdString(converter->Convert(text.toStdString()));
    } catch (const std::exception &e) {
        qCWarning(lcRecognition) << "cannot convert a reading to the page's script" << e.what();
        return text;
    }
}

ScriptEvidence scriptEvidence(const QString &text)
{
    const ScriptTables &t = tables();
    ScriptEvidence e;
    for (char32_t s : text.toUcs4()) {
        if (t.simplifiedOnly.contains(s))
            ++e.simplified;
        else if (t.traditionalOnly.contains(s))
            ++e.traditional;
    }
    return e;
}

} // namespace TextRecognition
