/*
 * Checks what the user is told after an update check, and when the app restarts, without a person
 * at the screen. The hooks passed to UpdateNotices record notices, alerts and restarts in a Seen,
 * and the alert hook answers at once with a chosen button role. Each test then calls checkFinished
 * directly and reads the record, so no updater is involved.
 */
#include "Updates/UpdateNotices.h"

#include <gtest/gtest.h>
#include <QPromise>
#include <QPushButton>
#include <QTest>

namespace {

using Outcome = UpdaterBackend::Outcome;

// The hooks hold a reference to this record, so it must be declared before the UpdateNotices that
// uses them and outlive it.
struct Seen {
    QStringList notices;
    QStringList alerts; // the alert's text
    Qt::TextFormat alertFormat = Qt::AutoText;
    int restarts = 0;
};

// Answers every alert with the button of `role` at once.
UpdateNotices::Hooks hooks(Seen &seen, QMessageBox::ButtonRole role)
{
    return {[&seen](const QString &text, const QString &) { seen.notices << text; },
            [&seen, role](QMessageBox *alert) {
                seen.alerts << alert->text();
                seen.alertFormat = alert->textFormat();
                // The hook owns the alert it is handed, so text and format are read before it is
                // deleted.
                delete alert;
                QPromise<QMessageBox::ButtonRole> answer;
                // The promise is finished before its future is handed back, so the caller meets an
                // answer that is already there. The future shares the result and stays valid after
                // the promise is gone.
                answer.start();
                answer.addResult(role);
                answer.finish();
                return answer.future();
            },
            [&seen] { ++seen.restarts; }};
}

} // namespace

TEST(UpdateNotices, AUserCheckAlwaysAnswersAScheduledOneOnlyWhenItFoundSomething)
{
    // A staged update shows the difference: a scheduled check gives a passing notice, a user's
    // check an alert. A failed scheduled check stays silent.
    struct Case {
        Outcome outcome;
        bool user;
        int notices, alerts;
    } cases[] = {
        {Outcome::upToDate, true, 1, 0}, {Outcome::upToDate, false, 0, 0}, {Outcome::available, false, 1, 0},
        {Outcome::staged, false, 1, 0},  {Outcome::staged, true, 0, 1},    {Outcome::failed, true, 0, 1},
        {Outcome::failed, false, 0, 0},
    };
    for (const Case &c : cases) {
        Seen seen;
        UpdateNotices notices(hooks(seen, QMessageBox::RejectRole));
        notices.checkFinished(c.outcome, QStringLiteral("9.1"), c.user);
        // Lets queued work run before counting, so a late notice or restart is not missed.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.notices.size(), c.notices) << int(c.outcome) << c.user;
        EXPECT_EQ(seen.alerts.size(), c.alerts) << int(c.outcome) << c.user;
        EXPECT_EQ(seen.restarts, 0);
    }
}

TEST(UpdateNotices, ReopeningNowRestartsAndLaterDoesNot)
{
    for (const auto [role, restarts] : {std::pair{QMessageBox::AcceptRole, 1}, std::pair{QMessageBox::RejectRole, 0}}) {
        Seen seen;
        UpdateNotices notices(hooks(seen, role));
        notices.checkFinished(Outcome::staged, QStringLiteral("9.1"), true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.restarts == restarts; }, 1000));
        // With no restart expected, the wait above ends at once, as the count is already 0. This
        // pause gives an unwanted restart, or a second one, time to show up.
        QTest::qWait(20);
        EXPECT_EQ(seen.restarts, restarts);
        ASSERT_EQ(seen.alerts.size(), 1);
        EXPECT_TRUE(seen.alerts[0].contains(QStringLiteral("9.1")));
    }
}

TEST(UpdateNotices, AFailureNamesItsReasonAsPlainText)
{
    Seen seen;
    UpdateNotices notices(hooks(seen, QMessageBox::AcceptRole));
    // The tags would vanish from view if the alert treated its text as rich text, so the reason
    // must arrive whole and the format be plain.
    const QString reason = QStringLiteral("cannot fetch https://example.org/<b>feed</b>");
    notices.checkFinished(Outcome::failed, reason, true);
    ASSERT_EQ(seen.alerts.size(), 1);
    EXPECT_TRUE(seen.alerts[0].contains(reason));
    EXPECT_EQ(seen.alertFormat, Qt::PlainText);
}
