#pragma once

#include <QWidget>

// The mint frame around the region of a scrolling capture: a window 2 points larger than the region
// on every side, shaped to a ring so that it never covers the region nor takes the pointer there.
class ScrollBorder : public QWidget {
    Q_OBJECT
public:
    explicit ScrollBorder(const QRect &region);

protected:
    void paintEvent(QPaintEvent *event) override;
};
