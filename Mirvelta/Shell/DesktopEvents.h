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
    void willSleep();

private slots:
    void prepareForSleep(bool starting);

private:
    void watch(QScreen *screen);
};
