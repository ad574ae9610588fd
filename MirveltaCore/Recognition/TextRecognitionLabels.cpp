#include "Recognition/TextRecognitionLabels.h"

#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionCode.h"
#include "Recognition/TextRecognitionFragments.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionLineBoxes.h"
#include "Recognition/TextRecognitionReader.h"

#include <algorithm>
#include <numeric>
#include <QRegularExpression>

namespace TextRecognition {
namespace {

// A gap in a line's ink at least this many times its height parts two words: wider than the
// gaps inside an ideograph or between two of one word.
constexpr double kWordGap = 0.5;

// Words of this many characters or fewer are short labels or names when they sit in a line of
// Chinese text.
constexpr qsizetype kShortWord = 4;

// Word `w` of `text` (read with `words`) becomes `replacement`, read with `confidence`; the words
// after it keep their places in the text.
void replaceWord(QString &text, Words &words, qsizetype w, const QString &replacement, double confidence)
{
    const qsizetype shift = replacement.size() - words.at(w).length;
    text.replace(words.at(w).start, words.at(w).length, replacement);
    words[w].length = replacement.size();
    words[w].confidence = confidence;
    for (qsizetype later = w + 1; later < words.size(); ++later)
        words[later].start += shift;
}

// A word the engine read this surely is what it reads, if it is letters alone.
constexpr double kSureWord = 90;

// Whether `text`, a word read with `confidence`, is a few letters and nothing else that the engine
// was unsure of: no number, identifier, file name or key, which hold digits or marks between
// their letters, and what a short Chinese label read in Latin comes out as ("Efe" for 上传).
bool readsAsLetterNoise(QString text, double confidence)
{
    while (!text.isEmpty() && QStringLiteral(",.:;!?").contains(text.back()))
        text.chop(1);
    return confidence < kSureWord && !text.isEmpty() && text.size() <= kShortWord
           && std::all_of(text.begin(), text.end(), isLatinLetter);
}

// Letters without descenders stand between the baseline and the height of capitals, about four
// fifths of an ideograph's height: a word of them whose ink is as high as the ideographs of its
// line is their glyphs read as letters ("BAY" for 里的), however sure the engine was.
constexpr double kAsHighAsIdeographs = 0.92;

// The median height of the words of `text` that hold ideographs alone, 0 if there are none.
double ideographHeight(const QString &text, const Words &words)
{
    QList<double> heights;
    for (const Word &word : words) {
        if (word.start < 0 || word.start + word.length > text.size())
            continue;
        const QString part = text.mid(word.start, word.length);
        if (hasCJK(part)
            && std::none_of(part.begin(), part.end(), [](QChar c) { return isLatinLetter(c) || c.isDigit(); }))
            heights.append(word.box.height());
    }
    if (heights.isEmpty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights.at(heights.size() / 2);
}

bool lettersAsHighAsIdeographs(const QString &text, const QRectF &box, double ideographs)
{
    return ideographs > 0 && box.height() >= kAsHighAsIdeographs * ideographs && !text.isEmpty()
           && std::all_of(text.begin(), text.end(), isLatinLetter)
           && std::none_of(text.begin(), text.end(), descendsBelowTheBaseline);
}

// Whether `piece` is a few figures, with a mark of the kind noise holds, but nothing that a time,
// date, amount or key holds, and has too few characters for its width however sure the engine was:
// figures are about as narrow as letters, where ideographs are square ("88" for 書籤).
bool figuresTooFewForTheirWidth(const Piece &piece, QSize page)
{
    static const QRegularExpression figures(QStringLiteral("^[#£$&@*]?[0-9]{1,3}$"));
    return figures.match(piece.text).hasMatch() && looksChinese(piece, kSurest, page);
}

} // namespace

Pieces withoutSpecksReadAsIdeographs(const Pieces &pieces, QSize page)
{
    auto inPixels = [&](const QRectF &box) {
        return QRectF(box.left() * page.width(), box.top() * page.height(), box.width() * page.width(),
                      box.height() * page.height())
            .toAlignedRect();
    };
    QList<QRect> boxes;
    for (const Piece &piece : pieces)
        boxes.append(inPixels(piece.box));
    const int usual = usualHeight(boxes);
    auto isSpeck = [&](const Piece &piece) {
        const QList<uint> scalars = piece.text.toUcs4();
        const auto ideographs = std::count_if(scalars.begin(), scalars.end(), [](uint c) { return isIdeograph(c); });
        const bool onlyIdeographs = std::all_of(scalars.begin(), scalars.end(),
                                                [](uint c) { return isCJK(char32_t(c)) || isWhitespace(char32_t(c)); });
        return ideographs > 0 && ideographs <= 2 && onlyIdeographs && 3 * inPixels(piece.box).height() < 2 * usual;
    };
    Pieces out;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(out), [&](const Piece &p) { return !isSpeck(p); });
    return out;
}

// Whether `text` has as many ideographs as `box` (normalised to a page of `page` pixels) holds
// cells about as wide as high: a reading that fits the ink, however unsure the engine was of a
// word alone.
bool fillsWithIdeographs(const QRectF &box, const QString &text, QSize page)
{
    const QList<uint> scalars = text.toUcs4();
    const auto ideographs = double(std::count_if(scalars.begin(), scalars.end(), [](uint c) {
        return isCJK(char32_t(c)) && !isCJKPunctuationOrFullWidth(char32_t(c));
    }));
    const double width = box.width() * page.width(), height = box.height() * page.height();
    return ideographs > 0 && double(scalars.size()) == ideographs && width >= 0.7 * ideographs * height
           && width <= 1.4 * ideographs * height;
}

// The same for the ink of the line in `grey` with the gaps between its words left out, where
// `text` holds ideographs and nothing else but spaces and marks: the labels of a menu bar fill
// their ink though not their line, and are often read with a quote mark at their side.
bool inkFillsWithIdeographs(const QImage &grey, const QRectF &box, QString text)
{
    text.removeIf([](QChar c) { return c.isSpace() || c.isPunct() || isCJKPunctuationOrFullWidth(c.unicode()); });
    const QRect line = QRectF(box.left() * grey.width(), box.top() * grey.height(), box.width() * grey.width(),
                              box.height() * grey.height())
                           .toAlignedRect()
                           .intersected(grey.rect());
    if (line.isEmpty())
        return false;
    int ink = 0;
    for (const QRect &word : splitAtGaps(grey, line, kWordGap))
        ink += word.width();
    return fillsWithIdeographs(QRectF(0, 0, double(ink) / grey.width(), box.height()), text, grey.size());
}

// The English reading of a line that holds nothing like Latin text: words, all of which the model
// was unsure of (below this), without two small letters in a row or a mark of code, a path or a
// time. The Chinese model with English would only read such a line in English again (the engine
// tries a line in its second language wherever its first is unsure, at about half the cost of the
// first); on the pages tuned on, such lines read in Chinese alone came out as with English but for
// a handful, none for the worse.
constexpr double kLatinWord = 30;

bool holdsNoLatin(const QString &text, const Words &words)
{
    static const QRegularExpression latin(QStringLiteral("[a-z]{2}|[#:/.=()]"));
    return !words.isEmpty()
           && std::none_of(words.begin(), words.end(), [](const Word &w) { return w.confidence >= kLatinWord; })
           && !text.contains(latin);
}

bool holdsFiguresOrCode(const QString &text, const Words &words)
{
    static const QRegularExpression marks(QStringLiteral("[0-9#+()\\[\\]{}\"'=<>_/\\\\:,;]|\\.") + fileTypesPattern()
                                          + QStringLiteral("\\b"));
    // Figures joined by marks (a date, a time, an amount) are seldom what English makes of
    // ideographs, however unsure of them it is; the Chinese model alone reads their slashes as sevens.
    static const QRegularExpression figures(QStringLiteral("^\\(?\\d{1,4}([-/:.]\\d{1,4})+\\)?[,.]?$"));
    return std::any_of(words.begin(), words.end(), [&](const Word &w) {
        const QString word = text.mid(w.start, w.length);
        return (w.confidence >= kSureLatinWord && word.contains(marks)) || word.contains(figures);
    });
}

// The lines among `lines` of `reading` without ideographs that quote a short text read as noise
// where a label of ideographs may stand, unsure or holding marks no word holds (a label quoted in
// code: "S9t]" for "剪切"), read again whole in `languages` (Chinese alone): the engine reads such a
// label far better in its line than cut out alone. A quoted word takes the ideographs read within
// its box where the engine was surer of them or they fill their share of its width.
void rereadingQuotedLabels(Engine &engine, const QImage &image, Reading &reading, const QList<qsizetype> &lines,
                           Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled)
{
    auto mayBeALabel = [&](const QString &text, const Word &word) {
        if (word.start < 0 || word.start + word.length > text.size())
            return false;
        const QString quoting = text.mid(word.start, word.length);
        const QuotedSpan span = quotedIn(quoting);
        return !span.isEmpty() && span.to - span.from <= kShortWord * 2
               && (quotesMarks(quoting) || looksChinese(Piece{word.box, quoting}, word.confidence, image.size()));
    };
    QList<qsizetype> which;
    QList<QRectF> boxes;
    for (qsizetype k : lines) {
        const QString &text = reading.pieces.at(k).text;
        const Words &words = reading.words.value(k);
        if (!hasCJK(text) && std::any_of(words.begin(), words.end(), [&](const Word &w) { return mayBeALabel(text, w); })) {
            which.append(k);
            boxes.append(reading.pieces.at(k).box);
        }
    }
    QList<qsizetype> all(boxes.size());
    std::iota(all.begin(), all.end(), 0);
    const Reading again = readLines(engine, image, boxes, all, languages, inBackground, pool, cancelled);
    for (qsizetype j = 0; j < which.size(); ++j) {
        QString &text = reading.pieces[which.at(j)].text;
        Words &words = reading.words[which.at(j)];
        // From the last word back, so that the places of the words before it hold.
        for (qsizetype w = words.size() - 1; w >= 0; --w) {
            if (!mayBeALabel(text, words.at(w)))
                continue;
            const Word &word = words.at(w);
            const QuotedIdeographs label = withQuotedIdeographs(text.mid(word.start, word.length), word.box,
                                                                again.pieces.value(j).text, again.words.value(j));
            const QRectF share(word.box.topLeft(), QSizeF(word.box.width() * label.share(), word.box.height()));
            if (label.ideographs.isEmpty()
                || (label.confidence <= word.confidence
                    && !fillsWithIdeographs(share, label.ideographs, image.size())))
                continue;
            replaceWord(text, words, w, label.word, label.confidence);
        }
    }
}

// `pieces`, one per line of `first` (the page's first readings), with the labels quoted in its lines
// outside `inBoth` (the lines read in both scripts) read again in Chinese alone in `script`, the
// page's: once its script is known, so that a label read as noise by one model sways no vote.
void readingQuotedLabels(Engine &engine, const QImage &image, const Reading &first, Pieces &pieces,
                         const QList<qsizetype> &inBoth, ChineseScript script, bool inBackground, QThreadPool &pool,
                         const CancelCheck &cancelled)
{
    Reading chosen = first;
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!inBoth.contains(i))
            lines.append(i);
    rereadingQuotedLabels(engine, image, chosen, lines,
                          script == ChineseScript::traditional ? Languages::traditional : Languages::simplified,
                          inBackground, pool, cancelled);
    for (qsizetype i : lines)
        pieces[i].text = chosen.pieces.at(i).text;
}

