/*
 * Shows a floating row of controls and takes it through ready, starting, recording and stopping;
 * for each stage setRow() lays out the buttons, sizes the window and places it near the region.
 * Drags on the border and edits in the area panel meet in moveArea(), which updates m_region and
 * everything drawn from it before telling onRegionChange. The buttons only call the callbacks
 * given at construction; the owner answers by calling showStarting(), showRecording() and
 * showStopping() in that order. Buttons disabled for a start are not enabled again, so one bar
 * serves one recording.
 */
#include "Recording/RecordingBar.h"

#include "Common/ShotStyle.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"
#include "Recording/BarButton.h"
#include "Recording/RecordingArea.h"
#include "Recording/RecordingAreaPanel.h"
#include "Recording/RecordingBorder.h"
#include "Recording/RecordingOptions.h"
#include "Scrolling/ScrollMask.h"
#include "Selection/OverlayWindow.h"

#include <cmath>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

QString withShortcut(const QString &tip, const QString &shortcut)
{
    return shortcut.isEmpty() ? tip : L("%@（%@）", tip, shortcut);
}

// Nine points square, so 18 × 18 pixels at scale 2. The pixel ratio is set before painting, which
// keeps the drawing coordinates in points, and the half-point inset leaves room for the smoothed
// edge of the circle.
QPixmap dotPixmap(double scale)
{
    QPixmap dot(QSize(9, 9) * scale);
    dot.setDevicePixelRatio(scale);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(RecordingBar::red());
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    return dot;
}

} // namespace

QColor RecordingBar::red() { return QColor::fromRgbF(0.96f, 0.26f, 0.24f); }

