#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Which Chinese script a text is written in, judged by the characters that only one of the two
// scripts uses (from OpenCC's character tables: 发 and 發, 会 and 會), not by how sure a model was.
namespace TextRecognition {

enum class ChineseScript { unknown, simplified, traditional };

struct ScriptEvidence {
    int simplified = 0; // characters written only in Simplified Chinese
    int traditional = 0; // characters written only in Traditional Chinese
    ChineseScript verdict() const
    {
        return simplified > traditional   ? ChineseScript::simplified
               : traditional > simplified ? ChineseScript::traditional
                                          : ChineseScript::unknown;
    }
    ScriptEvidence &operator+=(const ScriptEvidence &o)
    {
        simplified += o.simplified;
        traditional += o.traditional;
        return *this;
    }
};

ScriptEvidence scriptEvidence(const QString &text);

// Whether the ink of `line` in `grey` (grey levels of the page) looks more like `traditional` than
// like `simplified`, two readings of it: from 1 (it does) to -1 (it looks like `simplified`), 0
// when the two readings would not look different or there are no fonts to draw them with. The
// forms of one character differ most in their number of strokes (会 and 會), so the measure is
// how many strokes the page's pixels cross, beside both readings drawn at the same size.
double looksTraditional(const QImage &grey, const QRect &line, const QString &simplified, const QString &traditional);

} // namespace TextRecognition
