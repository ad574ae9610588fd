#include "Recognition/TextRecognition.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionCode.h"
#include "Recognition/TextRecognitionFrame.h"
#include "Recognition/TextRecognitionLabels.h"
#include "Recognition/TextRecognitionLineEnds.h"
#include "Recognition/TextRecognitionPage.h"
#include "Recognition/TextRecognitionReader.h"
#include "Recognition/TextRecognitionScript.h"
#include "Recognition/TextRecognitionVote.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>
#include <QCoreApplication>
#include <QPromise>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

RecognitionError::RecognitionError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail))
{
    m_what = kind == languageUnavailable
                 ? "text recognition is unavailable: the language data " + m_detail.toStdString() + " cannot be loaded"
                 : "text recognition failed";
}

QString RecognitionError::errorDescription() const
{
    if (m_kind == languageUnavailable)
        return L("文字识别不可用：无法载入语言数据 %@。", m_detail);
    return L("文字识别失败，请重试。");
}

namespace TextRecognition {
namespace {

std::atomic<bool> closing = false;

QImage turned(const QImage &image, Orientation orientation)
{
    if (orientation == QImageIOHandler::TransformationNone)
        return image;
    if (orientation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage out = image.mirrored(orientation & QImageIOHandler::TransformationMirror,
                                orientation & QImageIOHandler::TransformationFlip);
    if (orientation & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

// How sure the English reading of a line must be for the line to count as English.
constexpr double kSureOfEnglish = 90;
// A line English reads this surely, as this many characters or more, is English however wide its box
// is for its letters (a column's cell, code's spaced glyphs). Chinese read as Latin noise is short or
// unsure: on the pages tuned on no Chinese line read so, the surest being two- and three-letter
// readings of two- and three-glyph labels, a few points below.
constexpr double kSurelyEnglish = 95;
constexpr qsizetype kSurelyEnglishLength = 4;

// A line English reads this surely, whose reading is plain words (see readsAsPlainWords), is English
// too: the models of Chinese with English read it with the same English model inside, after the
// Chinese one, at three times the cost, and on the pages tuned on no Chinese line read so.
constexpr double kPlainlyEnglish = 75;

// Whether `text` reads as words of Latin text rather than the noise a label of ideographs reads as:
// two words or more, or one name of parts ("Archive_22.zip", "Help_14"); more letters than figures;
// no part of a word that is short with a capital or all capitals ("RAT", "SA", "SHER" for
// ideographs); and nothing quoted but names ("timeout", not "#i%" or "Btt" for a label quoted in
// code). Key combinations are left out: the Chinese model reads a menu's small "Ctrl" better.
bool readsAsPlainWords(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+")), joiner(QStringLiteral("[_.-]"));
    static const QRegularExpression quoted(QStringLiteral("[\"'“”‘’「」『』]([^\"'“”‘’「」『』]*)[\"'“”‘’「」『』]"));
    static const QRegularExpression name(QStringLiteral("^[a-z_][a-z0-9_]*[aeou][a-z0-9_]*$"));
    static const QRegularExpression parts(QStringLiteral("^[A-Za-z][A-Za-z0-9]*([_.-][A-Za-z0-9]+)+$"));
    static const QString quotes = QStringLiteral("\"'“”‘’「」『』");
    constexpr qsizetype kShortestName = 6;
    const QStringList words = text.split(space, Qt::SkipEmptyParts);
    if (text.contains('+') || words.isEmpty()
        || (words.size() == 1 && (words[0].size() < kShortestName || !parts.match(words[0]).hasMatch())))
        return false;
    qsizetype letters = 0, figures = 0, marks = 0;
    for (QChar c : text) {
        letters += c.isLetter();
        figures += c.isDigit();
        marks += quotes.contains(c);
    }
    if (letters <= figures || marks % 2 != 0)
        return false;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QString inside = it.next().captured(1);
        if (inside.size() < 4 || !name.match(inside).hasMatch())
            return false;
    }
    for (const QString &word : words)
        for (const QString &part : word.split(joiner)) {
            QString alphabetic;
            for (QChar c : part)
                if (c.isLetter())
                    alphabetic += c;
            const bool capitals = alphabetic != alphabetic.toLower();
            if ((capitals && alphabetic.size() <= 3) || (alphabetic.size() >= 2 && alphabetic == alphabetic.toUpper()))
                return false;
        }
    return true;
}

// The languages a line is read in in `script`: with English, or in Chinese alone.
Languages languagesOf(ChineseScript script, bool alone)
{
    if (script == ChineseScript::traditional)
        return alone ? Languages::traditional : Languages::traditionalEnglish;
    return alone ? Languages::simplified : Languages::simplifiedEnglish;
}

// A page's lines as read so far: in each script one piece per line (empty where the line was not
// read in it), the script each line was read in first (English lines count as Simplified), and
// whether that was in Chinese alone, and the English reading of every line.
struct PageReadings {
    Reading simplified, traditional;
    QList<ChineseScript> firstIn;
    QList<bool> readAlone;
    Reading english;

    Reading &in(ChineseScript script) { return script == ChineseScript::traditional ? traditional : simplified; }
    const Reading &in(ChineseScript script) const
    {
        return script == ChineseScript::traditional ? traditional : simplified;
    }
    const Reading &firstOf(qsizetype line) const { return in(firstIn.at(line)); }
    Reading first() const
    {
        Reading out;
        for (qsizetype i = 0; i < firstIn.size(); ++i) {
            const Reading &from = firstOf(i);
            out.pieces.append(from.pieces.at(i));
            out.confidences.append(from.confidences.at(i));
            out.words.append(from.words.value(i));
        }
        return out;
    }
};

// Line `line` of `into` becomes piece `k` of `from`.
void setLine(Reading &into, qsizetype line, const Reading &from, qsizetype k)
{
    into.pieces[line] = from.pieces.at(k);
    into.confidences[line] = from.confidences.at(k);
    into.words[line] = from.words.value(k);
}

// `lines` (lines that hold Chinese) read in the other script than they were first, each in the
// same languages as its first reading (in Chinese alone, with the words English read surely put
// back, or with English), with their short words read as Latin noise read again.
void readInOtherScript(Engine &engine, const QImage &image, const QList<QRectF> &boxes, PageReadings &page,
                       const QList<qsizetype> &lines, bool inBackground, QThreadPool &pool,
                       const CancelCheck &cancelled)
{
    std::vector<LineRequest> requests;
    std::vector<ChineseScript> scripts;
    for (ChineseScript script : {ChineseScript::simplified, ChineseScript::traditional}) {
        for (bool alone : {false, true}) {
            requests.push_back({{}, languagesOf(script, alone)});
            scripts.push_back(script);
            for (qsizetype i : lines)
                if (otherScript(page.firstIn.at(i)) == script && page.readAlone.at(i) == alone)
                    requests.back().which.append(i);
        }
    }
    const std::vector<Reading> read = readLines(engine, image, boxes, requests, inBackground, pool, cancelled);
    for (size_t r = 0; r < requests.size(); ++r)
        for (qsizetype k = 0; k < requests[r].which.size(); ++k) {
            const qsizetype i = requests[r].which.at(k);
            setLine(page.in(scripts[r]), i, read[r], k);
            if (requests[r].languages == languagesOf(scripts[r], true))
                withSureEnglishWords(page.in(scripts[r]), i, page.english, i);
            mendByInk(page.in(scripts[r]), i, image, boxes.at(i));
        }
    for (ChineseScript script : {ChineseScript::simplified, ChineseScript::traditional}) {
        QList<qsizetype> inThis;
        for (qsizetype i : lines)
            if (otherScript(page.firstIn.at(i)) == script)
                inThis.append(i);
        if (!inThis.isEmpty())
            rereadingNoiseWords(engine, image, page.in(script), inThis, languagesOf(script, true), inBackground, pool,
                                cancelled);
    }
}

// Whether a reading in `script` holds anything the two scripts write apart: a character of one
// script alone, or one whose form the other script changes. Only such a line can tell the scripts
// apart, or come out otherwise in the other script.
bool tellsScripts(const QString &text, ChineseScript script)
{
    const ScriptEvidence only = scriptEvidence(text);
    return only.simplified > 0 || only.traditional > 0 || inScript(text, otherScript(script)) != text;
}

// Lines that tell the scripts apart read in both before the vote can be called, and then as many
// more at a time until it is.
constexpr qsizetype kFirstVotingLines = 8;
constexpr qsizetype kMoreVotingLines = 4;

// A vote this far from even over at least kFirstVotingLines lines is decided: on the pages tuned on,
// no vote that reached half of this after two lines turned with the lines after it.
constexpr double kDecidedVote = 6;

// A line read this surely keeps its first reading unless the other can better a word of it: the
// other reading would have to be surer by kSurerReading, and on the pages tuned on no line read at
// least this surely was bettered so.
constexpr double kSettledLine = 85;

// The lines read in both scripts, in the order the page's vote counted them, the vote, and the lines
// that tell the scripts apart left for it to call for.
struct InBothScripts {
    QList<qsizetype> lines;
    PageVote vote;
    QList<qsizetype> deferred;
};

// Reads `lines` in their other script and counts them in the page's vote.
void readAndCount(Engine &engine, const QImage &grey, const QList<QRectF> &boxes, PageReadings &page,
                  const QList<qsizetype> &lines, InBothScripts &out, bool inBackground, QThreadPool &pool,
                  const CancelCheck &cancelled)
{
    readInOtherScript(engine, grey, boxes, page, lines, inBackground, pool, cancelled);
    for (qsizetype i : lines) {
        countInVote(out.vote, grey, page.simplified, page.traditional, i);
        out.lines.append(i);
    }
}

// Reads the lines of `chinese` (line indices, in page order, all first read in one script) in the
// other script as the page's vote and each line's choice need them: the lines where the first model
// read characters of the other script, which may keep that script against the page, and the lines
// whose other reading may still be taken; then the lines that tell the scripts apart, a few at a
// time, until the vote is decided. The others are deferred: they need their other reading only
// where the page comes out in the other script.
void readingInOtherScript(Engine &engine, const QImage &grey, const QList<QRectF> &boxes, PageReadings &page,
                          const QList<qsizetype> &chinese, InBothScripts &out, bool inBackground, QThreadPool &pool,
                          const CancelCheck &cancelled)
{
    if (chinese.isEmpty())
        return;
    const ChineseScript first = page.firstIn.at(chinese.first());
    const Reading &own = page.in(first);
    auto read = [&](const QList<qsizetype> &lines) {
        readAndCount(engine, grey, boxes, page, lines, out, inBackground, pool, cancelled);
    };
    // A line keeps its first reading unless the other one is clearly surer of the line or of a
    // word without ideographs, which a reading surer than this cannot be.
    const auto settled = [&](qsizetype i) {
        return own.confidences.value(i) >= kSettledLine
               && noWordCanBeBettered(own.pieces.at(i).text, own.words.value(i));
    };
    QList<qsizetype> needed, voting, alike;
    for (qsizetype i : chinese) {
        const QString &text = own.pieces.at(i).text;
        const ScriptEvidence only = scriptEvidence(text);
        const bool crossed = (first == ChineseScript::simplified ? only.traditional : only.simplified) > 0;
        if (crossed || !settled(i))
            needed.append(i);
        else
            (tellsScripts(text, first) ? voting : alike).append(i);
    }
    const bool decided = std::abs(out.vote.votes) >= kDecidedVote;
    // The first voting lines go with the lines read whatever the vote comes to, so that the pool
    // reads them side by side rather than in the small rounds that follow.
    qsizetype counted = decided ? 0 : std::min(kFirstVotingLines, voting.size());
    read(needed + voting.mid(0, counted));
    while (counted < voting.size() && std::abs(out.vote.votes) < kDecidedVote) {
        const qsizetype more = std::min(kMoreVotingLines, voting.size() - counted);
        read(voting.mid(counted, more));
        counted += more;
    }
    out.deferred += voting.mid(counted) + alike;
}

// The deferred lines first read in the script the page's vote did not come to, read in the other
// script too: each line of the page is written in its script.
void readingDeferred(Engine &engine, const QImage &grey, const QList<QRectF> &boxes, PageReadings &page,
                     InBothScripts &out, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled)
{
    QList<qsizetype> lines;
    for (qsizetype i : std::exchange(out.deferred, {}))
        if (page.firstIn.at(i) == ChineseScript::simplified ? out.vote.votes >= 0 : out.vote.votes <= 0)
            lines.append(i);
    readAndCount(engine, grey, boxes, page, lines, out, inBackground, pool, cancelled);
}

// The lines that English cannot read surely are read first in Simplified, this many to begin
// with and then as many more at a time, each round with the lines in both scripts the vote needs,
// until the page's vote is decided; the page's other lines are read first in the script it came to
// (Simplified while it is open), so that a Traditional page reads most of its lines once.
constexpr qsizetype kFirstSampleLines = 6;
constexpr qsizetype kMoreSampleLines = 3;

// The text of `grey`, the page in grey (see greyPage) whose window frame is `frame`. Every pass reads
// the page in grey: made once, rather than again in each of the engine's calls, of which a page
// makes dozens.
Pieces observe(Engine &engine, const QImage &grey, const std::optional<WindowFrame> &frame, bool inBackground,
               QThreadPool &pool, const CancelCheck &cancelled)
{
    if (cancelled())
        throw Cancelled();
    QList<QRectF> boxes = linesOf(engine, grey, frame, cancelled);
    if (cancelled())
        throw Cancelled();
    std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    QList<qsizetype> all(boxes.size());
    std::iota(all.begin(), all.end(), 0);
    // Every line in English first, the cheapest model: the lines it reads surely, with as many
    // letters as their width holds, are English and read no further.
    Reading english = readLines(engine, grey, boxes, all, Languages::english, inBackground, pool, cancelled);
    for (qsizetype i : all)
        mendByInk(english, i, grey, boxes.at(i));
    QList<qsizetype> unsure;
    // Unsure lines that are English all the same: they keep their place in the rounds of lines read
    // below, so that the lines read about them and the page's vote come out as they would, but are
    // not read in Chinese.
    QList<bool> plainly(boxes.size(), false);
    for (qsizetype i : all) {
        const double confidence = english.confidences.value(i, -1);
        const qsizetype length = english.pieces.at(i).text.trimmed().size();
        const bool surely = confidence >= kSurelyEnglish && length >= kSurelyEnglishLength;
        const bool chinese = looksChinese(english.pieces.at(i), confidence, grey.size());
        if (confidence < kSureOfEnglish || length == 0 || (!surely && chinese)) {
            unsure.append(i);
            plainly[i] = confidence >= kPlainlyEnglish && !chinese && readsAsPlainWords(english.pieces.at(i).text);
        }
    }
    PageReadings page{english,
                      {},
                      QList<ChineseScript>(boxes.size(), ChineseScript::simplified),
                      QList<bool>(boxes.size(), false),
                      english};
    for (const QRectF &box : boxes) {
        page.traditional.pieces.append(Piece{box, {}});
        page.traditional.confidences.append(-1);
        page.traditional.words.append(Words{});
    }
    // Lines read first in `script`, with English; those that then read as Latin noise but may be
    // Chinese again in Chinese alone, keeping that reading when it finds Chinese and is surer, or
    // when its ideographs fill the line (a two- or three-character name, of which the engine is
    // seldom sure).
    // Lines whose English reading holds nothing like Latin text are read in Chinese alone from the
    // start, and count as read alone. So are those whose Latin holds no figures or marks of code,
    // with the words English read surely put back; the Chinese model with English reads the
    // ideographs of such lines (a chat's sentence naming a program) as Latin noise more often.
    auto readFirst = [&](const QList<qsizetype> &all, ChineseScript script) {
        Reading &into = page.in(script);
        QList<qsizetype> lines, alike, mixed;
        for (qsizetype i : all) {
            if (plainly.at(i))
                continue;
            const QString &text = english.pieces.at(i).text;
            const Words &words = english.words.value(i);
            if (holdsNoLatin(text, words))
                alike.append(i);
            else if (!words.isEmpty() && !holdsFiguresOrCode(text, words))
                mixed.append(i);
            else
                lines.append(i);
        }
        const std::vector<Reading> reads = readLines(engine, grey, boxes,
                                                     {{lines, languagesOf(script, false)},
                                                      {alike, languagesOf(script, true)},
                                                      {mixed, languagesOf(script, true)}},
                                                     inBackground, pool, cancelled);
        const Reading &read = reads.front();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            setLine(into, lines.at(k), read, k);
            mendByInk(into, lines.at(k), grey, boxes.at(lines.at(k)));
            page.firstIn[lines.at(k)] = script;
        }
        // Ideographs read in Chinese alone where English read one word are taken on the rules of the
        // suspects below; else the line is that word (a label's Latin name). Latin read in Chinese
        // alone stays: the Chinese model reads the letters of small shortcuts ("Ctrl") better.
        auto readsAsChinese = [&](const QString &chinese, double confidence, double than, qsizetype i) {
            return hasCJK(chinese)
                   && (confidence > than || fillsWithIdeographs(boxes.at(i), chinese.trimmed(), grey.size())
                       || inkFillsWithIdeographs(grey, boxes.at(i), chinese));
        };
        for (qsizetype k = 0; k < mixed.size(); ++k) {
            const qsizetype i = mixed.at(k);
            setLine(into, i, reads.back(), k);
            withSureEnglishWords(into, i, english, i);
            page.firstIn[i] = script;
            if (english.words.value(i).size() > 1 || !hasCJK(into.pieces.at(i).text)
                || readsAsChinese(into.pieces.at(i).text, into.confidences.value(i), english.confidences.value(i), i)) {
                mendByInk(into, i, grey, boxes.at(i));
                page.readAlone[i] = true;
            } else {
                setLine(into, i, english, i);
            }
        }
        for (qsizetype k = 0; k < alike.size(); ++k) {
            setLine(into, alike.at(k), reads.at(1), k);
            mendByInk(into, alike.at(k), grey, boxes.at(alike.at(k)));
            page.firstIn[alike.at(k)] = script;
            page.readAlone[alike.at(k)] = true;
        }
        QList<qsizetype> suspects;
        for (qsizetype i : lines)
            if (looksChinese(into.pieces.at(i), into.confidences.value(i), grey.size()))
                suspects.append(i);
        const Reading alone =
            readLines(engine, grey, boxes, suspects, languagesOf(script, true), inBackground, pool, cancelled);
        for (qsizetype k = 0; k < suspects.size(); ++k) {
            const qsizetype i = suspects[k];
            if (readsAsChinese(alone.pieces.at(k).text, alone.confidences.value(k), into.confidences.value(i), i)) {
                setLine(into, i, alone, k);
                mendByInk(into, i, grey, boxes.at(i));
                page.readAlone[i] = true;
            }
        }
    };
    InBothScripts both;
    auto readingInBoth = [&](const QList<qsizetype> &lines) {
        QList<qsizetype> chinese;
        for (qsizetype i : lines)
            if (hasCJK(page.firstOf(i).pieces.at(i).text))
                chinese.append(i);
        readingInOtherScript(engine, grey, boxes, page, chinese, both, inBackground, pool, cancelled);
    };
    // Noise words are read again before the lines that hold Chinese are taken, so that a line whose
    // only Chinese is a quoted word is read in both scripts too. A page whose first lines hold no
    // Chinese reads the others in Simplified at once: there is nothing to vote on yet.
    qsizetype sampled = 0;
    while (sampled < unsure.size() && std::abs(both.vote.votes) < kDecidedVote
           && (sampled == 0 || !both.lines.isEmpty() || !both.deferred.isEmpty())) {
        const qsizetype more = std::min(sampled == 0 ? kFirstSampleLines : kMoreSampleLines, unsure.size() - sampled);
        const QList<qsizetype> round = unsure.mid(sampled, more);
        sampled += more;
        readFirst(round, ChineseScript::simplified);
        rereadingNoiseWords(engine, grey, page.simplified, round, Languages::simplified, inBackground, pool,
                            cancelled);
        readingInBoth(round);
    }
    const ChineseScript script =
        both.vote.votes >= kDecidedVote ? ChineseScript::traditional : ChineseScript::simplified;
    const QList<qsizetype> rest = unsure.mid(sampled);
    QList<qsizetype> sure; // the lines English read surely
    for (qsizetype i : all)
        if (!unsure.contains(i))
            sure.append(i);
    readFirst(rest, script);
    rereadingNoiseWords(engine, grey, page.in(script), rest, languagesOf(script, true), inBackground, pool, cancelled);
    rereadingNoiseWords(engine, grey, page.simplified, sure, Languages::simplified, inBackground, pool, cancelled);
    readingInBoth(rest);
    readingInBoth(sure);
    readingDeferred(engine, grey, boxes, page, both, inBackground, pool, cancelled);
    const Reading first = page.first();
    Pieces pieces = inPageScript(engine, grey, page.simplified, page.traditional, first, both.lines, both.vote,
                                 inBackground, pool, cancelled);
    if (lcRecognition().isDebugEnabled()) {
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const bool inBoth = both.lines.contains(i);
            qCDebug(lcRecognition).noquote()
                << QRectF(boxes[i].left() * grey.width(), boxes[i].top() * grey.height(),
                          boxes[i].width() * grey.width(), boxes[i].height() * grey.height())
                       .toAlignedRect()
                << page.simplified.pieces[i].text << page.simplified.confidences[i] << page.traditional.pieces[i].text
                << page.traditional.confidences[i] << inBoth;
        }
    }

    // The English reading of a Latin line takes the place of the line's other reading unless the
    // Chinese model was clearly surer: it reads short grey text ("Ctrl+V" for "Ctri+V") better at times.
    // The English model reads a menu's small "Ctrl" as "Ctri" however sure it is, so the reading
    // that holds more key combinations is taken too.
    Pieces surerEnglish = english.pieces;
    for (qsizetype i = 0; i < surerEnglish.size(); ++i) {
        if (english.confidences.value(i, -1) + kSurerReading < first.confidences.value(i, -1)
            || keyCombinations(first.pieces.at(i).text) > keyCombinations(english.pieces.at(i).text))
            surerEnglish[i].text.clear();
    }
    // A line without ideographs counts as Latin though the Chinese model wrote some of its marks
    // full-width, and the Latin words of every other line take the English reading's case and
    // letters the Chinese model misreads, and the mark that opens a comment in code.
    pieces = replacingLatin(pieces, surerEnglish, readsAsLatin);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pieces[i].text =
            commentMarkAsIn(lettersAsIn(pieces[i].text, english.pieces.value(i).text), english.pieces.value(i).text);
    for (Piece &piece : pieces)
        piece.text = lineEndMarkByInk(
            withoutStrayQuotes(closingOfALabelByInk(
                mendedKeyCombinations(pairedMarks(latinPunctuation(withFileTypeDots(chinesePunctuation(piece.text))))),
                grey, piece.box)),
            grey, piece.box);
    pieces.removeIf([](const Piece &p) { return p.text.trimmed().isEmpty(); });
    return withoutSpecksReadAsIdeographs(pieces, grey.size());
}

// Starts `body` on the pool for the request's side; the future ends cancelled, with the result, or
// with the exception the body threw.
template <typename T> QFuture<T> start(bool inBackground, std::function<T(QThreadPool &, const CancelCheck &)> body)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool &pool = threadPool(inBackground);
    pool.start([promise, body = std::move(body), inBackground, &pool] {
        if (inBackground)
            lowerThisThreadOnce();
        CancelCheck cancelled = [p = promise.get()] { return p->isCanceled() || closing; };
        try {
            if (cancelled())
                throw Cancelled();
            T result = body(pool, cancelled);
            if (!cancelled())
                promise->addResult(std::move(result));
        } catch (const Cancelled &) {
        } catch (...) {
            if (!cancelled())
                promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

double snapped(double v)
{
    double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

} // namespace

QThreadPool &threadPool(bool inBackground)
{
    static QThreadPool *foreground = [] {
        auto pool = new QThreadPool;
        pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return pool;
    }();
    // One thread: background work has no one waiting for it, and every thread reading at once
    // holds a started engine of its own (about 60 MiB for Chinese).
    static QThreadPool *background = [] {
        auto pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    // When the application ends, running requests stop and are waited for, so no reading is left
    // inside the library while its static data is torn down.
    static bool stopsWithTheApplication = [] {
        qAddPostRoutine([] {
            closing = true;
            foreground->waitForDone();
            background->waitForDone();
        });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return inBackground ? *background : *foreground;
}

void stopAll() { closing = true; }

QFuture<QString> recognize(const QImage &image, Orientation orientation, bool inBackground, Engine &engine)
{
    return start<QString>(inBackground,
                          [image, orientation, inBackground, &engine](QThreadPool &pool, const CancelCheck &cancelled) {
                              const QImage grey = greyPage(turned(image, orientation));
                              const std::optional<WindowFrame> frame = windowFrame(grey);
                              return windowText(frame, grey.size(),
                                                observe(engine, grey, frame, inBackground, pool, cancelled),
                                                double(grey.height()) / std::max(1, grey.width()));
                          });
}

QFuture<QList<TextLine>> positions(const QImage &image, Engine &engine)
{
    return start<QList<TextLine>>(false, [image, &engine](QThreadPool &pool, const CancelCheck &cancelled) {
        const QImage grey = greyPage(image);
        Pieces pieces;
        for (const Pieces &row : groupIntoRows(observe(engine, grey, windowFrame(grey), false, pool, cancelled)))
            pieces += row;
        return pixelLines(pieces, image.size());
    });
}

QList<TextLine> pixelLines(const Pieces &pieces, QSize size)
{
    double w = size.width(), h = size.height();
    QList<TextLine> out;
    for (const Piece &p : pieces) {
        double left = std::max(0.0, std::floor(snapped(p.box.left() * w)));
        double top = std::max(0.0, std::floor(snapped(p.box.top() * h)));
        double right = std::min(w, std::ceil(snapped((p.box.left() + p.box.width()) * w)));
        double bottom = std::min(h, std::ceil(snapped((p.box.top() + p.box.height()) * h)));
        if (!(right - left >= 1) || !(bottom - top >= 1))
            continue;
        out.append(TextLine{p.text, int64_t(left), int64_t(top), int64_t(right - left), int64_t(bottom - top)});
    }
    return out;
}

} // namespace TextRecognition
