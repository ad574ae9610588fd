#include "Common/WorkPools.h"
#include "Files/TemporaryRecord.h"

#include <future>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Destructors that wait for stuck work cannot stretch a quit past its deadline: the process is
// ended then, and a save it cuts off leaves no temporary.
TEST(QuitDeadline, TheProcessEndsWhenTheDeadlinePassesWithoutLeavingTemporaries)
{
    QTemporaryDir dir;
    TemporaryRecord record(dir.filePath("temporaries"));
    const QString running = dir.filePath(".shot.png.AbC123.part");
    record.add(running);
    QFile(running).open(QIODevice::WriteOnly);
    TemporaryRecord::setShared(&record);

    std::promise<int> ended;
    std::future<int> code = ended.get_future();
    QElapsedTimer timer;
    timer.start();
    WorkPools::endProcessBy(QDeadlineTimer(150), 7, [&ended](int c) { ended.set_value(c); });
    ASSERT_EQ(code.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_GE(timer.elapsed(), 140);
    EXPECT_EQ(code.get(), 7);
    EXPECT_FALSE(QFileInfo::exists(running));
    TemporaryRecord::setShared(nullptr);
}
