/*
 * Draws the settings window and keeps one page widget in it, chosen by the controller's page
 * number. A sidebar click hands a number to the controller, whose settingsPageChanged signal runs
 * showPage to replace the page; pin changes reach updatePins the same way. The page, the title and
 * the fading band share one grid cell, so their stacking order matters. paintBackdrop serves both
 * the window and the band, which lets the band cover scrolled content without a visible seam. The
 * frame is stored on closing and comes back only when restoreFrame is called.
 */
#include "Settings/SettingsWindow.h"

#include "Common/AppIcon.h"
#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Logging/Logging.h"
#include "Settings/BeautifyPage.h"
#include "Settings/CommandsPage.h"
#include "Settings/EditorKeysPage.h"
#include "Settings/GeneralPage.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Settings/ShortcutsPage.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The preferences key that closeEvent writes and restoreFrame reads; the value is the saved
// geometry in base64.
constexpr const char *frameKey = "settingsWindowFrame";

// A sidebar row: the page's symbol and title, a mint plate when selected.
class PageButton : public QAbstractButton {
public:
    explicit PageButton(SettingsPage page) : m_page(page)
    {
        setText(page.title());
        setAccessibleName(page.title());
        // Checkable so that the checked state can carry the selection; showPage sets it on every
        // button, since no button group keeps them exclusive.
        setCheckable(true);
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected) {
            QColor plate = ShotStyle::mint();
            plate.setAlphaF(0.32);
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawRoundedRect(QRectF(rect()), 9, 9);
        }
        const QColor ink = palette().color(QPalette::WindowText);
        const QColor symbolColor = selected ? ink : SettingsViews::secondary(this);
        const QImage icon = Symbols::image(m_page.symbol(), 15, symbolColor, devicePixelRatioF());
        const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
        // Centres the icon in a box 20 wide that starts at 10, so symbols of different widths line
        // up: one 15 wide starts at 12.5.
        p.drawImage(QPointF(10 + (20 - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);
        p.setPen(ink);
        const QFont font = ShotStyle::font(13, selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        // One line: a title longer than the row ends in an ellipsis rather than a clipped letter.
        const QRect room(10 + 20 + 9, 0, width() - 49, height());
        // The 49 taken off the width is 39 before the text and 10 after it. In the sidebar a row
        // is 210 - 2 * 12 = 186 wide, which leaves 137 for the title. Eliding measures with the
        // font that draws, as the selected row's heavier weight takes more room.
        p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, room.width()));
    }

private:
    SettingsPage m_page;
};

