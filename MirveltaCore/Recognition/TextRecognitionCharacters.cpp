#include "Recognition/TextRecognitionCharacters.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <QRegularExpression>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace TextRecognition {

bool isCJK(char32_t s)
{
    return (s >= 0x3000 && s <= 0x303F) || (s >= 0x3400 && s <= 0x4DBF) || (s >= 0x4E00 && s <= 0x9FFF)
           || (s >= 0xFF00 && s <= 0xFFEF) || (s >= 0x20000 && s <= 0x2A6DF);
}

bool isCJKPunctuationOrFullWidth(char32_t s) { return (s >= 0x3000 && s <= 0x303F) || (s >= 0xFF00 && s <= 0xFFEF); }

bool isIdeograph(char32_t s) { return isCJK(s) && !isCJKPunctuationOrFullWidth(s); }

bool isGeneralPunctuation(char32_t s) { return s >= 0x2010 && s <= 0x206F; }

bool isWhitespace(char32_t s) { return u_hasBinaryProperty(UChar32(s), UCHAR_WHITE_SPACE); }

bool isNumeric(char32_t s) { return u_getIntPropertyValue(UChar32(s), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }

bool isAlphabetic(char32_t s) { return u_hasBinaryProperty(UChar32(s), UCHAR_ALPHABETIC); }

std::optional<char32_t> firstScalar(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return QStringView(text).mid(0, text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1).toUcs4().value(0);
}

std::optional<char32_t> lastScalar(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype n = text.size();
    bool pair = n > 1 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate();
    return QStringView(text).mid(n - (pair ? 2 : 1)).toUcs4().value(0);
}

QStringList characters(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    // One iterator per thread: opening one costs far more than reusing it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    if (!iterator) { // no ICU data: fall back to code points
        for (char32_t s : text.toUcs4())
            out << QString::fromUcs4(&s, 1);
        return out;
    }
    icu::UnicodeString alias(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    iterator->setText(alias);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        out << text.mid(start, end - start);
    return out;
}

double fullWidthUnits(const QString &text)
{
    double units = 0;
    for (char32_t s : text.toUcs4())
        units += isCJK(s) ? 1.0 : isWhitespace(s) ? 0.33 : 0.55;
    return units;
}

namespace {

// Latin punctuation and the full-width form Chinese text writes it in.
constexpr std::pair<char32_t, char32_t> forms[] = {{',', U'，'}, {';', U'；'}, {':', U'：'},
                                                   {'?', U'？'}, {'!', U'！'}, {'.', U'。'}};

QString fromScalars(const QList<uint> &scalars)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), scalars.size());
}

} // namespace

QString chinesePunctuation(const QString &text)
{
    const QList<uint> in = text.toUcs4();
    QList<uint> out;
    out.reserve(in.size());
    const auto ideograph = [](char32_t c) { return isCJK(c) && !isCJKPunctuationOrFullWidth(c); };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        const auto form = std::ranges::find(forms, c, &std::pair<char32_t, char32_t>::first);
        auto before = qsizetype(out.size());
        while (before > 0 && isWhitespace(out[before - 1]))
            --before;
        qsizetype next = i + 1;
        while (next < in.size() && isWhitespace(in[next]))
            ++next;
        const bool afterChinese = before > 0 && ideograph(out[before - 1]);
        const bool wordFollows =
            next < in.size() && (isAlphabetic(in[next]) || isNumeric(in[next])) && !ideograph(in[next]);
        if (form == std::end(forms) || !afterChinese || (c == '.' && wordFollows)) {
            out.append(c);
            continue;
        }
        // The spaces the engine puts around the mark go with it, except before a word that is not Chinese.
        out.resize(before);
        out.append(form->second);
        if (next >= in.size() || ideograph(in[next]) || isCJKPunctuationOrFullWidth(in[next]))
            i = next - 1;
    }
    return fromScalars(out);
}

