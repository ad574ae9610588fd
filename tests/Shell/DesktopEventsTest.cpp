/*
 * Checks that DesktopEvents reports the start of sleep once and stays quiet without a bus. The bus
 * is passed to the constructor, so the first test can send logind's signal itself over the session
 * bus.
 */
#include "Shell/DesktopEvents.h"

#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

// logind's sleep notice, sent by a stand-in that owns logind's name on the test's session bus.
TEST(DesktopEvents, LogindsSleepNoticeArrivesOnceWhenSleepStarts)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.login1")));
    DesktopEvents events(bus);
    QSignalSpy sleeps(&events, &DesktopEvents::willSleep);
    // PrepareForSleep carries true before sleep and false after waking; only the first may raise
    // willSleep.
    for (bool starting : {true, false}) {
        QDBusMessage notice = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        notice << starting;
        ASSERT_TRUE(bus.send(notice));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return sleeps.count() >= 1; }, 3000));
    // The wait above ends at the first signal; this gives the second notice time to arrive, so a
    // count of 1 shows it was ignored.
    QTest::qWait(100);
    EXPECT_EQ(sleeps.count(), 1);
    bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

TEST(DesktopEvents, WithoutABusThereAreNoSleepNoticesAndNoFailure)
{
    DesktopEvents events(QDBusConnection(QStringLiteral("never connected")));
    QSignalSpy sleeps(&events, &DesktopEvents::willSleep);
    QTest::qWait(10);
    EXPECT_EQ(sleeps.count(), 0);
}