// The app's icon on a rounded plate.
class SidebarAppIcon : public QWidget {
public:
    SidebarAppIcon()
    {
        setFixedSize(38, 38);
        setObjectName(QStringLiteral("appIcon"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        // The corner radius is scaled from an 858 wide square to this 38 wide one: 198 becomes
        // about 8.8.
        plate.addRoundedRect(QRectF(rect()), 38 * 198.0 / 858, 38 * 198.0 / 858);
        p.setClipPath(plate);
        // The icon canvas keeps its square from 83 to 941 of 1024.
        const double s = width() / 858.0;
        // Draws the canvas larger than the widget and shifted, so that its inner square fills the
        // plate: at 38 wide the canvas is about 45.4 across and starts at about -3.7. The clip
        // cuts off the rest.
        AppIcon::paint(p, QRectF(-83 * s, -83 * s, 1024 * s, 1024 * s));
    }
};

// Paints the backdrop over the top of the page, so content scrolled under the title disappears
// there and fades in below it.
class TitleBand : public QWidget {
public:
    // The height is the opaque part plus the fade. The window must be an ancestor of the band,
    // because painting maps the band's position into it.
    TitleBand(const SettingsWindow *window, double clear, double fade) : m_window(window), m_clear(clear), m_fade(fade)
    {
        setFixedHeight(int(clear + fade));
        // Clicks and wheel turns over the band go on to the page beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        // Composed in an image of its own at device resolution: the mask below has to act on the
        // backdrop alone, not on page content already painted underneath.
        QImage band(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(dpr);
        band.fill(Qt::transparent);
        QPainter p(&band);
        // paintBackdrop works in window coordinates, so the origin moves back by the band's
        // position and the gradients continue exactly where the window's own leave off.
        p.translate(-mapTo(m_window, QPoint()));
        m_window->paintBackdrop(p);
        // The ramp is laid out in the band's own coordinates, so the shift has to go first.
        p.resetTransform();
        QLinearGradient ramp(0, 0, 0, height());
        ramp.setColorAt(0, Qt::black);
        // With 36 clear and 16 fading, the backdrop stays opaque down to 36 / 52, about 0.69 of
        // the height, and then thins out to nothing at the lower edge.
        ramp.setColorAt(m_clear / height(), Qt::black);
        ramp.setColorAt(1, Qt::transparent);
        // Keeps the backdrop already in the image but multiplies it by the ramp's alpha; the
        // ramp's black never shows.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(rect(), ramp);
        p.end();
        QPainter(this).drawImage(0, 0, band);
    }

private:
    const SettingsWindow *m_window;
    double m_clear, m_fade;
};

} // namespace

SettingsWindow::SettingsWindow(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), m_host(host), m_settings(settings)
{
    setWindowTitle(L("Mirvelta 设置"));
    setObjectName(QStringLiteral("Mirvelta.Settings"));
    setMinimumSize(minimumWindowSize);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The main menu's keys work here: settings, quit; the text fields handle editing themselves.
    addActions(host.windowActions());

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidebar());
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::VLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
    root->addWidget(rule);
    auto *detail = new QWidget;
    // Page, title and band all go into cell 0, 0 and overlap there instead of sitting one below
    // the other.
    m_detail = new QGridLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel;
    m_title->setFont(ShotStyle::font(20, QFont::DemiBold));
    m_title->setContentsMargins(pageInset, 16, pageInset, 0);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detail->addWidget(m_title, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // The band ends at 36 + 16 = 52, just above titleBand at 54 where the cards begin, so an
    // unscrolled page is not faded.
    m_band = new TitleBand(this, 36, 16);
    m_detail->addWidget(m_band, 0, 0, Qt::AlignTop);
    root->addWidget(detail, 1);

    connect(&settings, &SettingsController::settingsPageChanged, this, &SettingsWindow::showPage);
    connect(&settings, &SettingsController::pinsChanged, this, &SettingsWindow::updatePins);
    // These come last because they use the page buttons, the title, the band and the clear-pins
    // button, which must all exist by now. They bring the window in line with state that was set
    // before the signals were connected.
    showPage();
    updatePins();
}

SettingsWindow::~SettingsWindow() = default;

QWidget *SettingsWindow::buildSidebar()
{
    auto *sidebar = new QWidget;
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    auto *v = new QVBoxLayout(sidebar);
    v->setContentsMargins(12, 44, 12, 16);
    v->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 0, 6, 18);
    header->setSpacing(10);
    header->addWidget(new SidebarAppIcon);
    auto *name = new QLabel(QStringLiteral("Mirvelta"));
    name->setFont(ShotStyle::font(18, QFont::DemiBold));
    header->addWidget(name, 1);
    v->addLayout(header);
    auto *pages = new QVBoxLayout;
    pages->setSpacing(2);
    for (SettingsPage page : SettingsPage::allCases()) {
        auto *button = new PageButton(page);
        // A click toggles a checkable button, even the selected one. If the controller's signal
        // has already switched the page, the second showPage only sets the checks and title again
        // and returns early.
        connect(button, &QAbstractButton::clicked, this, [this, page] {
            m_settings.setSettingsPage(int(page));
            // A click on the selected row must not leave it unchecked.
            showPage();
        });
        // Appended in allCases order, which matches the enum values; showPage and pageButton use
        // the page's value as the index, so the two orders must stay the same.
        m_pageButtons.append(button);
        pages->addWidget(button);
    }
    v->addLayout(pages);
    // The stretch pushes the utility buttons to the foot, and the fixed 12 below it keeps them
    // apart from the pages when the window is low.
    v->addStretch(1);
    v->addSpacing(12);
    auto *utility = new QVBoxLayout;
    utility->setContentsMargins(6, 0, 6, 0);
    utility->setSpacing(6);
    // Gets its text and visibility from updatePins, which the constructor calls once the sidebar
    // is built.
    m_clearPins = new QPushButton;
    GlassStyle::glassButton(m_clearPins);
    connect(m_clearPins, &QPushButton::clicked, this, [this] { m_host.clearPins(); });
    utility->addWidget(m_clearPins, 0, Qt::AlignLeft);
    // The settings window is the app's main window: its foot is where About is looked for.
    auto *about = new QPushButton(L("关于 Mirvelta"));
    about->setObjectName(QStringLiteral("about"));
    GlassStyle::glassButton(about);
    connect(about, &QPushButton::clicked, this, [this] { m_host.showAbout(); });
    utility->addWidget(about, 0, Qt::AlignLeft);
    auto *quit = new QPushButton(L("退出 Mirvelta"));
    quit->setObjectName(QStringLiteral("quit"));
    GlassStyle::glassButton(quit);
    connect(quit, &QPushButton::clicked, this, [this] { m_host.requestQuit(); });
    utility->addWidget(quit, 0, Qt::AlignLeft);
    v->addLayout(utility);
    return sidebar;
}

// Goes through fromIndex, so a number outside the enum shows the general page and never indexes
// past the buttons.
SettingsPage SettingsWindow::page() const { return SettingsPage::fromIndex(m_settings.settingsPage()); }

void SettingsWindow::showPage()
{
    const SettingsPage current = page();
    for (SettingsPage p : SettingsPage::allCases())
        m_pageButtons[int(p)]->setChecked(p == current);
    m_title->setText(current.title());
    // Asking for the page already shown keeps its widget, and with it the scroll position and any
    // state in its controls. m_shownPage starts at -1, so the first call always builds.
    if (m_shownPage == int(current) && m_page)
        return;
    m_shownPage = int(current);
    // The scroll area owns its page, so deleting it takes the page along; only the beautify page
    // sits in the grid without one and is deleted directly. Both pointers are QPointers and turn
    // null by themselves, which keeps this choice right at the next switch.
    if (m_scroll)
        delete m_scroll.data();
    else if (m_page)
        delete m_page.data();

    QWidget *content = nullptr;
    switch (current) {
    case SettingsPage::general: content = new GeneralPage(m_host, m_settings); break;
    case SettingsPage::shortcuts: content = new ShortcutsPage(m_host, m_settings); break;
    case SettingsPage::editing: content = new EditorKeysPage(m_host, m_settings); break;
    case SettingsPage::beautify: content = new BeautifyPage(m_host, m_settings); break;
    case SettingsPage::commands: content = new CommandsPage(m_host, m_settings); break;
    }
    m_page = content;
    if (current == SettingsPage::beautify) {
        // This page scrolls on its own and gets no scroll area, only room at the top for the
        // title.
        content->setContentsMargins(0, titleBand, 0, 0);
        m_detail->addWidget(content, 0, 0);
    } else {
        // Cards keep a shadow margin around them, so the column's insets are that much smaller.
        const int m = GlassCard::shadowMargin;
        // Margin and shadow add up to the intended inset: with a shadow margin of 10, the sides
        // get 18 and the top 44, which puts the card outlines at 28 and 54.
        content->setContentsMargins(pageInset - m, titleBand - m, pageInset - m, 24 - m / 2);
        auto *scroll = new QScrollArea;
        // The page takes the viewport's width and scrolls only vertically, so its contents have to
        // fit or wrap.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        scroll->setWidget(content);
        m_scroll = scroll;
        m_detail->addWidget(scroll, 0, 0);
    }
    // A newly added page may lie above its older siblings, so the band is raised over it and then
    // the title over the band. The other order would hide the title behind the band.
    m_band->setVisible(current != SettingsPage::beautify);
    m_band->raise();
    m_title->raise();
}

void SettingsWindow::updatePins()
{
    const int count = m_host.pinCount();
    // The button disappears when no pin is left; pinsChanged brings the count up to date.
    m_clearPins->setVisible(count >= 1);
    m_clearPins->setText(L("清除全部钉图（%ld）", count));
}

void SettingsWindow::restoreFrame()
{
    // Nothing stored leaves the geometry as it is without a warning; the log line is for data that
    // Qt refuses.
    const QByteArray stored = QByteArray::fromBase64(m_host.preferences().value(frameKey).toByteArray());
    if (!stored.isEmpty() && !restoreGeometry(stored))
        qCWarning(lcSettings) << "the settings window's stored frame could not be restored";
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    // Stored before closed is emitted, so whoever handles that signal already finds the new frame
    // in the preferences.
    m_host.preferences().setValue(frameKey, saveGeometry().toBase64());
    event->accept();
    emit closed();
}

void SettingsWindow::changeEvent(QEvent *event)
{
    // The backdrop's colours derive from the palette, so a change of theme needs a full repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

// Judged by the window colour's lightness rather than a theme setting. It weakens the mint glows
// and picks the sidebar tint's alpha: int(255 * 0.12) = 30 when dark, int(255 * 0.018) = 4 when
// light.
bool SettingsWindow::isDark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

void SettingsWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackdrop(p);
}

void SettingsWindow::paintBackdrop(QPainter &p) const
{
    // The opaque base has to come first, since the layers after it are translucent and blend with
    // it.
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Scales each glow's alpha: the top one starts at 0.26 in light mode and at 0.26 * 0.45 =
    // 0.117 in dark.
    const double k = isDark() ? 0.45 : 1.0;
    const auto mint = [](double alpha) {
        QColor c = ShotStyle::mint();
        c.setAlphaF(float(alpha));
        return c;
    };
    QRadialGradient top(QPointF(0.05 * width(), 0), 640);
    top.setColorAt(0, mint(0.26 * k));
    top.setColorAt(0.5, mint(0.10 * k));
    top.setColorAt(1, mint(0));
    // Filling the whole window is fine for a glow of radius 640: beyond the last stop the gradient
    // continues with that stop's colour, which is fully transparent.
    p.fillRect(rect(), top);
    QRadialGradient corner(QPointF(width(), height()), 420);
    corner.setColorAt(0, mint(0.08 * k));
    corner.setColorAt(1, mint(0));
    p.fillRect(rect(), corner);
    // The sidebar's tint.
    p.fillRect(QRect(0, 0, sidebarWidth, height()), QColor(0, 0, 0, int(255 * (isDark() ? 0.12 : 0.018))));
}
