/*
 * Draws one backdrop choice as a rounded face inside a ring. Layout asks heightForWidth() for a
 * height that suits the column, and paintEvent() then fits the face again into whatever cell it
 * was given. Pictures are looked up in the model's thumbnail table on each paint, so the button
 * stores none itself and needs a repaint once one arrives. The checked state is set from outside,
 * since a click doesn't change it.
 */
#include "RecordingEditor/SidePanel/SwatchButton.h"

#include "Beautify/BackgroundColor.h"
#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "RecordingEditor/TimelineColors.h"

#include <cmath>
#include <QPainter>
#include <QPainterPath>

// The swatch is copied, but the model is kept by reference and must outlive the button.
SwatchButton::SwatchButton(const RecordingEditorModel::Swatch &swatch, const RecordingEditorModel &model,
                           QWidget *parent)
    : QAbstractButton(parent), m_swatch(swatch), m_model(model)
{
    // Without this setChecked() would do nothing; clicks still emit clicked() although
    // nextCheckState() is empty.
    setCheckable(true);
    setToolTip(swatch.name);
    setAccessibleName(swatch.name);
    // Focus comes by Tab and not by a click, so the focus ring shows for keyboard users.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(10);
}

// The 5 is the ring's margin, 2.5 on either side, and is left out of the ratio: width 64 gives 59
// / 1.45 = 40.7, rounded to 41, plus 5 is 46.
int SwatchButton::heightForWidth(int width) const { return int(std::lround((width - 5) / aspect)) + 5; }

QSize SwatchButton::sizeHint() const { return {64, heightForWidth(64)}; }

bool SwatchButton::showsThumbnail() const
{
    // Uses the same lookup as paintEvent(), where an id with no entry yields a null image.
    const auto kind = m_swatch.background.kind();
    return (kind == RecordingBackground::image || kind == RecordingBackground::wallpaper)
           && !m_model.thumbnails().value(m_swatch.id()).isNull();
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The face keeps its ratio inside the cell, 2.5 in from the ring.
    const QRectF cell = QRectF(rect());
    QSizeF faceSize(cell.width() - 5, (cell.width() - 5) / aspect);
    // A cell too low for the full width lets the height decide, and the face is centred with space
    // at its sides.
    if (faceSize.height() > cell.height() - 5)
        faceSize = QSizeF((cell.height() - 5) * aspect, cell.height() - 5);
    const QRectF ring(cell.center() - QPointF(faceSize.width() / 2 + 2.5, faceSize.height() / 2 + 2.5),
                      faceSize + QSizeF(5, 5));
    const QRectF face = ring.adjusted(2.5, 2.5, -2.5, -2.5);
    QPainterPath clip;
    clip.addRoundedRect(face, 8, 8);
    p.save();
    p.setClipPath(clip);
    const RecordingBackground &background = m_swatch.background;
    switch (background.kind()) {
    case RecordingBackground::color: p.fillRect(face, BackgroundColor::preset(background.payload()).color); break;
    case RecordingBackground::none: {
        p.fillRect(face, TimelineColors::primary(this, 0.05));
        const QImage sign =
            Symbols::image(QStringLiteral("ban"), 15, TimelineColors::secondary(this), devicePixelRatioF());
        // The image is rendered at the screen's pixel density, so centring needs its logical size,
        // not its pixel count.
        const QSizeF size = sign.deviceIndependentSize();
        p.drawImage(face.center() - QPointF(size.width() / 2, size.height() / 2), sign);
        break;
    }
    case RecordingBackground::image:
    case RecordingBackground::wallpaper: {
        const QImage thumbnail = m_model.thumbnails().value(m_swatch.id());
        if (thumbnail.isNull()) {
            p.fillRect(face, TimelineColors::primary(this, 0.08));
            break;
        }
        // Fill the face, cropping the picture's overhang.
        const QSizeF scaled = QSizeF(thumbnail.size()).scaled(face.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(face.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), thumbnail);
        break;
    }
    }
    // Drops the clip, which would otherwise cut off the ring and its outline outside the face.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(TimelineColors::primary(this, 0.1), 1));
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (isChecked()) {
        p.setPen(QPen(ShotStyle::mint(), 2));
        // Moving in by half the pen's width keeps the 2-wide stroke inside the ring's bounds.
        p.drawRoundedRect(ring.adjusted(1, 1, -1, -1), 10, 10);
        const double badge = 15;
        // Ends 5 in from the ring's corner, so 2.5 inside the face.
        const QRectF mark(ring.right() - 5 - badge, ring.bottom() - 5 - badge, badge, badge);
        p.setPen(Qt::NoPen);
        p.setBrush(ShotStyle::mint());
        p.drawEllipse(mark);
        const QImage check = Symbols::image(QStringLiteral("check"), 10, Qt::white, devicePixelRatioF());
        const QSizeF size = check.deviceIndependentSize();
        p.drawImage(mark.center() - QPointF(size.width() / 2, size.height() / 2), check);
    } else if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawRoundedRect(ring.adjusted(1, 1, -1, -1), 10, 10);
    }
}
