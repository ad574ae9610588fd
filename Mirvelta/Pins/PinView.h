#pragma once

#include "Pins/PinPicture.h"

#include <optional>
#include <QImage>
#include <QPoint>
#include <QWidget>

class PinWindow;
class QMenu;

// A pin's panel and what it shows: the image with rounded corners and a thin double rim; the
// pointer and keys become pin operations. Frameless, above other windows, out of the taskbar; it
// takes the focus when clicked so that its keys reach it.
class PinView : public QWidget {
    Q_OBJECT

public:
    PinView(PinWindow &owner, const QImage &image);

    // A fresh context menu, as the right button shows it.
    QMenu *createMenu();
    void setPicture(const QImage &image);
    // While the pin is edited its canvas covers the view and the view leaves the cursor alone.
    void setEditing(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateCursor(QPointF p);
    void updateMask();

    PinWindow &m_owner;
    PinPicture m_picture;
    bool m_translucent;
    std::optional<QPoint> m_resizing; // the corner being dragged
    std::optional<QPointF> m_moveOffset; // pointer minus the pin's corner while it is dragged
    std::optional<QPointF> m_pressedAt; // a press that may turn into a move
    bool m_showsResizeCursor = false;
    bool m_editing = false;
};