RecordingBar::RecordingBar(const QRectF &region, QScreen *screen, bool adjustable, CanvasRatio ratio,
                           const QString &shortcutDisplay, std::function<void()> onStart,
                           std::function<void()> onReselect, std::function<void()> onStop,
                           std::function<void()> onCancel, QObject *parent)
    : QObject(parent)
    , m_region(region)
    , m_screen(screen)
    , m_adjustable(adjustable)
    , m_ratio(ratio)
    , m_shortcut(shortcutDisplay)
    , m_onStart(std::move(onStart))
    , m_onReselect(std::move(onReselect))
    , m_onStop(std::move(onStop))
    , m_onCancel(std::move(onCancel))
    , m_clock([] { return std::chrono::steady_clock::now(); })
{
    m_screenFrame = screen ? QRectF(screen->geometry()) : region;
    m_scale = screen ? screen->devicePixelRatio() : 1;
    // The bar and its area panel are placed inside this frame: the screen less the desktop's
    // reserved parts, and 8 points in from each side.
    m_usable = (screen ? QRectF(screen->availableGeometry()) : region).adjusted(8, 8, -8, -8);

    m_panel = new QWidget;
    makeFloating(m_panel);
    GlassSurface::prepareHost(m_panel);
    m_panel->setWindowTitle(L("录屏"));
    auto *layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_surface = new GlassSurface(23, false, true, std::nullopt);
    layout->addWidget(m_surface);
    auto *rowHolder = new QWidget;
    m_row = new QHBoxLayout(rowHolder);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    m_surface->embed(rowHolder, QMargins(7, 0, 7, 0));

    // A bar that is not adjustable gets no border, which is why the other methods test m_border
    // first.
    if (adjustable) {
        m_border = new RecordingBorder(region);
        m_border->onDragBegan = [this](ResizeEdges edges, QPointF at) { dragBegan(edges, at); };
        m_border->onDragged = [this](QPointF at) { dragged(at); };
        m_border->onDragEnded = [this] { dragEnded(); };
    }

    // Buttons start hidden; setRow() shows the ones that belong to the current row. They are
    // children of rowHolder and so live as long as the panel.
    const auto make = [&](std::optional<QString> symbol, std::optional<QString> text, bool chevron,
                          const QString &label, std::function<void()> action) {
        auto *b = new BarButton(std::move(symbol), std::move(text), chevron, label, rowHolder);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->hide();
        connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };
    // This and the reselect, start and stop buttons call their callbacks without a test; an empty
    // std::function would throw, so the constructor needs all four.
    m_close = make(QStringLiteral("x"), std::nullopt, false, L("取消录屏"), [this] { m_onCancel(); });
    m_close->setToolTip(L("取消录屏（esc）"));
    m_sizeButton = make(std::nullopt, QString(), true, L("录制区域"), [this] { toggleAreaPanel(); });
    m_sizeButton->setToolTip(L("调整尺寸、位置和比例"));
    m_systemAudio = make(QStringLiteral("volume-2"), L("系统声音"), false, L("系统声音"), [this] {
        // The choice lives in RecordingOptions, not in the bar: the click flips it there and
        // refreshSound() reads it back.
        RecordingOptions::setSystemAudio(!RecordingOptions::systemAudio());
        refreshSound();
    });
    m_microphone = make(QStringLiteral("mic"), L("麦克风"), false, L("麦克风"), [this] {
        RecordingOptions::setMicrophone(!RecordingOptions::microphone());
        refreshSound();
    });
    m_reselect = make(QStringLiteral("square-dashed"), L("重新框选"), false, L("重新框选"), [this] { m_onReselect(); });
    m_reselect->setToolTip(L("重新框选"));
    m_start = make(QStringLiteral("circle-fill"), L("录制"), false, L("开始录制"), [this] { m_onStart(); });
    m_start->setFill(red());
    m_start->setToolTip(withShortcut(L("开始录制"), m_shortcut));
    m_stop = make(QStringLiteral("stop-fill"), L("停止"), false, L("停止录制"), [this] { m_onStop(); });
    m_stop->setFill(red());
    m_stop->setToolTip(withShortcut(L("停止录制"), m_shortcut));
    for (BarButton *b : {m_systemAudio, m_microphone, m_reselect})
        b->setFontSize(13);

    m_sizeLabel = new QLabel(rowHolder);
    m_sizeLabel->setFont(ShotStyle::font(13.5, QFont::DemiBold, true));
    m_sizeLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,88%);"));
    m_sizeLabel->hide();

    m_timeBox = new QWidget(rowHolder);
    auto *timeRow = new QHBoxLayout(m_timeBox);
    timeRow->setContentsMargins(8, 0, 6, 0);
    timeRow->setSpacing(7);
    m_dot = new QLabel;
    m_dot->setPixmap(dotPixmap(m_scale));
    // tick() and showStopping() cast the dot's effect without a check, so it has to be set here.
    m_dot->setGraphicsEffect(new QGraphicsOpacityEffect(m_dot));
    m_time = new QLabel(QStringLiteral("00:00"));
    m_time->setFont(ShotStyle::font(15, QFont::DemiBold, true));
    m_time->setStyleSheet(QStringLiteral("color: white;"));
    timeRow->addWidget(m_dot);
    timeRow->addWidget(m_time);
    m_timeBox->hide();

    // Two ticks a second let the dot dim and brighten once each second and keep the shown time at
    // most about half a second behind.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &RecordingBar::tick);

    // Texts first: showReady() measures the row, and its width depends on them.
    refreshSound();
    refreshSize();
    showReady();
}

RecordingAreaPanel *RecordingBar::areaPanel() const { return m_areaPanel; }

// These windows are created without the bar as their parent, so it deletes them itself. The area
// panel may already be gone, in which case its pointer is null and the delete does nothing.
RecordingBar::~RecordingBar()
{
    delete m_areaPanel.data();
    delete m_border;
    delete m_panel;
}

// Asks RecordingArea for the size instead of multiplying by the scale here, so that its rules for
// recorded sizes show in the text.
QString RecordingBar::sizeText(QSizeF points, double scale)
{
    const QSize s = RecordingArea::recordedSize(points, scale);
    return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
}

