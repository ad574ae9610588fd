#pragma once

#include <QDBusConnection>
#include <QObject>

class QScreen;

// What the desktop tells the app: screens added, removed or resized (RandR, through Qt), their
// work areas changed by panels, and the
// machine about to sleep (logind's PrepareForSleep on the system bus).
class DesktopEvents : public QObject {
    Q_OBJECT
public:
    explicit DesktopEvents(const QDBusConnection &bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

signals:
    void screensChanged();
    // A panel came, went or grew: only what windows may cover changed. Not a reason to end a
    // capture: the overlay and pins themselves can change the window manager's work area.
    void workAreasChanged();
    void willSleep();

private slots:
    void prepareForSleep(bool starting);

private:
    void watch(QScreen *screen);
};
