#include "Shell/QuitGuard.h"

#include "Localization/Localization.h"

#include <gtest/gtest.h>
#include <QPromise>

namespace {

TEST(QuitGuardUnits, RecordingUnitsAreExclusiveInTheirOrder)
{
    struct Case {
        bool recording, exporting;
        int unexported;
        const char *message; // nullptr: no unit
        const char *item;
    } cases[] = {
        {true, true, 2, "正在录屏，确定退出吗？", "正在录制的录屏"},
        {false, true, 2, "录屏正在导出，确定退出吗？", "正在导出的录屏"},
        {false, false, 1, "有一段录屏还没有导出", "1 段没有导出的录屏"},
        {false, false, 2, "有 2 段录屏还没有导出", "2 段没有导出的录屏"},
        {false, false, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<UnfinishedWork> unit = QuitGuard::recordingUnit(c.recording, c.exporting, c.unexported);
        ASSERT_EQ(unit.has_value(), c.message != nullptr);
        if (unit) {
            EXPECT_EQ(unit->message, QString::fromUtf8(c.message));
            EXPECT_EQ(unit->item, QString::fromUtf8(c.item));
        }
    }
}

TEST(QuitGuardUnits, OneUnitAsksItsOwnQuestionSeveralAreListed)
{
    const UnfinishedWork desk = QuitGuard::deskUnit();
    QuitGuard::Question one = QuitGuard::question({desk});
    EXPECT_EQ(one.message, desk.message);
    EXPECT_EQ(one.informative, desk.detail);

    const QuitGuard::Question two = QuitGuard::question({*QuitGuard::recordingUnit(false, false, 1), desk});
    EXPECT_EQ(two.message, QStringLiteral("退出会丢失下面这些内容，确定退出吗？"));
    EXPECT_EQ(two.informative, QStringLiteral("• 1 段没有导出的录屏\n• 截图上还没有保存的标注"));
}

// The alert answered at once with a chosen role; the alerts shown are counted.
class Answering : public ::testing::Test {
protected:
    QuitGuard guard{[this](QMessageBox *alert) {
        ++alerts;
        lastQuestion = alert->text();
        delete alert;
        QPromise<QMessageBox::ButtonRole> promise;
        promise.start();
        promise.addResult(answer);
        promise.finish();
        return promise.future();
    }};
    QMessageBox::ButtonRole answer = QMessageBox::RejectRole;
    int alerts = 0;
    int quits = 0;
    QString lastQuestion;
    QStringList shown;
};

TEST_F(Answering, NothingUnfinishedQuitsWithoutAsking)
{
    guard.addSource({[] { return std::optional<UnfinishedWork>(); }, [] { return false; }});
    guard.ask([this] { ++quits; });
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(alerts, 0);
}

TEST_F(Answering, CancelKeepsRunningForgetsTheRelaunchAndShowsTheFirstWork)
{
    // A recording hides the unexported editor from the question, yet that editor is what is shown.
    guard.addSource({[] { return QuitGuard::recordingUnit(true, false, 1); },
                     [this] {
                         shown.append(QStringLiteral("editor"));
                         return true;
                     }});
    guard.addSource({[] { return std::optional(QuitGuard::deskUnit()); },
                     [this] {
                         shown.append(QStringLiteral("desk"));
                         return true;
                     }});
    AppLanguage::relaunchRequested = true;
    guard.ask([this] { ++quits; });
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(lastQuestion, QStringLiteral("退出会丢失下面这些内容，确定退出吗？"));
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(AppLanguage::relaunchRequested);
    EXPECT_EQ(shown, QStringList{QStringLiteral("editor")});
    EXPECT_FALSE(guard.isAsking());

    answer = QMessageBox::AcceptRole;
    guard.ask([this] { ++quits; });
    EXPECT_EQ(quits, 1);
}

} // namespace