// Minutes run on past an hour: 3725 seconds give 62:05. A negative time counts as zero.
QString RecordingBar::clockText(std::chrono::seconds elapsed)
{
    const long long n = std::max<long long>(0, elapsed.count());
    return QStringLiteral("%1:%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
}

// Tries below the area, above it, to its right and to its left, and takes the first place that
// fits. The bar is centred on the area and then pushed inside the usable frame; if it is wider
// than the frame, the right edge wins.
QRectF RecordingBar::placement(const QRectF &area, const QRectF &usable, double width)
{
    double x = area.center().x() - width / 2;
    x = std::max(x, usable.left());
    x = std::min(x, usable.right() - width);
    double y = area.bottom() + 12;
    if (y + height <= usable.bottom())
        return {x, y, width, double(height)};
    y = area.top() - 12 - height;
    if (y >= usable.top())
        return {x, y, width, double(height)};
    // A full-height area: beside it near its bottom, where the bar stays out of the recording.
    y = std::min(usable.bottom() - height, area.bottom() - 16 - height);
    if (area.right() + 12 + width <= usable.right())
        return {area.right() + 12, y, width, double(height)};
    if (area.left() - 12 - width >= usable.left())
        return {area.left() - 12 - width, y, width, double(height)};
    // Nothing outside fits, so the bar lies over the area. On a 1920 × 1080 screen recorded whole
    // with nothing reserved, its lower edge comes to 1064, 16 points above the area's bottom.
    return {x, y, width, double(height)};
}

// Sets the button and the label alike; showReady() puts one of them in the row.
void RecordingBar::refreshSize()
{
    const QString text = sizeText(m_region.size(), m_scale);
    m_sizeButton->setContent(std::nullopt, text, true);
    m_sizeButton->setAccessibleDescription(L("%@ 像素", text));
    m_sizeLabel->setText(text);
}

void RecordingBar::refreshSound()
{
    const bool system = RecordingOptions::systemAudio(), mic = RecordingOptions::microphone();
    m_systemAudio->setContent(system ? QStringLiteral("volume-2") : QStringLiteral("volume-x"), L("系统声音"));
    m_systemAudio->setToolTip(system ? L("录制系统声音：开") : L("录制系统声音：关"));
    m_systemAudio->setAccessibleDescription(system ? L("开") : L("关"));
    m_systemAudio->setOn(system);
    m_microphone->setContent(mic ? QStringLiteral("mic") : QStringLiteral("mic-off"), L("麦克风"));
    m_microphone->setToolTip(mic ? L("录制麦克风：开") : L("录制麦克风：关"));
    m_microphone->setAccessibleDescription(mic ? L("开") : L("关"));
    m_microphone->setOn(mic);
}

void RecordingBar::showReady()
{
    // An adjustable region gets the button that opens the area panel, a fixed one only the text.
    QWidget *size = m_adjustable ? static_cast<QWidget *>(m_sizeButton) : m_sizeLabel;
    setRow({m_close, barDivider(), size, barDivider(), m_systemAudio, m_microphone, m_reselect, m_start});
    if (m_border)
        m_border->setMovable(true);
}

void RecordingBar::setRow(const QList<QWidget *> &views)
{
    // takeAt() gives up the layout item but not its widget, so the item is deleted here while the
    // buttons stay hidden under their parent, ready for a later row.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Dividers are made for each row.
            if (w->property("divider").toBool())
                w->deleteLater();
        }
        delete item;
    }
    for (QWidget *v : views) {
        if (v == m_sizeLabel)
            m_row->addSpacing(8);
        m_row->addWidget(v);
        if (v == m_sizeLabel)
            m_row->addSpacing(8);
        v->show();
    }
    m_panel->adjustSize();
    // The 14 are the two side margins of 7 around the embedded row. A row 300 wide gives 314,
    // while one of 120 is held at the minimum of 160.
    const double width = std::max(std::ceil(m_row->sizeHint().width() + 14.0), 160.0);
    const QRectF frame = placement(m_region, m_usable, width);
    m_panel->setGeometry(frame.toAlignedRect());
    m_panel->update();
    // Without a compositing manager the screen is read with every window on it, ours too; with one
    // the recorder leaves our windows out.
    const bool recorded = frame.intersects(m_region) && !OverlayWindow::compositing();
    m_start->setToolTip(withShortcut(L("开始录制"), m_shortcut)
                        + (recorded ? QStringLiteral("\n") + L("录制栏在录制区域内，会出现在录像中") : QString()));
    m_start->setAccessibleDescription(recorded ? L("录制栏在录制区域内，会出现在录像中") : QString());
    // The area panel hangs from the bar, so it follows each new place and width.
    if (m_areaPanel)
        m_areaPanel->place(frame, m_usable);
}