QString latinPunctuation(const QString &text)
{
    QList<uint> out = text.toUcs4();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto form = std::ranges::find(forms, char32_t(out[i]), &std::pair<char32_t, char32_t>::second);
        if (form == std::end(forms))
            continue;
        qsizetype before = i - 1, next = i + 1;
        while (before >= 0 && isWhitespace(out[before]))
            --before;
        while (next < out.size() && isWhitespace(out[next]))
            ++next;
        // Latin text on both sides: a letter, digit or mark before it, and after it anything but
        // Chinese ("Python，不是" stays, as does a mark that ends the text).
        if (before >= 0 && out[before] < 0x80 && next < out.size() && !isCJK(out[next]))
            out[i] = form->first;
    }
    return fromScalars(out);
}

QString withoutStrayQuotes(const QString &input)
{
    // A string of code opened with its quote twice ("f(a, ""新建")"), where the engine read the
    // quote's two strokes as two: no code writes an empty string with text straight after it.
    static const QRegularExpression doubled(QStringLiteral("(?<=^|[(\\[{,=\\s])\"\"(?=[^\"\\s,;)\\]}]+\")"));
    QString text = input;
    text.replace(doubled, QStringLiteral("\""));
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    static const QString marks = QStringLiteral("“”‘’。");
    auto bare = [&](QString word) {
        word.removeIf([&](QChar c) { return marks.contains(c); });
        return word;
    };
    auto ideographs = [](const QString &word) {
        return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return isIdeograph(c.unicode()); });
    };
    // Labels side by side (a menu bar, a toolbar): words of a few ideographs each.
    const bool labels = std::all_of(words.begin(), words.end(), [&](const QString &w) {
        const QString b = bare(w);
        return b.isEmpty() || (b.size() <= 4 && ideographs(b));
    });
    // Ideographs alone, where the models ran labels together ("文件”插入幫助”視圖"), or one or two
    // labels, which may be quoted: there only the quotes that close or open no pair are the gaps
    // read as marks.
    const bool ideographsAlone = std::all_of(words.begin(), words.end(), [&](const QString &w) {
        const QString b = bare(w);
        return b.isEmpty() || ideographs(b);
    });
    if (!ideographsAlone)
        return text;
    if (!labels || words.size() < 3) {
        QString out = text;
        for (const auto &[open, close] : {std::pair{u'“', u'”'}, std::pair{u'‘', u'’'}}) {
            QList<qsizetype> opened, stray;
            for (qsizetype i = 0; i < out.size(); ++i) {
                if (out.at(i) == open)
                    opened.append(i);
                else if (out.at(i) == close && !opened.isEmpty())
                    opened.removeLast();
                else if (out.at(i) == close)
                    stray.append(i);
            }
            stray += opened;
            std::sort(stray.begin(), stray.end(), std::greater<>());
            for (qsizetype i : stray)
                out.remove(i, 1);
        }
        return out.split(' ', Qt::SkipEmptyParts).join(' ');
    }
    QStringList out;
    for (const QString &word : words) {
        const QString b = bare(word);
        if (!b.isEmpty())
            out << b;
    }
    return out.join(' ');
}

const QString &fileTypesPattern()
{
    static const QString types =
        QStringLiteral("(?:txt|csv|md|json|docx?|xlsx?|pptx?|zip|pdf|mp4|mov|png|jpe?g|gif|svg|py|cpp|log|xml|html?)");
    return types;
}

QString withFileTypeDots(const QString &text)
{
    const QString &types = fileTypesPattern();
    // The dot may be read twice, as a mark and from the ink ("员工名单.-zip").
    static const QRegularExpression misread(
        QStringLiteral("(?:(?<=\\p{Han})(?:[.。，]-|-[.。，]?)|(?<=[\\p{L}\\p{N}])[，。]\\.?)(?=") + types
        + QStringLiteral("(?![\\p{L}\\p{N}]))"));
    QString out = text;
    out.replace(misread, QStringLiteral("."));
    return out;
}

} // namespace TextRecognition
