/*
 * Turns Qt's screen signals and logind's sleep notice into this object's own signals. Screens
 * present at start and those added later are wired up the same way through watch().
 */
#include "Shell/DesktopEvents.h"

#include "Logging/Logging.h"

#include <QDBusError>
#include <QGuiApplication>
#include <QScreen>

DesktopEvents::DesktopEvents(const QDBusConnection &bus, QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        // Without this, later size or panel changes on the new screen would go unnoticed.
        watch(screen);
        emit screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DesktopEvents::screensChanged);
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);

    // The screen connections are already made, so they keep working without a bus.
    if (!bus.isConnected()) {
        qCInfo(lcShell) << "no system bus: a capture in progress is not ended when the machine sleeps";
        return;
    }
    QDBusConnection connection(bus);
    if (!connection.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool))))
        qCInfo(lcShell) << "no sleep notices from logind:" << connection.lastError().message();
}

void DesktopEvents::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DesktopEvents::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &DesktopEvents::workAreasChanged);
}

void DesktopEvents::prepareForSleep(bool starting)
{
    // logind sends true before sleep and false after waking; only the first is passed on.
    if (starting)
        emit willSleep();
}
