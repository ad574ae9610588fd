#pragma once

#include <QAbstractButton>
#include <QBrush>

// A round colour button: the fill `size` across inside a 3-point margin, whose outer 2 points
// carry the selection ring, so a swatch measures `size` + 6 selected or not.
class Swatch : public QAbstractButton {
    Q_OBJECT
public:
    // A gradient fill spans the circle (object bounding mode).
    Swatch(const QBrush &fill, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush m_fill;
};
