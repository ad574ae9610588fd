#pragma once

#include "RecordingEditor/TimelineModel.h"

#include <optional>
#include <QFuture>
#include <QImage>
#include <QWidget>

// The still frame of a zoom segment on which the user clicks or drags to choose what the zoom
// aims at. The part the zoom leaves out is dimmed and the part it shows outlined. The picker keeps
// no focus of its own: it shows the focus the card hands in after the model stored it.
class FocusPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumHeight = 200;
    static constexpr int frameWidth = 640;

    FocusPicker(TimelineModel &model, ZoomSegment segment, QPointF focus, QWidget *parent = nullptr);
    ~FocusPicker() override;

    // New values from the card; the frame is kept unless its key changes.
    void setSegment(const ZoomSegment &segment, QPointF focus);
    const ZoomSegment &segment() const { return m_segment; }
    QPointF focus() const { return m_focus; }

    // The still frame shown; null until one arrives.
    const QImage &frameImage() const { return m_frame.image; }
    // The picture, fitted at the clip's ratio into the picker and centred.
    QRectF pictureArea() const;
    static QString accessibilityValue(QPointF focus);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct FrameLoader {
        QImage image;
        std::optional<std::pair<int, long long>> key; // of the last load started while shown
        QFuture<QImage> task;
        quint64 generation = 0;
    };

    double aspect() const;
    std::pair<int, long long> frameKey() const;
    void load();
    void cancelLoad();
    void choose(QPointF widgetPoint);

    TimelineModel &m_model;
    ZoomSegment m_segment;
    QPointF m_focus;
    FrameLoader m_frame;
};
