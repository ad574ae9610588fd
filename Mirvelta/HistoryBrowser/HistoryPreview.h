#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

class HistoryBrowserModel;
class QVariantAnimation;

// The selected capture enlarged over the browser while the user previews; any click ends it. It
// fades in growing from 96 % about its centre, and fades out the same way when a key ends it.
class HistoryPreview : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPreview(HistoryBrowserModel &model, QWidget *parent = nullptr);

    // A picture of `picture` points on a screen of `screen` points: fitted into 82 % of the width
    // and 72 % of the height, never enlarged.
    static QSizeF fittedSize(QSizeF picture, QSizeF screen);
    void sync();
    // 0 hidden, 1 fully shown; in between while it fades.
    double appearance() const { return m_appearance; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool reducesMotion() const;

    HistoryBrowserModel &m_model;
    QVariantAnimation *m_fade;
    double m_appearance = 0;
    bool m_clicked = false; // a click ends the preview at once
};
