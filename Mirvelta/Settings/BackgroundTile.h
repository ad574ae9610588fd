#pragma once

#include "Beautify/BackgroundImage.h"

#include <functional>
#include <QAbstractButton>

class QMenu;

// A backdrop picture as an 11 : 7 tile in the beautify page's grid: its thumbnail from the preview
// store (a placeholder until it arrives) cropped to fill, a ring while selected, and for a built-in
// picture its name in the bottom-left corner.
class BackgroundTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double radius = 9;

    explicit BackgroundTile(const BackgroundImage &image, QWidget *parent = nullptr);

    const BackgroundImage &image() const { return m_image; }
    // Fills the context menu; none when unset.
    std::function<void(QMenu &)> menu;
    // The part of a thumbnail that fills `tile` when scaled to cover it, centred.
    static QRectF coverSource(QSizeF thumbnail, QSizeF tile);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A built-in picture's name in the bottom-left corner, white over a soft shadow.
    void paintName(QPainter &painter) const;

    BackgroundImage m_image;
};
