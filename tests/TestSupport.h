/*
 * Gives GoogleTest PrintTo overloads for Qt strings, rectangles and sizes, so a failed comparison
 * shows readable values instead of a generic dump. Strings are quoted, which makes empty ones and
 * outer spaces visible; rectangles print as x, y, width, height.
 */
#pragma once
// Included into every test: readable GoogleTest output for Qt values.
#include <ostream>
#include <QDebug>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "QRectF(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSizeF &s, std::ostream *os) { *os << "QSizeF(" << s.width() << ", " << s.height() << ")"; }
inline void PrintTo(const QSize &s, std::ostream *os) { *os << "QSize(" << s.width() << ", " << s.height() << ")"; }
