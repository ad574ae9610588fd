/*
 * Puts up the windows around a scrolling capture: a mask per screen, the border, the control
 * panel, the preview and the tool tip, and optionally a click blocker over the region. The
 * constructor builds them hidden; show() brings up masks, border and panel, while the preview
 * appears with its first image and the tip after a hover. Button clicks go out through callbacks,
 * and the owner answers with update(), setBackground() and showPreview(), which touch widgets and
 * so belong on the GUI thread. Placement comes from ScrollPlacement, based on the region and the
 * usable area of its screen.
 */
#include "Scrolling/ScrollControls.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Editor/ToolbarButton.h"
#include "Editor/ToolbarParts.h"
#include "Glass/ElidedText.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"
#include "Scrolling/RegionClickBlocker.h"
#include "Scrolling/ScrollBorder.h"
#include "Scrolling/ScrollMask.h"
#include "Scrolling/ScrollPlacement.h"
#include "Selection/OverlayWindow.h"
#include "Shortcuts/EditorCommand.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace {

// Scales points to pixels and rounds outward, so that no partly covered pixel is left out: at
// scale 1.5, x 11 and width 21 become 16.5 to 48, which gives x 16 and width 32.
QRect toPixels(const QRectF &points, const QScreen *screen)
{
    const double scale = screen ? screen->devicePixelRatio() : 1;
    return QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

QWidget *glassWindow(double radius, bool interactive, GlassSurface **surface)
{
    auto *window = new QWidget;
    makeFloating(window);
    GlassSurface::prepareHost(window);
    auto *layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    *surface = new GlassSurface(radius, false, interactive, std::nullopt);
    layout->addWidget(*surface);
    return window;
}

} // namespace

ScrollControls::ScrollControls(const QRectF &region, QScreen *screen, CaptureAction action, bool locksRegion,
                               std::function<void(CaptureAction)> onFinish, std::function<void()> onCancel)
    : m_action(action), m_onFinish(std::move(onFinish)), m_onCancel(std::move(onCancel)), m_region(region)
{
    // Without a screen the region itself serves as the available area.
    const QRectF available = screen ? QRectF(screen->availableGeometry()) : region;
    m_usable = ScrollPlacement::usableArea(available);

    // Without a compositing manager a mask shows the screen as it is now, dimmed.
    const bool translucent = OverlayWindow::compositing();
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect frame = s->geometry();
        std::optional<QRectF> hole;
        // The hole is in the mask's own coordinates: on a screen that begins at x 1920, a region
        // at x 2000 gives a hole at x 80. Masks on other screens get no hole.
        if (s == screen)
            hole = region.translated(-frame.topLeft());
        // Any screen picture is grabbed here, before show() puts these windows up, so they are not
        // in it.
        auto *mask =
            new ScrollMask(frame, hole, s->devicePixelRatio(), translucent ? QImage() : s->grabWindow(0).toImage());
        mask->onCancel = [this] { m_onCancel(); };
        m_masks.append(mask);
    }
    m_border = new ScrollBorder(region.toAlignedRect());
    buildPanel();

    GlassSurface *previewSurface = nullptr;
    m_previewPanel = glassWindow(14, false, &previewSurface);
    m_previewPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_previewImage = new QLabel;
    m_previewImage->setScaledContents(true);
    // The panel's size is the image's in points; the picture's pixels must not stretch it.
    m_previewImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_previewImage->setAccessibleName(L("长截图预览"));
    previewSurface->embed(m_previewImage, QMargins(6, 6, 6, 6));
    // Just a starting size; showPreview() sets the real geometry before the panel is first shown.
    m_previewPanel->resize(100, 100);

    m_tip = new ToolTip;
    makeFloating(m_tip);
    GlassSurface::prepareHost(m_tip);
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(tipDelay);

    // Comes after buildPanel(), because the panel's geometry is needed for the exemption below.
    if (locksRegion) {
        m_blocker = RegionClickBlocker::install(
            toPixels(region, screen), [this] { m_onCancel(); },
            [this] {
                // The grab was given up. This call runs later, so hide() may already have released
                // the blocker, hence the test.
                if (m_blocker)
                    m_blocker->stop();
                m_blocker.reset();
                if (onUnlocked)
                    onUnlocked();
            });
        // Where the panel overlaps the region, its buttons must still get their clicks. When the
        // grab failed there is no blocker and nothing to exempt.
        if (m_blocker)
            m_blocker->exempt(toPixels(m_panel->geometry(), screen));
    }
}

