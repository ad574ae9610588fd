#include "Recognition/TextRecognitionCharacters.h"

#include <memory>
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

} // namespace TextRecognition
