#pragma once

#include "Common/OneShotTimer.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <utility>

class QSystemTrayIcon;

// The app's permanent presence: a tray icon that pops our own status menu when activated.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // How long a command capture tints the icon, and the timer that measures it.
    struct Options {
        std::chrono::milliseconds commandFlash{1500};
        OneShotTimerFactory makeTimer = OneShotTimer::make;
    };

    explicit StatusItem(QObject *parent = nullptr);
    explicit StatusItem(Options options, QObject *parent = nullptr);
    ~StatusItem() override;

    // The head of the glyph in its 100 by 100 grid (y down), eyes cut out with the even-odd rule;
    // with pupils when drawn at 1.5 device pixels per point or more.
    static QPainterPath glyphHead(bool pupils);
    static QPainterPath glyphLedge();
    // The glyph at 18 by 18 points.
    static QImage menuBarGlyph(qreal scale, QColor color);

    enum class Look { plain, recording, commandFlash };
    // The icon shows while the user wants it, while recording and while a command capture flashes;
    // recording draws before the flash.
    void update(bool showsIcon, bool recording);
    // Tints the icon; a newer flash restarts the time, so the tint lasts until the time after the last.
    void flashCommandCapture();
    bool isFlashing() const { return m_flashing; }
    // Takes the icon away whatever the states (at quit).
    void hide();
    Look look() const { return m_look; }
    bool isVisible() const;
    QString toolTip() const;

    // Replaces the status menu; the item owns it.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *tray() const { return m_tray; }

private:
    void apply(bool visible, Look look);
    void popMenu();
    Options m_options;
    QSystemTrayIcon *m_tray;
    QPointer<QMenu> m_menu;
    std::unique_ptr<OneShotTimer> m_flashTimer;
    std::map<std::pair<int, QRgb>, QIcon> m_icons;
    std::optional<std::pair<int, QRgb>> m_shownIcon;
    Look m_look = Look::plain;
    bool m_showsIcon = false;
    bool m_recording = false;
    bool m_flashing = false;
};
