#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

class HistoryBrowserModel;

// The selected capture enlarged over the browser while the user previews; any click ends it.
class HistoryPreview : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPreview(HistoryBrowserModel &model, QWidget *parent = nullptr);

    // A picture of `picture` points on a screen of `screen` points: fitted into 82 % of the width
    // and 72 % of the height, never enlarged.
    static QSizeF fittedSize(QSizeF picture, QSizeF screen);
    void sync();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    HistoryBrowserModel &m_model;
};
