#pragma once

#include <QImage>
#include <QWidget>

class PreviewPlayer;

// The editor's live preview: the newest frame the player showed, filling a rounded, shadowed
// rectangle of the preview's aspect ratio centred in the widget. The player belongs to the model.
class PlayerSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;

    explicit PlayerSurface(PreviewPlayer &player, QWidget *parent = nullptr);

    // Width over height of the rectangle the frames fill.
    void setAspect(double aspect);
    double aspect() const { return m_aspect; }
    // Where the frames go: the largest rectangle of the aspect ratio that leaves room for the shadow.
    QRectF frameRect() const;
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_aspect = 16.0 / 9;
    QImage m_frame;
    QImage m_shadow;
    QSize m_shadowFor;
};
