/*
 * Lays out the editor as two columns, with preview, transport row and timeline on the left and the
 * inspector on the right, and keeps the transport in step with the model. Clicks and keys only
 * call the model or EditorControlActions. The icon, clock, badge and shortcut state are then set
 * from the model's change signals, so a change made elsewhere shows up the same way. The transport
 * widgets must exist before the first showPlaying() and showTimes(), which write to them
 * unchecked.
 */
#include "RecordingEditor/RecordingEditorView.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Localization/Localization.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/PlayerSurface.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingTimeline.h"
#include "RecordingEditor/SidePanel/PanelColumn.h"
#include "RecordingEditor/TimelineClock.h"
#include "RecordingEditor/TimelineColors.h"
#include "Settings/SettingsViews.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The transport's play and pause glyphs, drawn: the icon set has neither.
QIcon playGlyph(bool pause, const QColor &color)
{
    // The image has 28 x 28 pixels, but with the device pixel ratio of 2 the painter works in 14 x
    // 14 logical units. That matches the button's icon size, so the coordinates below need no
    // scaling.
    const qreal scale = 2;
    QImage image(QSize(14, 14) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (pause) {
        p.drawRoundedRect(QRectF(2.5, 1.5, 3.2, 11), 1, 1);
        p.drawRoundedRect(QRectF(8.3, 1.5, 3.2, 11), 1, 1);
    } else {
        QPainterPath triangle;
        triangle.moveTo(3, 1.5);
        triangle.lineTo(12.5, 7);
        triangle.lineTo(3, 12.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
    }
    // The painter has to let go of the image before it is converted to a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// Spells out the alpha as a fraction, for example rgba(r,g,b,0.12), because QColor::name() by
// default gives only the RGB part.
QString rgba(QColor c, double opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

} // namespace

// The timeline model wraps the same recording model and is a child of this view, so the timeline
// and the inspector share one instance that goes away with the view. The recording model is only
// referenced and has to outlive the view.
RecordingEditorView::RecordingEditorView(RecordingEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_timelineModel(new EditorTimelineModel(model, this))
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *left = new QWidget;
    auto *column = new QVBoxLayout(left);
    column->setSpacing(14);
    // The window has a title bar of its own above this, so the top needs no more than the bottom.
    column->setContentsMargins(18, 18, 16, 18);
    m_surface = new PlayerSurface(model.player(), left);
    m_surface->setAspect(model.previewAspect());
    // Stretch 1 gives the preview all spare height; the timeline keeps its fixed one.
    column->addWidget(m_surface, 1);
    // Sets m_play, m_clock, m_trimmed, m_addZoom and m_delete, so it has to come before the
    // connections and first updates at the end of the constructor.
    column->addWidget(transportRow());
    m_timeline = new RecordingTimeline(*m_timelineModel, left);
    column->addWidget(m_timeline);
    root->addWidget(left, 1);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(TimelineColors::primary(this), 0.12)));
    root->addWidget(divider);

    m_inspector = new InspectorColumn(model, *m_timelineModel, this);
    root->addWidget(m_inspector);

    connect(&model, &RecordingEditorModel::previewAspectChanged, this,
            [this] { m_surface->setAspect(m_model.previewAspect()); });
    connect(&model, &RecordingEditorModel::isPlayingChanged, this, &RecordingEditorView::showPlaying);
    connect(&model, &RecordingEditorModel::currentTimeChanged, this, &RecordingEditorView::showTimes);
    connect(&model, &RecordingEditorModel::trimChanged, this, &RecordingEditorView::showTimes);
    // A new segment can be selected before it is in the list.
    const auto showSelection = [this] { m_delete->setEnabled(m_model.selected().has_value()); };
    connect(&model, &RecordingEditorModel::selectedSegmentChanged, this, showSelection);
    connect(&model, &RecordingEditorModel::segmentsChanged, this, showSelection);
    // The signals only report later changes, so the starting state is filled in by hand.
    showPlaying();
    showTimes();
}

RecordingEditorView::~RecordingEditorView() = default;

// Returns the row without a parent; adding it to the column's layout in the constructor gives it
// one. The shortcuts belong to the view instead of the row.
QWidget *RecordingEditorView::transportRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_play = new QToolButton(row);
    m_play->setFocusPolicy(Qt::NoFocus);
    m_play->setIconSize(QSize(14, 14));
    // The sum is 46 x 26: a 22 x 18 box for the glyph plus 24 and 8 of padding.
    m_play->setFixedSize(QSize(22, 18) + QSize(24, 8));
    GlassStyle::glassButton(m_play);
    connect(m_play, &QToolButton::clicked, this, [this] { m_model.togglePlay(); });
    layout->addWidget(m_play);

    m_clock = new QLabel(row);
    m_clock->setFont(ShotStyle::font(12.5, QFont::Medium, true));
    SettingsViews::setTextColor(m_clock, TimelineColors::secondary(this));
    layout->addWidget(m_clock);

    m_trimmed = new QLabel(L("已修剪"), row);
    m_trimmed->setFont(ShotStyle::font(11, QFont::DemiBold));
    const QColor video = TimelineColors::video();
    m_trimmed->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                                            " padding: 2px 7px; }")
                                 .arg(video.name(), rgba(video, 0.13)));
    layout->addWidget(m_trimmed);
    // Takes up the free width, which pushes the zoom button to the right end of the row.
    layout->addStretch(1);

    m_addZoom = new QToolButton(row);
    m_addZoom->setFocusPolicy(Qt::NoFocus);
    m_addZoom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addZoom->setText(L("在播放头添加缩放"));
    m_addZoom->setIcon(Symbols::icon(QStringLiteral("zoom-in"), palette().color(QPalette::ButtonText)));
    m_addZoom->setFont(ShotStyle::font(12.5, QFont::Medium));
    m_addZoom->setToolTip(L("从播放头位置开始放大（Z）"));
    GlassStyle::glassButton(m_addZoom);
    // Shared by the button and the Z key so that both do exactly the same.
    const auto addZoom = [this] { EditorControlActions::addZoomAtPlayhead(*m_timelineModel); };
    connect(m_addZoom, &QToolButton::clicked, this, addZoom);
    layout->addWidget(m_addZoom);

    // The keys work wherever the focus is in the window; the buttons take no focus of their own.
    connect(new QShortcut(Qt::Key_Space, this), &QShortcut::activated, this, [this] { m_model.togglePlay(); });
    connect(new QShortcut(Qt::Key_Z, this), &QShortcut::activated, this, addZoom);
    // Only a key: there is no button for it.
    m_delete = new QShortcut(Qt::Key_Delete, this);
    m_delete->setWhatsThis(L("删除所选缩放"));
    // A disabled shortcut does not fire, so Delete does nothing while no segment is selected. The
    // constructor's showSelection keeps this up to date afterwards.
    m_delete->setEnabled(m_model.selected().has_value());
    connect(m_delete, &QShortcut::activated, this, [this] { EditorControlActions::deleteSelected(*m_timelineModel); });
    return row;
}

// Icon, tooltip and accessible name give what a click would do next, not the current state: while
// playing they say pause.
void RecordingEditorView::showPlaying()
{
    const bool playing = m_model.isPlaying();
    m_play->setIcon(playGlyph(playing, palette().color(QPalette::ButtonText)));
    m_play->setToolTip(playing ? L("暂停（空格）") : L("播放（空格）"));
    m_play->setAccessibleName(playing ? L("暂停（空格）") : L("播放（空格）"));
}

// Both times count from the trimmed start, so this runs on trim changes as well as on playback.
// With a trim from 5 to 20 seconds and the playhead at 8, the clock gets 3 and 15.
void RecordingEditorView::showTimes()
{
    const double start = m_model.trimStart();
    m_clock->setText(TimelineClock::clock(m_model.currentTime() - start) + QStringLiteral(" / ")
                     + TimelineClock::clock(m_model.trimEnd() - start));
    m_trimmed->setVisible(m_model.isTrimmed());
}
