#include "Recognition/TextRecognitionVote.h"

#include "Logging/Logging.h"
#include "Recognition/TextRecognitionCharacters.h"
#include "Recognition/TextRecognitionLabels.h"
#include "Recognition/TextRecognitionLatin.h"

#include <algorithm>
#include <cmath>

namespace TextRecognition {
namespace {

// Whether `text` holds letters besides its ideographs: words of code or Latin text.
bool holdsLetters(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](uint c) { return !isCJK(char32_t(c)) && isAlphabetic(char32_t(c)); });
}

// How much surer the Traditional reading must be, per line, when nothing else can tell.
constexpr double kConfidenceMargin = 3;

// A line whose own evidence (see lineScript: a character its model could only have seen in the
// ink counts 2, a word whose form one model was clearly surer of 1) reaches this keeps its script,
// when it holds such a character: confidences alone turned lines of plain pages.
constexpr double kStrongLine = 2;

// How much more like one of two readings a line's ink must look for the ink to choose it.
constexpr double kClearlyLooks = 0.5;

// The most each kind of evidence of one line can weigh in the page's vote.
constexpr double kMostOfALine = 2;

// The characters of `reading` written in `script` alone whose forms in the other script, and
// they themselves, are nowhere in `other`.
int unreadByTheOther(const QString &reading, ChineseScript script, const QString &other)
{
    const ChineseScript inTheOther = otherScript(script);
    int count = 0;
    for (const QString &character : characters(reading)) {
        const ScriptEvidence only = scriptEvidence(character);
        if ((script == ChineseScript::simplified ? only.simplified : only.traditional) > 0 && !other.contains(character)
            && !other.contains(inScript(character, inTheOther)))
            ++count;
    }
    return count;
}

// What one line read in both scripts says of the page's script, below 0 for Simplified: what its
// ink looks like (counted double: the engine reads either script's glyphs as its own with like
// confidence), the characters of one script that the other's model read, which model was surer
// of its form of each word, and which was surer of the line where the readings hold the two forms.
// Each part is bounded, so that no one line outweighs the others.
double voteOfLine(double looks, const LineScript &own, const QString &simplified, double confidenceS,
                  const QString &traditional, double confidenceT)
{
    // Where the ink clearly looks like one form, a model's confidence that says otherwise is not
    // counted: on the pages tuned on, the ink was right on 98 of 100 such lines.
    const bool inkIsClear = std::abs(looks) >= kClearlyLooks;
    auto unlessTheInkSaysOtherwise = [&](double confidence) {
        return inkIsClear && confidence * looks < 0 ? 0.0 : confidence;
    };
    double vote = 2 * looks + std::clamp(unlessTheInkSaysOtherwise(own.surer), -kMostOfALine, kMostOfALine)
                  + std::clamp(2 * own.crossed, -kMostOfALine, kMostOfALine);
    // One model read characters of its script alone whose other forms the other model did not
    // read anywhere on the line (it read none, or others): it could not read them, as it could
    // have in its own script. Noise it read instead holds characters of one script too.
    const int unread = unreadByTheOther(traditional, ChineseScript::traditional, simplified)
                       - unreadByTheOther(simplified, ChineseScript::simplified, traditional);
    if (std::abs(unread) >= 2)
        vote += unread > 0 ? 1 : -1;
    // Only where both read the same characters in their own forms: a line one model took for
    // Latin noise, or misread, says nothing of its script. Nor a line whose words' forms were
    // weighed already (of ideographs alone, or with marks: a comment in code): its confidence is
    // theirs, and a small glyph that one model happened to be sure of would count twice. Nor a
    // line with code or Latin words: its confidence is mostly theirs, which the models read unlike
    // ("retry，" for "retry,").
    const double surer = confidenceT - confidenceS;
    if (own.surer == 0 && !holdsLetters(simplified) && !holdsLetters(traditional) && std::abs(surer) > kConfidenceMargin
        && (scriptEvidence(simplified).simplified > 0 || scriptEvidence(traditional).traditional > 0)
        && readsTwoFormsOfOneText(simplified, traditional))
        vote += unlessTheInkSaysOtherwise(std::clamp(surer / kSurerReading, -1.0, 1.0));
    return vote;
}

// `reading` with the characters of the other script alone that its model read anyway (体 in 体靜)
// written in `script`; the rest, which either script may write so, as it was read.
QString inOwnScript(const QString &reading, ChineseScript script)
{
    QString out;
    for (const QString &character : characters(reading)) {
        const ScriptEvidence only = scriptEvidence(character);
        out += (script == ChineseScript::traditional ? only.simplified : only.traditional) > 0
                   ? inScript(character, script)
                   : character;
    }
    return out;
}

} // namespace

ChineseScript otherScript(ChineseScript script)
{
    return script == ChineseScript::traditional ? ChineseScript::simplified : ChineseScript::traditional;
}

bool PageVote::isTraditional() const
{
    return votes != 0 ? votes > 0 : confidenceT > confidenceS + kConfidenceMargin * double(evidence.size());
}