// For handing straight back to setRow() when only texts or the region changed. Spacers have no
// widget and are left out; setRow() adds them again around the size label.
QList<QWidget *> RecordingBar::currentRow() const
{
    QList<QWidget *> row;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *w = m_row->itemAt(i)->widget();
        // The row's dividers go with it; new ones take their places.
        if (w)
            row.append(w->property("divider").toBool() ? barDivider() : w);
    }
    return row;
}

void RecordingBar::refreshBorder()
{
    if (!m_border)
        return;
    // Only sizes are compared, with less than one point of difference allowed for fractions left
    // by scaling.
    const bool whole = std::abs(m_region.width() - m_screenFrame.width()) < 1
                       && std::abs(m_region.height() - m_screenFrame.height()) < 1;
    // During a drag the border stays even at full size, because it is the window being dragged;
    // dragEnded() calls this again to hide it.
    if (whole && !m_dragStart) {
        m_border->releaseCursor();
        m_border->hide();
        return;
    }
    m_border->setRegion(m_region);
    m_border->show();
    m_border->raise();
    // Raised after the border, so that the bar and then the area panel lie above it and can be
    // clicked.
    m_panel->raise();
    if (m_areaPanel)
        m_areaPanel->bringForward();
}

void RecordingBar::show()
{
    refreshBorder();
    m_panel->show();
    m_panel->raise();
}

void RecordingBar::hide()
{
    m_timer.stop();
    closeAreaPanel(false);
    m_panel->hide();
    if (m_border) {
        m_border->releaseCursor();
        m_border->hide();
    }
}

void RecordingBar::showStarting()
{
    if (m_border) {
        m_border->setMovable(false);
        // Ends a drag still under way, so later moves are ignored by dragged(). It comes before
        // refreshBorder(), which keeps a full-screen border visible while a drag is set.
        m_dragStart.reset();
        refreshBorder();
    }
    closeAreaPanel(false);
    // The close button is not among these, so a start can still be cancelled.
    for (BarButton *b : {m_sizeButton, m_systemAudio, m_microphone, m_reselect, m_start})
        b->setEnabled(false);
    m_start->setContent(std::nullopt, L("准备中…"));
    // The start button's new text changes its width, so the same row is measured and placed again.
    setRow(currentRow());
}

void RecordingBar::showRecording()
{
    m_close->setEnabled(true);
    m_close->setToolTip(L("放弃这次录制"));
    m_close->setAccessibleName(L("放弃录制"));
    setRow({m_close, barDivider(), m_timeBox, m_stop});
    // tick() does nothing until this is set. Calling it once by hand shows 00:00 now instead of
    // after the first interval.
    m_started = m_clock();
    tick();
    m_timer.start();
}

