#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPainterPath>
#include <QPointer>

class QSystemTrayIcon;

// The app's permanent presence: a tray icon that pops our own status menu when activated.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    // The head of the glyph in its 100 by 100 grid (y down), eyes cut out with the even-odd rule;
    // with pupils when drawn at 1.5 device pixels per point or more.
    static QPainterPath glyphHead(bool pupils);
    static QPainterPath glyphLedge();
    // The glyph at 18 by 18 points.
    static QImage menuBarGlyph(qreal scale, QColor color);

    enum class Look { plain, recording, commandFlash };
    void apply(bool visible, Look look);
    Look look() const { return m_look; }
    bool isVisible() const;
    QString toolTip() const;

    // Replaces the status menu; the item owns it.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *tray() const { return m_tray; }

private:
    void popMenu();
    QSystemTrayIcon *m_tray;
    QPointer<QMenu> m_menu;
    Look m_look = Look::plain;
};