ScrollControls::~ScrollControls()
{
    // Stops the tip timer and releases the button grab before the windows go. They were created
    // without a parent, so each is deleted by hand.
    hide();
    qDeleteAll(m_masks);
    delete m_border;
    delete m_panel;
    delete m_previewPanel;
    delete m_tip;
}

void ScrollControls::buildPanel()
{
    GlassSurface *surface = nullptr;
    m_panel = glassWindow(25, true, &surface);
    m_panel->setGeometry(ScrollPlacement::controlPanel(m_region, m_usable).toRect());

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 0, 9, 0);
    layout->setSpacing(3);
    auto *icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(
        Symbols::image(QStringLiteral("square-arrow-down"), 18, ShotStyle::mint(), m_panel->devicePixelRatioF())));
    icon->setFixedWidth(18);
    m_title = new ElidedText;
    m_title->setText(L("准备取景…"));
    m_title->setToolTip(m_title->text());
    // With its size hint ignored, the title takes the width the row has left, down to 40, so a
    // long text does not push the buttons aside.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_title->setMinimumWidth(40);
    m_counter = new QLabel(QStringLiteral("—"));
    QFont counterFont = m_counter->font();
    counterFont.setPointSizeF(11);
    counterFont.setWeight(QFont::Medium);
    counterFont.setStyleHint(QFont::Monospace);
    m_counter->setFont(counterFont);
    m_counter->setStyleSheet(QStringLiteral("color: %1").arg(ShotStyle::mint().name()));

    const EditorCommand background(EditorCommand::background);
    const EditorCommand cancel(EditorCommand::cancel);
    const EditorCommand copy(EditorCommand::copy);
    const EditorCommand save(EditorCommand::saveFile);
    // The action the capture was started with becomes the primary button and the alternative a
    // plain one: for a saving action, finish saves and the other button copies. The actions chosen
    // below follow the same test and must stay in step with it.
    const EditorCommand finishing = m_action.saves() ? save : copy;
    const EditorCommand other = m_action.saves() ? copy : save;
    m_backgroundButton = new ToolbarButton(background.symbol(), background.title(), ToolbarButton::Role::plain);
    m_cancelButton = new ToolbarButton(cancel.symbol(), L("取消"), ToolbarButton::Role::destructive);
    m_editButton = new ToolbarButton(QStringLiteral("pencil"), L("在编辑台中打开"), ToolbarButton::Role::plain);
    m_otherButton = new ToolbarButton(other.symbol(), other.title(), ToolbarButton::Role::plain);
    m_finishButton = new ToolbarButton(finishing.symbol(), finishing.title(), ToolbarButton::Role::primary);
    // There is nothing to finish with yet; update() enables these once it is given a height.
    for (ToolbarButton *b : {m_editButton, m_otherButton, m_finishButton})
        b->setEnabled(false);
    setBackground(false);

    const CaptureAction finishAction = m_action.saves() ? CaptureAction::scrollSave : CaptureAction::scrollCopy;
    const CaptureAction otherAction = m_action.saves() ? CaptureAction::scrollCopy : CaptureAction::scrollSave;
    connect(m_backgroundButton, &QAbstractButton::clicked, this, [this] {
        // Takes the tip away on a click. The handler leaves the button's look alone: that changes
        // when the owner calls setBackground().
        hover(std::nullopt, m_backgroundButton);
        if (onToggleBackground)
            onToggleBackground();
    });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { m_onCancel(); });
    connect(m_editButton, &QAbstractButton::clicked, this, [this] {
        if (onEdit)
            onEdit();
    });
    connect(m_otherButton, &QAbstractButton::clicked, this, [this, otherAction] { m_onFinish(otherAction); });
    connect(m_finishButton, &QAbstractButton::clicked, this, [this, finishAction] { m_onFinish(finishAction); });

    const std::pair<ToolbarButton *, ToolbarHint> hints[] = {
        {m_backgroundButton, {background.title(), {}}}, {m_cancelButton, {L("取消"), {QStringLiteral("Esc")}}},
        {m_editButton, {L("在编辑台中打开"), {}}},      {m_otherButton, {other.title(), {}}},
        {m_finishButton, {finishing.title(), {}}},
    };
    for (const auto &[button, hint] : hints) {
        const QPointer<ToolbarButton> weak(button);
        // The hint is copied into the handler, because the array it comes from ends with this
        // function.
        button->onHover = [this, weak, hint = hint](bool entered) {
            if (weak)
                hover(entered ? std::optional<ToolbarHint>(hint) : std::nullopt, weak);
        };
    }

    layout->addWidget(icon);
    layout->addSpacing(6);
    layout->addWidget(m_title, 1);
    layout->addSpacing(6);
    layout->addWidget(m_counter);
    layout->addSpacing(6);
    layout->addWidget(ToolbarParts::separator());
    layout->addWidget(m_backgroundButton);
    layout->addWidget(ToolbarParts::separator());
    for (ToolbarButton *b : {m_cancelButton, m_editButton, m_otherButton, m_finishButton})
        layout->addWidget(b);
    surface->embed(row);
}

