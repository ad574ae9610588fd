#include "HistoryBrowser/HistoryPreview.h"

#include "HistoryBrowser/HistoryBrowserModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HistoryPreview::HistoryPreview(HistoryBrowserModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    hide();
    connect(&m_model, &HistoryBrowserModel::previewingChanged, this, &HistoryPreview::sync);
    connect(&m_model, &HistoryBrowserModel::selectedImageChanged, this, &HistoryPreview::sync);
    connect(&m_model, &HistoryBrowserModel::selectionChanged, this, &HistoryPreview::sync);
}

QSizeF HistoryPreview::fittedSize(QSizeF picture, QSizeF screen)
{
    if (picture.isEmpty())
        return {};
    const QSizeF box(std::min(0.82 * screen.width(), picture.width()),
                     std::min(0.72 * screen.height(), picture.height()));
    return picture.scaled(box, Qt::KeepAspectRatio);
}

void HistoryPreview::sync()
{
    const std::optional<HistoryEntry> entry = m_model.selected();
    const bool shows = m_model.previewing() && entry && !m_model.image(*entry).isNull();
    if (shows) {
        raise();
        update();
    }
    setVisible(shows);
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
    painter.fillRect(rect(), QColor(0, 0, 0, 115));
    // A thumbnail stands in at the capture's own size until the full image is there.
    const double scale = std::max(entry->scale, 0.1);
    const QSizeF points(double(entry->pixelWidth) / scale, double(entry->pixelHeight) / scale);
    QRectF target(QPointF(), fittedSize(points.isEmpty() ? picture.deviceIndependentSize() : points, size()));
    target.moveCenter(QRectF(rect()).center());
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

void HistoryPreview::mousePressEvent(QMouseEvent *) { m_model.setPreviewing(false); }
