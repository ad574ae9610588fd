/*
 * Draws the tray icon and decides when it shows and in which look. The wishes of the caller
 * (m_showsIcon, m_recording) and the flash flag are kept apart; update() combines them into a
 * visibility and a look, and apply() brings the tray to that state, touching it just where
 * something differs. A flash sets its flag and lets the timer clear it and call update() again
 * with the remembered wishes. Activating the icon pops the menu beside it.
 */
#include "Shell/StatusItem.h"

#include "Common/Symbols.h"
#include "Localization/Localization.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>

StatusItem::StatusItem(QObject *parent) : StatusItem(Options(), parent) {}

StatusItem::StatusItem(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_tray(new QSystemTrayIcon(this))
    , m_flashTimer(m_options.makeTimer())
{
    m_flashTimer->onTimeout = [this] {
        m_flashing = false;
        update(m_showsIcon, m_recording);
    };
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            popMenu();
    });
    apply(false, Look::plain);
}

// The menu has no QObject parent that would delete it. The guarded pointer reads null if it is
// already gone, and deleting null does nothing.
StatusItem::~StatusItem() { delete m_menu; }

QPainterPath StatusItem::glyphHead(bool pupils)
{
    // Centre (50, 49) in y-down terms; the arc runs through the top and the chord closes it at y = 55.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QRectF circle(50 - 35, 49 - 35, 70, 70);
    // Qt measures angles counter-clockwise from three o'clock, so the arc starts just below the
    // centre line on the right: sin 9.87° is 6/35, which puts it 6 under the centre, at y = 49 + 6
    // = 55. The sweep is 180 + 2 × 9.87 = 199.74 degrees, ending at the same height on the left.
    path.arcMoveTo(circle, -9.870889606139547);
    path.arcTo(circle, -9.870889606139547, 199.74177920553908);
    path.closeSubpath();
    path.addEllipse(QRectF(29.8, 30.4, 14.4, 17.2));
    path.addEllipse(QRectF(55.8, 30.4, 14.4, 17.2));
    if (pupils) {
        // Each pupil lies wholly inside its eye, so the odd-even rule counts head, eye and pupil
        // as three layers and fills it again.
        path.addEllipse(QRectF(35, 37.2, 7.2, 7.2));
        path.addEllipse(QRectF(61, 37.2, 7.2, 7.2));
    }
    return path;
}

QPainterPath StatusItem::glyphLedge()
{
    QPainterPath path;
    path.moveTo(6, 81);
    path.lineTo(6, 67);
    path.lineTo(94, 67);
    path.lineTo(94, 81);
    return path;
}

QImage StatusItem::menuBarGlyph(qreal scale, QColor color)
{
    constexpr int points = 18;
    const int px = qRound(points * scale);
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The device pixel ratio already maps points to pixels, so this step maps just the 100-unit
    // grid to 18 points. At scale 2 the image is 36 pixels wide and a pupil of 7.2 units is about
    // 2.6 pixels; at scale 1 it would be about 1.3.
    p.scale(points / 100.0, points / 100.0);
    p.fillPath(glyphHead(scale >= 1.5), color);
    QPen pen(color, 8.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(glyphLedge(), pen);
    return img;
}

void StatusItem::update(bool showsIcon, bool recording)
{
    m_showsIcon = showsIcon;
    m_recording = recording;
    const Look look = recording ? Look::recording : m_flashing ? Look::commandFlash : Look::plain;
    apply(showsIcon || recording || m_flashing, look);
}

void StatusItem::flashCommandCapture()
{
    // Set before update(), which reads it. An icon the user has hidden therefore appears for the
    // length of the flash and goes again when the timer fires.
    m_flashing = true;
    update(m_showsIcon, m_recording);
    m_flashTimer->start(m_options.commandFlash);
}

void StatusItem::hide()
{
    // Without stopping the timer, its timeout would call update() and could bring the icon back.
    // The remembered wishes stay, so a later update() can still show it.
    m_flashTimer->stop();
    m_flashing = false;
    apply(false, m_look);
}

void StatusItem::apply(bool visible, Look look)
{
    m_look = look;
    const QColor tint = look == Look::recording      ? QColor(0xff, 0x3b, 0x30)
                        : look == Look::commandFlash ? QGuiApplication::palette().color(QPalette::Highlight)
                                                     : QGuiApplication::palette().color(QPalette::WindowText);
    // Each look is drawn once per tint and set only when it changes: every new icon stays in the
    // tray's pixmap cache, so a flash per command capture would otherwise grow the app for ever.
    const auto key = std::pair(int(look), tint.rgba());
    if (m_shownIcon != key) {
        auto cached = m_icons.find(key);
        if (cached == m_icons.end()) {
            QIcon icon;
            if (look == Look::recording) {
                icon = Symbols::icon(QStringLiteral("circle-dot"), tint);
            } else {
                for (qreal scale : {1.0, 2.0})
                    icon.addPixmap(QPixmap::fromImage(menuBarGlyph(scale, tint)));
            }
            cached = m_icons.emplace(key, icon).first;
        }
        m_tray->setIcon(cached->second);
        m_tray->setToolTip(look == Look::recording ? L("Mirvelta · 正在录屏") : L("Mirvelta · 截图"));
        m_shownIcon = key;
    }
    // Comes after the icon is set, because a tray item needs an icon before it is shown.
    if (m_tray->isVisible() != visible)
        m_tray->setVisible(visible);
}

bool StatusItem::isVisible() const { return m_tray->isVisible(); }

QString StatusItem::toolTip() const { return m_tray->toolTip(); }

void StatusItem::setMenu(QMenu *menu)
{
    // Setting the same menu again must not delete it. The old one is deleted later, not at once,
    // since the call may come from one of its own actions.
    if (m_menu && m_menu != menu) {
        m_menu->hide();
        m_menu->deleteLater();
    }
    m_menu = menu;
}

void StatusItem::popMenu()
{
    if (!m_menu)
        return;
    // Below the icon when the tray tells where it is, else at the pointer.
    const QRect icon = m_tray->geometry();
    QPoint at = icon.isValid() ? icon.bottomLeft() + QPoint(0, 1) : QCursor::pos();
    if (QScreen *screen = QGuiApplication::screenAt(at)) {
        const QSize size = m_menu->sizeHint();
        // Flips the menu above the icon when it would run past the usable screen. With the icon's
        // top at 1048, a 300-high menu and a usable bottom of 1039, it opens at 748 and ends just
        // above the icon.
        if (at.y() + size.height() > screen->availableGeometry().bottom() && icon.isValid())
            at = icon.topLeft() - QPoint(0, size.height());
    }
    m_menu->popup(at);
    m_menu->activateWindow();
}
