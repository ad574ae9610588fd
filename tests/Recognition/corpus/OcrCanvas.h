#pragma once

#include "OcrCorpus.h"

#include <cmath>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

// Drawing of window-like pages for the corpus, with the truth kept in drawing order.
namespace OcrCorpus {

struct Theme {
    QColor window, panel, accent, line, text, muted, onAccent;
};

inline const Theme light{QColor(0xff, 0xff, 0xff), QColor(0xf2, 0xf3, 0xf5), QColor(0x2f, 0x6f, 0xeb),
                  QColor(0xd9, 0xdb, 0xe0), QColor(0x1f, 0x23, 0x28), QColor(0x6a, 0x73, 0x7d),
                  QColor(0xff, 0xff, 0xff)};
inline const Theme dark{QColor(0x1e, 0x1f, 0x22), QColor(0x2b, 0x2d, 0x31), QColor(0x3d, 0x7b, 0xf0), QColor(0x3c, 0x3f, 0x44),
                 QColor(0xe6, 0xe8, 0xeb), QColor(0x9a, 0xa1, 0xab), QColor(0xff, 0xff, 0xff)};

// Draws on one page and keeps the truth in drawing order.
class Canvas {
public:
    Canvas(QSize size, bool isDark, QString family, int pixelSize)
        : Canvas(size, isDark ? dark : light, QFont(std::move(family)), pixelSize, 1)
    {
    }

    // `size` in logical pixels; the image holds `scale` device pixels for each.
    Canvas(QSize size, const Theme &look, QFont base, int pixelSize, int scale)
        : theme(look)
        , image(size * scale, QImage::Format_RGB32)
        , m_base(std::move(base))
        , m_pixelSize(pixelSize)
    {
        image.setDevicePixelRatio(scale);
        image.fill(theme.window);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
    }

    QFont font(double scale = 1, bool bold = false, const QString &family = {}) const
    {
        QFont f = m_base;
        if (!family.isEmpty())
            f.setFamilies({family});
        f.setPixelSize(int(std::lround(m_pixelSize * scale)));
        if (bold)
            f.setBold(true);
        return f;
    }

    void box(const QRectF &r, const QColor &fill, double radius = 0, const QColor &border = {})
    {
        painter.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
        painter.setBrush(fill);
        if (radius > 0)
            painter.drawRoundedRect(r, radius, radius);
        else
            painter.drawRect(r);
    }

    void rule(QPointF a, QPointF b)
    {
        painter.setPen(QPen(theme.line, 1));
        painter.drawLine(a, b);
    }

    // Text whose top-left is at (x, y); returns its width.
    double text(double x, double y, const QString &s, const QColor &colour, const QFont &f, bool inTruth = true)
    {
        painter.setFont(f);
        painter.setPen(colour);
        QFontMetricsF m(f);
        painter.drawText(QPointF(x, y + m.ascent()), s);
        if (inTruth)
            truth << s;
        return m.horizontalAdvance(s);
    }
    double text(double x, double y, const QString &s) { return text(x, y, s, theme.text, font()); }

    // `s` broken to `width`, between CJK characters or at spaces.
    static QStringList wrapped(const QString &s, double width, const QFont &f)
    {
        QFontMetricsF m(f);
        QStringList lines;
        QString line, word;
        auto flushWord = [&] {
            if (word.isEmpty())
                return;
            QString candidate = line + word;
            if (!line.isEmpty() && m.horizontalAdvance(candidate.trimmed()) > width) {
                lines << line.trimmed();
                line = word;
            } else {
                line = candidate;
            }
            word.clear();
        };
        // Closing punctuation stays with what comes before it, as a typesetter keeps it.
        static const QString closing = QStringLiteral("，。、；：！？）」”");
        for (qsizetype i = 0; i < s.size(); ++i) {
            word += s[i];
            bool next = i + 1 < s.size() && closing.contains(s[i + 1]);
            if (!next && (s[i] == ' ' || s[i].unicode() >= 0x2E80))
                flushWord();
        }
        flushWord();
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
        return lines;
    }

    // Draws `s` wrapped to `width`; returns the y below it.
    double paragraph(double x, double y, double width, const QString &s, const QColor &colour, const QFont &f,
                     double leading = 1.5)
    {
        const double step = std::round(f.pixelSize() * leading);
        for (const QString &l : wrapped(s, width, f)) {
            text(x, y, l, colour, f, false);
            y += step;
        }
        truth << s;
        return y;
    }

    Page finish(const QString &name, Script script)
    {
        painter.end();
        image.setDevicePixelRatio(1);
        Page page;
        page.name = name;
        page.image = image;
        page.truth = truth.join('\n');
        page.script = script;
        page.pixelSize = m_pixelSize;
        page.dark = theme.window.lightness() < 128;
        page.screen = true;
        return page;
    }

    Theme theme;
    QImage image;
    QPainter painter;
    QStringList truth;

private:
    QFont m_base;
    int m_pixelSize;
};

// Window frame with a title; returns the top of the client area.
inline double frame(Canvas &c, const QString &title, double width)
{
    c.box(QRectF(0, 0, width, 34 + c.font().pixelSize() * 0.4), c.theme.panel);
    c.text(16, 9, title, c.theme.text, c.font(1, true));
    return 34 + c.font().pixelSize() * 0.4;
}

} // namespace OcrCorpus
