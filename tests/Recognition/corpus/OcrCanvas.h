#pragma once

#include "OcrCorpus.h"

#include <cmath>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

// Drawing of window-like pages for the corpus, with the truth kept in drawing order.
namespace OcrCorpus {

// A text as drawn: its characters and where the ink of each lies (a null box for blanks).
struct Drawn {
    QString text;
    QList<QRectF> ink; // one per UTF-16 unit
    double advance = 0;

    // The text less the characters whose ink lies mostly off `page`.
    QString within(const QRectF &page) const
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QRectF &r = ink.value(i);
            const QRectF on = r & page;
            if (r.isNull() || on.width() * on.height() * 2 >= r.width() * r.height())
                out += text[i];
        }
        return out.size() == text.size() ? text : out.simplified();
    }
};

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
    Canvas(QSize size, bool isDark, const QString &family, int pixelSize)
        : Canvas(size, isDark ? dark : light, QFont(family), pixelSize, 1)
    {
    }

    // `size` in logical pixels; the image holds `scale` device pixels for each.
    Canvas(QSize size, const Theme &look, const QFont &base, int pixelSize, int scale)
        : theme(look)
        , image(size * scale, QImage::Format_RGB32)
        , m_base(base)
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

    // Draws `s` with its top-left at (x, y), keeping where the ink of each character lies.
    Drawn draw(double x, double y, const QString &s, const QColor &colour, const QFont &f)
    {
        painter.setFont(f);
        painter.setPen(colour);
        QFontMetricsF m(f);
        const QPointF origin(x, y + m.ascent());
        painter.drawText(origin, s);
        Drawn d;
        d.text = s;
        d.advance = m.horizontalAdvance(s);
        d.ink.resize(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            const QString ch = s.mid(i, n);
            if (!ch.trimmed().isEmpty()) {
                const QRectF ink = m.tightBoundingRect(ch).translated(origin + QPointF(m.horizontalAdvance(s.left(i)), 0));
                for (qsizetype k = i; k < i + n; ++k)
                    d.ink[k] = ink;
            }
            i += n - 1;
        }
        return d;
    }

    // Text in the truth whose top-left is at (x, y); returns its width.
    double text(double x, double y, const QString &s, const QColor &colour, const QFont &f)
    {
        Drawn d = draw(x, y, s, colour, f);
        truth << d;
        return d.advance;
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

    // Draws `s` wrapped to `width`, in the truth as one text; returns the y below it.
    double paragraph(double x, double y, double width, const QString &s, const QColor &colour, const QFont &f,
                     double leading = 1.5)
    {
        const double step = std::round(f.pixelSize() * leading);
        Drawn whole;
        whole.text = s;
        whole.ink.resize(s.size());
        qsizetype at = 0;
        for (const QString &l : wrapped(s, width, f)) {
            const Drawn line = draw(x, y, l, colour, f);
            at = s.indexOf(l, at);
            for (qsizetype i = 0; i < l.size(); ++i)
                whole.ink[at + i] = line.ink[i];
            at += l.size();
            y += step;
        }
        truth << whole;
        return y;
    }

    // The page cut to `height` (all of it when none is given); the truth keeps only the characters
    // that the page still shows.
    Page finish(const QString &name, Script script, double height = -1)
    {
        painter.end();
        const double scale = image.devicePixelRatio();
        image.setDevicePixelRatio(1);
        if (height >= 0)
            image = image.copy(0, 0, image.width(), std::min(image.height(), int(std::ceil(height * scale))));
        const QRectF shown(0, 0, image.width() / scale, image.height() / scale);
        Page page;
        page.name = name;
        page.image = image;
        QStringList texts;
        for (const Drawn &d : truth) {
            const QString t = d.within(shown);
            if (!t.isEmpty())
                texts << t;
        }
        page.truth = texts.join('\n');
        page.script = script;
        page.pixelSize = m_pixelSize;
        page.scale = int(scale);
        page.dark = theme.window.lightness() < 128;
        page.screen = true;
        return page;
    }

    Theme theme;
    QImage image;
    QPainter painter;
    QList<Drawn> truth;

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