void ScrollControls::show()
{
    for (ScrollMask *mask : std::as_const(m_masks))
        mask->show();
    m_border->show();
    m_panel->show();
    m_panel->raise();
}

void ScrollControls::hide()
{
    m_tipTimer.stop();
    m_tip->hide();
    m_panel->hide();
    m_border->hide();
    m_previewPanel->hide();
    for (ScrollMask *mask : std::as_const(m_masks))
        mask->hide();
    // Gives the mouse buttons back to the page. The blocker is installed in the constructor alone,
    // so a later show() does not lock the region again.
    if (m_blocker)
        m_blocker->stop();
    m_blocker.reset();
}

void ScrollControls::update(const QString &text, std::optional<int> height, bool warning)
{
    m_title->setText(text);
    m_title->setToolTip(text);
    m_title->setColor(warning ? QColor::fromRgbF(1.0f, 0.79f, 0.45f) : QColor(Qt::white));
    // Without a height only the text and its colour change; the counter and the buttons keep their
    // last state.
    if (!height)
        return;
    m_counter->setText(QString::number(*height) + QStringLiteral(" px"));
    // The edit button also needs an onEdit handler, so onEdit has to be set before the update that
    // should enable it.
    for (ToolbarButton *b : {m_finishButton, m_otherButton, m_editButton})
        b->setEnabled(b != m_editButton || onEdit != nullptr);
}

void ScrollControls::setBackground(bool on)
{
    m_backgroundButton->setActive(on);
    m_backgroundButton->setAccessibleDescription(on ? L("开") : L("关"));
}

QSizeF ScrollControls::previewLimit() const { return ScrollPlacement::previewLimit(m_usable); }

void ScrollControls::showPreview(const QImage &image)
{
    // Fitted around the panel's present geometry and the region, so it is worked out anew for each
    // image.
    const std::optional<QRectF> frame =
        ScrollPlacement::previewPanel(image.size(), m_region, m_usable, QRectF(m_panel->geometry()));
    if (!frame) {
        // Only room over the region, where the frames would read it: no preview.
        m_previewPanel->hide();
        return;
    }
    m_previewImage->setPixmap(QPixmap::fromImage(image));
    // Previews can follow each other quickly; the window is moved or resized only when its rounded
    // frame differs.
    if (m_previewPanel->geometry() != frame->toRect())
        m_previewPanel->setGeometry(frame->toRect());
    if (!m_previewPanel->isVisible())
        m_previewPanel->show();
}

// Shows a tip after a delay, or at once while the tips are still warm; no hint means that the
// pointer left or the button was clicked.
void ScrollControls::hover(const std::optional<ToolbarHint> &hint, ToolbarButton *button)
{
    m_tipTimer.stop();
    // Drops the connection made for the previous button. Otherwise, after passing over one button
    // and resting on another, the timeout would show the first hint and then the second.
    m_tipTimer.disconnect();
    if (!hint) {
        // Only a tip that was really on screen starts the warm period, so brushing across the
        // buttons keeps the full delay.
        if (m_tip->isVisible())
            m_tipWarmUntil = std::chrono::steady_clock::now() + tipWarmth;
        m_tip->hide();
        return;
    }
    if (std::chrono::steady_clock::now() < m_tipWarmUntil) {
        showTip(*hint, button);
        return;
    }
    // The button may be gone by the time the timer fires.
    const QPointer<ToolbarButton> weak(button);
    connect(&m_tipTimer, &QTimer::timeout, this, [this, weak, hint = *hint] {
        if (weak)
            showTip(hint, weak);
    });
    m_tipTimer.start();
}

void ScrollControls::showTip(const ToolbarHint &hint, ToolbarButton *button)
{
    // A hover can still arrive when the panel is already hidden; a tip would then float alone.
    if (!m_panel->isVisible() || !button->window())
        return;
    m_tip->showHint(hint);
    // Read after the hint is set, since the size depends on its text.
    const QSizeF size = m_tip->sizeHint();
    const QRectF buttonRect(button->mapToGlobal(QPoint(0, 0)), QSizeF(button->size()));
    const QRectF at = ScrollPlacement::tip(size, buttonRect, QRectF(m_panel->geometry()), m_region, m_usable);
    m_tip->setGeometry(at.toRect());
    m_tip->show();
}
