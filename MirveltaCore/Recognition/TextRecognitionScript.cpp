#include "Recognition/TextRecognitionScript.h"

#include "Logging/Logging.h"
#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionLatin.h"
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
#include <QPainter>
#include <QSet>
#include <SimpleConverter.hpp>

namespace TextRecognition {
namespace {

// Confidence points by which a model must be surer of its form of a word to count fully.
constexpr double kSurerFormMargin = 10;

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

// Stroke edges that rows and columns cross, in a grey picture of dark or light text: pixels are
// ink on the far side of halfway between the edge level and the level farthest from it.
double strokeCrossings(const QImage &grey)
{
    const QRect all = grey.rect();
    if (all.width() < 2 || all.height() < 2)
        return 0;
    const int edge = edgeLevel(grey, all);
    int farthest = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    if (farthest < 32)
        return 0;
    const int half = farthest / 2;
    auto ink = [&](int x, int y) { return std::abs(grey.constScanLine(y)[x] - edge) > half; };
    double crossings = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 1; x < grey.width(); ++x)
            crossings += ink(x, y) != ink(x - 1, y);
    for (int x = 0; x < grey.width(); ++x)
        for (int y = 1; y < grey.height(); ++y)
            crossings += ink(x, y) != ink(x, y - 1);
    return crossings;
}

// `text` drawn dark on white in `family`, its ink scaled to `size`, so that it blurs as the
// page's own small text does.
QImage drawn(const QString &text, const QString &family, QSize size)
{
    QFont font(family);
    font.setPixelSize(48);
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    QImage picture(std::max(1, ink.width()), std::max(1, ink.height()), QImage::Format_Grayscale8);
    picture.fill(255);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(-ink.left(), -ink.top()), text);
    }
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool canDraw()
{
    static const bool fonts = [] {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        const QStringList families = QFontDatabase::families();
        const bool found = families.contains("Noto Sans CJK SC") && families.contains("Noto Sans CJK TC");
        if (!found)
            qCWarning(lcRecognition) << "the Noto Sans CJK fonts are missing: the script is judged by the "
                                        "recogniser's confidence alone";
        return found;
    }();
    return fonts;
}

} // namespace

double looksTraditional(const QImage &grey, const QRect &line, const QString &simplified, const QString &traditional)
{
    const QRect box = line.intersected(grey.rect());
    const QList<uint> s = simplified.toUcs4(), t = traditional.toUcs4();
    // Only readings that are the same characters but for their forms: ideographs set in cells of one
    // width, so that each character's cell can be cut out of the line.
    if (s == t || s.size() != t.size() || box.height() < 4 || !canDraw())
        return 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!isCJK(s[i]) || !isCJK(t[i]))
            return 0;
    }
    const double cell = double(box.width()) / double(s.size());
    auto cellOf = [&](qsizetype i) {
        return QRect(int(std::lround(box.left() + double(i) * cell)), box.top(), std::max(2, int(std::lround(cell))),
                     box.height());
    };
    auto one = [](uint scalar) { return QString::fromUcs4(reinterpret_cast<const char32_t *>(&scalar), 1); };
    // Bold or thin text crosses fewer or more strokes than the regular drawing: the characters both
    // readings share say by how much.
    double seenShared = 0, drawnShared = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != t[i])
            continue;
        seenShared += strokeCrossings(grey.copy(cellOf(i).intersected(grey.rect())));
        drawnShared += strokeCrossings(drawn(one(s[i]), "Noto Sans CJK SC", cellOf(i).size()));
    }
    const double weight = seenShared > 0 && drawnShared > 0 ? seenShared / drawnShared : 1;
    double votes = 0;
    int counted = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == t[i] || (scriptEvidence(one(s[i])).simplified == 0 && scriptEvidence(one(t[i])).traditional == 0))
            continue; // the same character, or two that are no pair of forms (a misreading)
        const QRect area = cellOf(i);
        const double ds = weight * strokeCrossings(drawn(one(s[i]), "Noto Sans CJK SC", area.size()));
        const double dt = weight * strokeCrossings(drawn(one(t[i]), "Noto Sans CJK TC", area.size()));
        if (std::abs(dt - ds) < 0.1 * std::max(ds, dt))
            continue;
        const double seen = strokeCrossings(grey.copy(area.intersected(grey.rect())));
        votes += std::clamp((std::abs(seen - ds) - std::abs(seen - dt)) / std::abs(dt - ds), -1.0, 1.0);
        ++counted;
    }
    return counted ? votes / counted : 0;
}

LineScript lineScript(const QString &simplified, const Words &wordsOfSimplified, const QString &traditional,
                      const Words &wordsOfTraditional)
{
    LineScript out;
    out.crossed = double(scriptEvidence(simplified).traditional) - double(scriptEvidence(traditional).simplified);
    auto textOf = [](const QString &text, const Word &w) {
        return w.start >= 0 && w.length > 0 && w.start + w.length <= text.size() ? text.mid(w.start, w.length)
                                                                                 : QString();
    };
    for (const Word &s : wordsOfSimplified) {
        if (scriptEvidence(textOf(simplified, s)).simplified == 0)
            continue;
        const Word *match = nullptr;
        double best = 0;
        for (const Word &t : wordsOfTraditional) {
            const double overlap = overlapRatio(s.box, t.box);
            if (overlap > best) {
                best = overlap;
                match = &t;
            }
        }
        if (!match || best < 0.5 || scriptEvidence(textOf(traditional, *match)).traditional == 0)
            continue;
        out.surer += std::clamp((match->confidence - s.confidence) / kSurerFormMargin, -1.0, 1.0);
    }
    return out;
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
