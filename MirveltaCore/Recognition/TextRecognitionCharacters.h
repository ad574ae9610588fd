#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// The Unicode classes that line joining and the Latin pass judge text by. Properties come from ICU
// because QChar answers differently for some (it gives "一" and "十" no numeric type).
namespace TextRecognition {

// CJK symbols and punctuation, extension A, unified ideographs, half- and full-width forms and
// extension B: the one definition every rule uses.
bool isCJK(char32_t scalar);
inline bool isCJKOrFullWidth(std::optional<char32_t> scalar) { return scalar && isCJK(*scalar); }
// U+3000 to U+303F and U+FF00 to U+FFEF only.
bool isCJKPunctuationOrFullWidth(char32_t scalar);
// An ideograph: CJK but not its punctuation or full-width forms.
bool isIdeograph(char32_t scalar);
// U+2010 to U+206F: dashes, quotation marks, ellipsis.
bool isGeneralPunctuation(char32_t scalar);
bool isWhitespace(char32_t scalar);
bool isNumeric(char32_t scalar);
bool isAlphabetic(char32_t scalar);

std::optional<char32_t> firstScalar(const QString &text);
std::optional<char32_t> lastScalar(const QString &text);

// The text's extended grapheme clusters, in order.
QStringList characters(const QString &text);

// Width in full-width characters: 1 per CJK scalar, 0.33 per whitespace scalar, 0.55 for the rest.
double fullWidthUnits(const QString &text);

// Latin punctuation read after a Chinese character, in the full-width form Chinese text is written
// with ("好 ,吗" becomes "好，吗"). A full stop changes only where no letter or digit follows it
// ("文件.txt" stays).
QString chinesePunctuation(const QString &text);

// The reverse between Latin text: a full-width mark the Chinese model read after Latin text and
// before more of it, in its Latin form (`get("limit"，384)` becomes `get("limit",384)`).
QString latinPunctuation(const QString &text);

// `text` without the quote marks and full stops that the engine reads in the gaps between labels
// set side by side (a menu bar's "文件”帮助 ”视图"), where each word is a few ideographs: three or
// more labels quote nothing. Of one or two, which may be a quoted label, and of labels run together
// ("文件”插入幫助”視圖"), only the quotes that pair with none are dropped ("幫助” 編輯”書籤"). A
// string of code opened with a doubled quote ("f(a, ""新建")") keeps one. Other text stays as it is.
QString withoutStrayQuotes(const QString &text);

// A pattern for the types of files that screens name, in lower case ("xlsx", "mp4").
const QString &fileTypesPattern();

// `text` with the dot of a file name where the engine read a full-width comma or full stop in its
// place after a name ("预算表，pptx", "項目計劃，.txt"), a hyphen after a Chinese one
// ("课程表-xlsx"), or one of these beside a dot ("员工名单.-zip"): before the types of files that
// screens name, in lower case, ending a word. Latin marks stay, as code puts them between names
// ("read(path,csv)"), and so do the colons and commas of lists and labels ("格式：pdf", "图片、pdf").
QString withFileTypeDots(const QString &text);

} // namespace TextRecognition
