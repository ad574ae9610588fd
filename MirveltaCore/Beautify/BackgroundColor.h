#pragma once

#include <QColor>
#include <QList>
#include <QString>

// A flat backdrop colour, one of eight presets.
struct BackgroundColor {
    QString id;
    QString name; // localised
    QColor color; // opaque sRGB

    bool operator==(const BackgroundColor &) const = default;

    static const QList<BackgroundColor> &presets();
    // The preset with that id, else the first ("white").
    static const BackgroundColor &preset(const QString &id);
};