void RecordingBar::showStopping()
{
    // Stopped first, since another tick would write the time over the finishing text.
    m_timer.stop();
    m_close->setEnabled(false);
    m_stop->setEnabled(false);
    m_dotOpacity = 0.35;
    static_cast<QGraphicsOpacityEffect *>(m_dot->graphicsEffect())->setOpacity(m_dotOpacity);
    m_time->setText(L("正在完成…"));
    setRow({m_close, barDivider(), m_timeBox, m_stop});
}

void RecordingBar::tick()
{
    if (!m_started)
        return;
    // Measured from the start instead of counting ticks, so late timer events add no error. The
    // cast cuts off fractions: 59.9 seconds show as 00:59.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock() - *m_started);
    m_time->setText(clockText(elapsed));
    m_dotOpacity = m_blink ? 0.35 : 1.0;
    static_cast<QGraphicsOpacityEffect *>(m_dot->graphicsEffect())->setOpacity(m_dotOpacity);
    m_blink = !m_blink;
}

void RecordingBar::moveArea(const QRectF &region)
{
    // An unchanged region ends here, so small mouse moves that give the same area cause no layout
    // and no report.
    if (region == m_region)
        return;
    m_region = region;
    refreshSize();
    refreshBorder();
    // The new region can move the bar to another side, and its size text can change the width.
    setRow(currentRow());
    if (onRegionChange)
        onRegionChange(region);
}

void RecordingBar::toggleAreaPanel()
{
    if (m_areaPanel) {
        closeAreaPanel(false);
        return;
    }
    // The panel is deleted later than it is let go, so its callbacks may outlive the bar and check
    // for it first.
    const QPointer<RecordingBar> self(this);
    m_areaPanel = new RecordingAreaPanel(
        m_region, m_screen, m_ratio, m_panel,
        [self](QRectF region) {
            if (self)
                self->moveArea(region);
        },
        [self](CanvasRatio ratio) {
            // Kept for later border drags, which hold to the same ratio.
            if (self)
                self->m_ratio = ratio;
        });
    m_sizeButton->setOn(true);
    const QPointer<RecordingAreaPanel> panel(m_areaPanel);
    m_areaPanel->onClose = [self, panel] {
        // A panel already replaced must not clear the one that took its place.
        if (self && panel && self->m_areaPanel == panel)
            self->forgetAreaPanel();
    };
    m_areaPanel->place(m_panel->geometry(), m_usable);
    m_areaPanel->showPanel();
}

void RecordingBar::forgetAreaPanel()
{
    // The call may come from the panel's own changeEvent() through onClose; deleting it at once
    // would destroy an object still running. The pointer is cleared right away, so the next click
    // builds a new panel.
    if (m_areaPanel)
        m_areaPanel->deleteLater();
    m_areaPanel = nullptr;
    m_sizeButton->setOn(false);
}

// Returns whether a panel was open, so a caller can tell if there was anything to close.
bool RecordingBar::closeAreaPanel(bool discardingEdits)
{
    if (!m_areaPanel)
        return false;
    m_areaPanel->close(discardingEdits);
    forgetAreaPanel();
    return true;
}

void RecordingBar::dragBegan(ResizeEdges edges, QPointF mouse)
{
    // The panel keeps its own copy of the area and is not told of moves made here, so it would
    // show old numbers during the drag.
    closeAreaPanel(false);
    m_dragStart = DragStart{mouse, m_region, edges};
}

void RecordingBar::dragged(QPointF mouse)
{
    if (!m_dragStart)
        return;
    // Applies the whole mouse movement to the region as it was when the drag began, so rounding
    // does not build up: steps of 3 and then 4 points are worked out as 3 and then 7 from the
    // start.
    moveArea(RecordingArea::dragged(m_dragStart->region, mouse - m_dragStart->mouse, m_dragStart->edges.rawValue(),
                                    m_screenFrame, m_scale, m_ratio.value()));
}

void RecordingBar::dragEnded()
{
    // Cleared before the refresh, so a region dragged to the full screen loses its border now.
    m_dragStart.reset();
    refreshBorder();
}