// The short words of the Chinese lines among `lines` of `reading` that read as Latin noise ("BE" for
// 编辑 in a menu bar, "HS" for a sender's name), as a few letters the engine was unsure of ("Efe"
// for 上传) or as figures too few for their room ("88" for 書籤), and on a page that holds Chinese
// the short quoted words of its other lines (a label quoted in code, read as letters or marks:
// "#8"), the labels alone on a line read as such letters and the labels of rows read as noise from
// end to end, read again each on its own in `languages` (Chinese alone): a word takes that reading
// where it finds Chinese and is surer.
// Latin words read surely (names, file types) stay, and so do numbers, names of files and keys.
void rereadingNoiseWords(Engine &engine, const QImage &image, Reading &reading, const QList<qsizetype> &lines,
                         Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled)
{
    const bool pageHasChinese =
        std::any_of(reading.pieces.begin(), reading.pieces.end(), [](const Piece &p) { return hasCJK(p.text); });
    QList<QRectF> boxes;
    QList<std::pair<qsizetype, qsizetype>> where; // line, word
    QList<bool> onlyIfFilled;
    QList<qsizetype> noiseRows;
    for (qsizetype k : pageHasChinese ? lines : QList<qsizetype>{}) {
        const QString &text = reading.pieces.at(k).text;
        const bool chineseLine = hasCJK(text);
        const Words &words = reading.words.value(k);
        auto shortNoise = [&](const Word &word) {
            if (word.start < 0 || word.start + word.length > text.size() || word.length > kShortWord)
                return false;
            const Piece piece{word.box, text.mid(word.start, word.length)};
            return readsAsLetterNoise(piece.text, word.confidence) || looksChinese(piece, word.confidence, image.size());
        };
        const bool lineLooksChinese =
            !chineseLine && looksChinese(reading.pieces.at(k), reading.confidences.value(k), image.size());
        const double ideographs = chineseLine ? ideographHeight(text, words) : 0;
        // A row of labels that the model read as noise from end to end ("Sh ES go TA" for 編輯 歷史
        // 窗口 工具), as the other script's model does with English: its labels are read each on
        // its own.
        const bool noiseRow =
            lineLooksChinese && words.size() >= 2 && std::all_of(words.begin(), words.end(), shortNoise);
        if (noiseRow)
            noiseRows.append(k);
        for (qsizetype w = 0; w < words.size(); ++w) {
            const Word &word = words.at(w);
            if (word.start < 0 || word.start + word.length > text.size())
                continue;
            const Piece piece{word.box, text.mid(word.start, word.length)};
            const QuotedSpan quoted = quotedIn(piece.text);
            const bool noise = looksChinese(piece, word.confidence, image.size());
            const bool unsureLetters = readsAsLetterNoise(piece.text, word.confidence);
            // A label alone on its line, unless the line was taken for noise as a whole: then it
            // was read again in Chinese already.
            const bool lone = !chineseLine && words.size() == 1 && !lineLooksChinese;
            // Figures are read again only to be replaced by ideographs that fill their room, two
            // at least: a number is often read alone as one ideograph, or a full stop as a figure.
            const bool figures = (chineseLine && figuresTooFewForTheirWidth(piece, image.size()))
                                 || (noiseRow && std::any_of(piece.text.begin(), piece.text.end(),
                                                             [](QChar c) { return c.isDigit(); }));
            const bool candidate =
                chineseLine
                    ? word.length <= kShortWord && isLatinOnly(piece.text)
                          && (noise || unsureLetters || lettersAsHighAsIdeographs(piece.text, word.box, ideographs))
                    : (!quoted.isEmpty() && quoted.to - quoted.from <= kShortWord * 2 && !hasCJK(piece.text) && noise)
                          || (lone && unsureLetters) || noiseRow;
            if (candidate || figures) {
                boxes.append(word.box);
                where.append({k, w});
                onlyIfFilled.append(figures);
            }
        }
    }
    QList<qsizetype> all(boxes.size());
    std::iota(all.begin(), all.end(), 0);
    const Reading again = readLines(engine, image, boxes, all, languages, inBackground, pool, cancelled);
    // From the last word back, so that the places of the words before it hold.
    for (qsizetype j = where.size() - 1; j >= 0; --j) {
        const auto [k, w] = where.at(j);
        const QString text = again.pieces.value(j).text.trimmed();
        Words &words = reading.words[k];
        const bool fills = fillsWithIdeographs(words.at(w).box, text, image.size());
        if (!hasCJK(text) || (onlyIfFilled.at(j) && (text.size() < 2 || !fills))
            || (again.confidences.value(j) <= words.at(w).confidence && !fills))
            continue;
        replaceWord(reading.pieces[k].text, words, w, text, again.confidences.value(j));
    }
    // A row read again label by label is as sure as its labels now are, and no surer than it was
    // read first: its first confidence was that of noise, and an unsure label would otherwise pass
    // for a surer reading than the other model's.
    for (qsizetype k : noiseRows) {
        if (!hasCJK(reading.pieces.at(k).text))
            continue;
        const Words &words = reading.words.at(k);
        double sum = 0;
        for (const Word &word : words)
            sum += word.confidence;
        reading.confidences[k] = std::min(reading.confidences.at(k), sum / double(words.size()));
    }
}

} // namespace TextRecognition
