// The history's text reader in its child process: the real child reads a picture's text and ends
// once idle; a child that dies, cannot start or answers nonsense fails the read, and stopping
// cancels a read the child never answers, all without hanging.
#include "History/HistoryTextWorker.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QPainter>
#include <QTest>
#include <stdexcept>

namespace {

const QString app = QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta");

QImage words()
{
    QImage image(640, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Mirvelta reads 2026"));
    return image;
}

bool finishes(const QFuture<QString> &future, int ms)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, ms);
}

} // namespace

TEST(HistoryTextWorker, TheChildReadsTheTextAndEndsOnceIdle)
{
    // A budget no slow build runs out of: what is read is the point here, not how much.
    HistoryTextWorker worker(app,
                             {QString::fromLatin1(HistoryTextWorker::argument),
                              QString::fromLatin1(HistoryTextWorker::budgetArgument), QStringLiteral("600000")},
                             std::chrono::milliseconds(300));
    const QFuture<QString> reading = worker.read(words());
    ASSERT_TRUE(finishes(reading, 60000));
    EXPECT_TRUE(reading.result().contains(QStringLiteral("reads 2026"))) << reading.result().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.running(); }, 5000)) << "the idle child did not end";
    // Another child for the next picture, which is not 32-bit on the way in.
    const QFuture<QString> again = worker.read(words().convertToFormat(QImage::Format_Grayscale8));
    ASSERT_TRUE(finishes(again, 60000));
    EXPECT_TRUE(again.result().contains(QStringLiteral("2026"))) << again.result().toStdString();
}

TEST(HistoryTextWorker, AChildThatFailsFailsTheRead)
{
    const QString shell = QStringLiteral("/bin/sh");
    struct Case {
        const char *what;
        QString program;
        QStringList arguments;
    };
    const Case cases[] = {
        {"exits", shell, {"-c", "exit 3"}},
        {"crashes", shell, {"-c", "kill -SEGV $$"}},
        {"cannot start", QStringLiteral("/nonexistent/reader"), {}},
        {"answers nonsense", shell, {"-c", "printf 'this is no answer'; sleep 20"}},
        {"is given no budget",
         app,
         {QString::fromLatin1(HistoryTextWorker::argument), QString::fromLatin1(HistoryTextWorker::budgetArgument),
          QStringLiteral("soon")}},
    };
    for (const Case &c : cases) {
        HistoryTextWorker worker(c.program, c.arguments);
        QFuture<QString> reading = worker.read(words());
        ASSERT_TRUE(finishes(reading, 10000)) << c.what;
        EXPECT_THROW(reading.waitForFinished(), std::runtime_error) << c.what;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.running(); }, 5000)) << c.what;
    }
}

TEST(HistoryTextWorker, StopCancelsAReadTheChildNeverAnswers)
{
    HistoryTextWorker worker(QStringLiteral("/bin/sh"), {"-c", "sleep 20"});
    const QFuture<QString> reading = worker.read(words());
    QTest::qWait(200);
    EXPECT_FALSE(reading.isFinished());
    worker.stop();
    EXPECT_TRUE(reading.isFinished());
    EXPECT_TRUE(reading.isCanceled());
    EXPECT_FALSE(worker.running());
}
