#include "Shell/SingleInstance.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QTest>

TEST(SingleInstance, ALaterClaimHandsOverToTheFirst)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("mirvelta"));
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    // The second launch blocks while it waits for the answer: it runs on its own thread here.
    QFuture<SingleInstance::Role> second = QtConcurrent::run([folder] { return SingleInstance(folder).claim(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isFinished(); }, 5000));
    EXPECT_EQ(second.result(), SingleInstance::Role::handedOver);
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, AStaleSocketOfAGoneProcessIsReplaced)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("mirvelta"));
    {
        SingleInstance gone(folder);
        ASSERT_EQ(gone.claim(), SingleInstance::Role::first);
    }
    // The socket file stays as a crash would leave it; the lock went with the process.
    SingleInstance next(folder);
    EXPECT_EQ(next.claim(), SingleInstance::Role::first);
}

TEST(SingleInstance, AnUnusableFolderIsNotFatal)
{
    QTemporaryDir root;
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(SingleInstance(blocker.fileName()).claim(), SingleInstance::Role::failed);
}