void countInVote(PageVote &page, const QImage &grey, const Reading &simplified, const Reading &traditional, qsizetype i)
{
    const Piece &s = simplified.pieces.at(i);
    const QString &t = traditional.pieces.at(i).text;
    const double cs = simplified.confidences.value(i), ct = traditional.confidences.value(i);
    page.evidence.append(lineScript(s.text, simplified.words.value(i), cs, t, traditional.words.value(i), ct));
    const double looks =
        looksTraditional(grey, s.box, s.text, simplified.words.value(i), t, traditional.words.value(i));
    // A line that reads as one before adds no evidence (a menu's item shown twice): a glyph
    // judged wrongly would count as often as it is shown.
    const bool repeated = !page.voted.insert({s.text, t}).second;
    const double vote = repeated ? 0 : voteOfLine(looks, page.evidence.last(), s.text, cs, t, ct);
    qCDebug(lcRecognition).noquote() << "script vote" << vote << "looks" << looks << "crossed"
                                     << page.evidence.last().crossed << "surer" << page.evidence.last().surer
                                     << s.text << cs << "|" << t << ct;
    page.votes += vote;
    page.confidenceS += cs;
    page.confidenceT += ct;
}

Pieces chooseScript(const QImage &grey, const Reading &simplified, const Reading &traditional, const Pieces &first,
                    const QList<qsizetype> &chinese, const PageVote &page)
{
    Pieces out = first;
    if (chinese.isEmpty())
        return out;
    const QList<LineScript> &evidence = page.evidence;
    const bool isTraditional = page.isTraditional();
    for (qsizetype k = 0; k < chinese.size(); ++k) {
        const qsizetype i = chinese.at(k);
        const QString &s = simplified.pieces.at(i).text, &t = traditional.pieces.at(i).text;
        // A line whose two readings show its script strongly keeps it, so that one wrong vote of
        // the page does not turn every line.
        const LineScript &own = evidence.at(k);
        const double lineVote = own.surer + 2 * own.crossedByBoth;
        const bool takesTraditional =
            own.crossedByBoth != 0 && std::abs(lineVote) >= kStrongLine ? lineVote > 0 : isTraditional;
        const ChineseScript script = takesTraditional ? ChineseScript::traditional : ChineseScript::simplified;
        const Words &wordsOfS = simplified.words.value(i), &wordsOfT = traditional.words.value(i);
        const QString readingS = takingSurerWords(s, wordsOfS, t, wordsOfT),
                      readingT =
                          takingSurerWords(takesTraditional ? takingSurerIdeographs(t, wordsOfT, s, wordsOfS) : t,
                                           wordsOfT, s, wordsOfS);
        const double cs = simplified.confidences.value(i), ct = traditional.confidences.value(i);
        const QString &mine = takesTraditional ? readingT : readingS, &other = takesTraditional ? readingS : readingT;
        const double confidenceOfMine = takesTraditional ? ct : cs, confidenceOfOther = takesTraditional ? cs : ct;
        // A model that read a character of the other script alone where the other model read
        // another character misread a glyph there, so its reading is the worse one.
        const double misread = own.crossed - own.crossedByBoth; // above 0 by the Simplified model
        const bool mineMisread = takesTraditional ? misread < 0 : misread > 0;
        // Where one model misread a glyph as another character, the engine is often as sure of the
        // wrong one as of the right: a reading that looks clearly like the ink is not bettered by
        // confidence alone, and is taken where the engine was as sure of it. Against the engine's
        // confidence the ink would be trusted too far: look-alikes cut from a line of small glyphs
        // are often nearer the wrong one.
        const double looksOther = looksLikeOther(grey, out.at(i).box, mine, other, script);
        const bool surerOther = confidenceOfOther > confidenceOfMine + kSurerReading && looksOther > -kClearlyLooks;
        const bool looksLikeOtherAndAsSure = looksOther >= kClearlyLooks && confidenceOfOther >= confidenceOfMine;
        const bool otherIsBetter =
            hasCJK(other) && (!hasCJK(mine) || mineMisread || surerOther || looksLikeOtherAndAsSure);
        out[i].text = otherIsBetter ? inScript(other, script) : inOwnScript(mine, script);
    }
    return out;
}

Pieces inPageScript(Engine &engine, const QImage &grey, const Reading &simplified, const Reading &traditional,
                    const Reading &first, const QList<qsizetype> &inBoth, PageVote vote, bool inBackground,
                    QThreadPool &pool, const CancelCheck &cancelled)
{
    if (vote.votes != 0) {
        Pieces pieces = chooseScript(grey, simplified, traditional, first.pieces, inBoth, vote);
        readingQuotedLabels(engine, grey, first, pieces, inBoth,
                            vote.isTraditional() ? ChineseScript::traditional : ChineseScript::simplified,
                            inBackground, pool, cancelled);
        return pieces;
    }
    // A page whose lines told nothing, code that quotes a label here and there: its labels read in
    // Simplified, and those that held Chinese in Traditional too, are its only evidence.
    QList<qsizetype> others;
    for (qsizetype i = 0; i < first.pieces.size(); ++i)
        if (!inBoth.contains(i))
            others.append(i);
    Reading labelsS = first, labelsT = first;
    rereadingQuotedLabels(engine, grey, labelsS, others, Languages::simplified, inBackground, pool, cancelled);
    QList<qsizetype> labelled;
    for (qsizetype i : others)
        if (hasCJK(labelsS.pieces.at(i).text))
            labelled.append(i);
    rereadingQuotedLabels(engine, grey, labelsT, labelled, Languages::traditional, inBackground, pool, cancelled);
    for (qsizetype i : labelled)
        if (hasCJK(labelsT.pieces.at(i).text))
            countInVote(vote, grey, labelsS, labelsT, i);
    Pieces pieces = chooseScript(grey, simplified, traditional, first.pieces, inBoth, vote);
    const Reading &labels = vote.isTraditional() ? labelsT : labelsS;
    for (qsizetype i : others)
        pieces[i].text = labels.pieces.at(i).text;
    return pieces;
}

} // namespace TextRecognition
