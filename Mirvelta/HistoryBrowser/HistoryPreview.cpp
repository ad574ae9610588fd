/*
 * Shows the selected capture enlarged over a dimmed background. Changes to the preview flag, the
 * selection or its image all lead to sync(), which decides whether to show and either jumps or
 * fades there. The fade drives m_appearance from 0 to 1, and painting derives both opacity and
 * size from it. The widget hides itself only after a fade to 0 has finished.
 */
#include "HistoryBrowser/HistoryPreview.h"

#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryBrowserModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <utility>

HistoryPreview::HistoryPreview(HistoryBrowserModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_fade(new QVariantAnimation(this))
{
    hide();
    m_fade->setDuration(200);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_appearance = value.toDouble();
        update();
    });
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        // Finished also fires after a fade in, when the widget has to stay.
        if (m_appearance <= 0)
            hide();
    });
    connect(&m_model, &HistoryBrowserModel::previewingChanged, this, &HistoryPreview::sync);
    connect(&m_model, &HistoryBrowserModel::selectedImageChanged, this, &HistoryPreview::sync);
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, &HistoryPreview::sync);
}

QSizeF HistoryPreview::fittedSize(QSizeF picture, QSizeF screen)
{
    if (picture.isEmpty())
        return {};
    // The box is never larger than the picture, so small ones are not enlarged. On a 1920 x 1080
    // screen the box for a 3840 x 2160 picture is 1574.4 x 777.6, and the result is 1382.4 x
    // 777.6.
    const QSizeF box(std::min(0.82 * screen.width(), picture.width()),
                     std::min(0.72 * screen.height(), picture.height()));
    return picture.scaled(box, Qt::KeepAspectRatio);
}

bool HistoryPreview::reducesMotion() const { return !m_model.browser || m_model.browser->reducesMotion(); }

void HistoryPreview::sync()
{
    const std::optional<HistoryEntry> entry = m_model.selected();
    // Without an image nothing is shown yet; selectedImageChanged runs this again.
    const bool shows = m_model.previewing() && entry && !m_model.image(*entry).isNull();
    // The click flag is read and cleared together, so it affects one sync only.
    const bool instantly = std::exchange(m_clicked, false) || reducesMotion();
    const double target = shows ? 1 : 0;
    if (shows) {
        raise();
        show();
        update();
    }
    // After show() the widget can still be invisible, as when its parent is hidden, and then there
    // is nothing to animate. The fade is stopped first so that it cannot overwrite the final
    // value.
    if (instantly || !isVisible()) {
        m_fade->stop();
        m_appearance = target;
        setVisible(shows);
        update();
        return;
    }
    // Several signals can ask for the same target; restarting would stretch a fade already on its
    // way.
    if (m_appearance == target || (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue() == target))
        return;
    m_fade->stop();
    // Starting from the current value lets a fade reverse midway without a jump.
    m_fade->setStartValue(m_appearance);
    m_fade->setEndValue(target);
    m_fade->start();
}

void HistoryPreview::paintEvent(QPaintEvent *)
{
    const std::optional<HistoryEntry> entry = m_model.selected();
    if (!entry)
        return;
    const QImage picture = m_model.image(*entry);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_appearance);
    painter.fillRect(rect(), QColor(0, 0, 0, 115));
    const QPointF middle = QRectF(rect()).center();
    const double grown = 0.96 + 0.04 * m_appearance;
    // Scales around the centre, from 0.96 to full size. The dimming is filled before this so that
    // it still covers the whole widget.
    painter.translate(middle);
    painter.scale(grown, grown);
    painter.translate(-middle);
    // A thumbnail stands in at the capture's own size until the full image is there.
    const double scale = std::max(entry->scale, 0.1);
    const QSizeF points(double(entry->pixelWidth) / scale, double(entry->pixelHeight) / scale);
    QRectF target(QPointF(), fittedSize(points.isEmpty() ? picture.deviceIndependentSize() : points, size()));
    target.moveCenter(QRectF(rect()).center());
    // Three overlapping layers, grown by 18, 12 and 6 px, make the shadow darker towards the
    // picture.
    for (int i = 3; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRoundedRect(target.translated(0, 12).adjusted(-i * 6, -i * 6, i * 6, i * 6), 8 + i * 6, 8 + i * 6);
    }
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(target, picture);
}

void HistoryPreview::mousePressEvent(QMouseEvent *)
{
    // Set before the model changes, so that the resulting sync hides the preview at once instead
    // of fading.
    m_clicked = true;
    m_model.setPreviewing(false);
}
