#pragma once

#include "Beautify/ShotPlacement.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// A device frame picture the user imported: a bezel whose screen is transparent, kept as a file in
// the data folder's Frames folder. The screen is found by a flood fill from the picture's centre.
// All coordinates are the picture's pixels, top-left origin.
struct FrameImage {
    QString id; // the file name, extension included

    QString name() const; // the id without its extension, as the user sees it
    QString path() const;
    bool operator==(const FrameImage &other) const { return id == other.id; }

    struct Area {
        QRect hole;
        QImage mask; // Format_Alpha8 over maskRect, 255 inside the screen grown by 3; null when not asked
        QRect maskRect;
    };
    struct Prepared {
        QImage image;
        QRect hole;
        QImage mask;
        QRect maskRect;
    };

    static QString folder(); // <data folder>/Frames
    // Names in the folder that are regular files, do not begin with "." and pass the file-name
    // check, in natural order (Frame 9 before Frame 10).
    static QList<FrameImage> all();
    static std::optional<FrameImage> find(const QString &id);

    // The picture upright, at most 8192 pixels on its longer side and 40 megapixels; null when it
    // cannot be decoded or its header claims more pixels than the image loader takes.
    static QImage load(const QString &path);
    static QImage load(const QByteArray &bytes, const QString &what);
    // The transparent screen: closed, around the centre (or at two fifths of the height), at
    // least 30 % × 20 % of the picture.
    static std::optional<QRect> screenRect(const QImage &image);
    static std::optional<Area> screenArea(const QImage &image, bool buildMask);
    // Through a small cache keyed on the file's identity (path, size, modification time, inode).
    static std::optional<Prepared> prepared(const QString &path);
    static void clearCache();

    // The capture in this frame; null when the file is no usable frame.
    QImage render(const QImage &capture, std::optional<double> maxOutputWidth,
                  const std::function<void(const ShotPlacement &)> &landing = {}) const;
    static QImage render(const QImage &capture, const Prepared &frame, std::optional<double> maxOutputWidth,
                         const std::function<void(const ShotPlacement &)> &landing = {});
};
