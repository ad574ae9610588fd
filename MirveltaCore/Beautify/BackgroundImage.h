#pragma once

#include <optional>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A backdrop picture: a built-in photo, a gradient drawn from a base colour and soft blobs, or
// one of the user's pictures in the data folder's Backgrounds folder (by file name).
struct BackgroundImage {
    struct Blob {
        double x, y; // fractions of the rectangle from its minimum corner (y up, as the table)
        double radius; // fraction of the rectangle's longer side
        QColor color;
    };

    QString id;
    QString name; // localised
    std::optional<QColor> base; // drawn gradients only
    QList<Blob> blobs;
    std::optional<QString> resource; // built-in photos only

    bool isBuiltIn() const { return base || resource; }
    // The picture's file: a photo's resource path, a user picture's path in the folder (whether it
    // exists or not); none for a drawn gradient.
    std::optional<QString> filePath() const;

    // Aspect-fill into `rect` of the painter, clipped to it. A picture that cannot be read draws
    // the first gradient instead.
    void draw(QPainter &painter, const QRectF &rect) const;
    // An sRGB bitmap of twice `size` (points); null when a side comes to less than a pixel.
    QImage thumbnail(QSizeF size) const;

    bool operator==(const BackgroundImage &other) const { return id == other.id; }

    static const QList<BackgroundImage> &photos();
    static const QList<BackgroundImage> &gradients();
    static const QList<BackgroundImage> &builtIns(); // photos, then gradients; the first is the fallback
    static QString folder(); // <data folder>/Backgrounds
    static BackgroundImage user(const QString &file);
    // The user's pictures, oldest first: regular files with safe names only.
    static QList<BackgroundImage> userImages();
    // Always a picture: the built-in with that id, a user picture that exists, else the first.
    static BackgroundImage find(const QString &id);
    static bool isSafeFileName(const QString &name);

    // Decodes a picture file no larger than needed to cover `size` pixels after aspect-fill and
    // never larger than the picture itself, upright by its orientation tag; null when unreadable or
    // when its header claims more pixels than the image loader takes.
    static QImage decode(const QString &path, QSizeF size);
};
