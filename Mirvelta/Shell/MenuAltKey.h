#pragma once

#include <QObject>

class QMenu;

// Qt closes an open menu when Alt is pressed alone; in the status menu Alt is held to turn the
// recent-capture rows into pin rows, so there the lone Alt press and release are kept from the menu.
// Every other key, Alt+Return and Alt+click included, reaches the menu as before.
class MenuAltKey : public QObject {
    Q_OBJECT
public:
    // Keeps `menu` open while Alt is held; the filter lives as long as the menu.
    static void install(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
