#pragma once

// A full 1080p screen of text for the history's reader, and the /proc figures of its child; the
// tests and the benchmark read the same page.
#include <QFile>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

namespace HistoryTextPage {

// Lines of text filling a 1920 × 1080 screen, Chinese and English by turns, as a document or a chat
// fills it; the last reads `last`.
inline QImage screenOfText(int lines, const QString &last)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int step = 1080 / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const QString text = i == lines ? last
                             : i % 2
                                 ? QStringLiteral("Line %1: the quarterly report lists the figures for March and April").arg(i)
                                 : QStringLiteral("第 %1 行：季度报告列出了三月和四月的数字，请在周五之前核对").arg(i);
        painter.drawText(40, i * step, text);
    }
    return image;
}

// The fields of a /proc/…/stat file from the third on (after the command name), so field n of
// proc(5) is at n - 3; empty when it cannot be read.
inline QList<QByteArray> statFields(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

} // namespace HistoryTextPage
