// The history's text reader in its child process: the real child reads a picture's text and ends
// once idle, reads a whole screen of text to its last line with every thread at idle priority, and
// reads with an engine that keeps one language set started at a time; a child that dies, cannot
// start or answers nonsense fails the read, and stopping cancels a read the child never answers,
// all without hanging.
#include "History/HistoryTextWorker.h"

#include "History/HistoryEntry.h"
#include "HistoryTextPage.h"
#include "Recognition/TextRecognition.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QTest>
#include <sched.h>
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

// Nice value and scheduling policy of every thread of a process.
QList<std::pair<int, int>> threadPriorities(qint64 pid)
{
    QList<std::pair<int, int>> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> fields = HistoryTextPage::statFields(tasks.filePath(tid + QStringLiteral("/stat")));
        if (fields.size() > 38)
            out.append({fields[19 - 3].toInt(), fields[41 - 3].toInt()});
    }
    return out;
}

bool finishes(const QFuture<QString> &future, int ms)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, ms);
}

} // namespace

TEST(HistoryTextWorker, TheChildReadsTheTextAndEndsOnceIdle)
{
    HistoryTextWorker worker(app, {QString::fromLatin1(HistoryTextWorker::argument)}, std::chrono::milliseconds(300));
    const QFuture<QString> reading = worker.read(words());
    ASSERT_TRUE(finishes(reading, 60000));
    EXPECT_TRUE(reading.result().contains(QStringLiteral("reads 2026"))) << reading.result().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.running(); }, 5000)) << "the idle child did not end";
    // Another child for the next picture, which is not 32-bit on the way in.
    const QFuture<QString> again = worker.read(words().convertToFormat(QImage::Format_Grayscale8));
    ASSERT_TRUE(finishes(again, 60000));
    EXPECT_TRUE(again.result().contains(QStringLiteral("2026"))) << again.result().toStdString();
}

TEST(HistoryTextWorker, AWholeScreenOfTextIsReadToItsLastLineAtIdlePriority)
{
    const QString last = QStringLiteral("Line 44: the kiwi ledger closes this page");
    HistoryTextWorker worker(app, {QString::fromLatin1(HistoryTextWorker::argument)});
    const QFuture<QString> reading = worker.read(HistoryTextPage::screenOfText(44, last));
    ASSERT_TRUE(worker.running());
    // Every thread the child starts for the reading runs as low as it can.
    QList<std::pair<int, int>> seen;
    for (QDeadlineTimer deadline(240000); !reading.isFinished(); ) {
        ASSERT_FALSE(deadline.hasExpired()) << "the page was not read in time";
        for (const auto &priority : threadPriorities(worker.processId()))
            if (!seen.contains(priority))
                seen << priority;
        QTest::qWait(100);
    }
    EXPECT_EQ(seen, (QList<std::pair<int, int>>{{19, SCHED_IDLE}}));
    HistoryEntry entry;
    entry.text = reading.result();
    EXPECT_TRUE(entry.matches(QStringLiteral("kiwi ledger"))) << entry.text->toStdString();
    EXPECT_TRUE(entry.matches(QStringLiteral("Line 43"))) << entry.text->toStdString();
    // Top to bottom.
    EXPECT_LT(entry.text->indexOf(QStringLiteral("Line 1:")), entry.text->indexOf(QStringLiteral("kiwi")));
}

// Its peak memory is the bench's to measure; what keeps it low is that the engines of one
// language set at most stay started, while the text is still read in full.
TEST(HistoryTextWorker, TheChildsReadingKeepsOneEngineStarted)
{
    QImage page(900, 160, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(30);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(30, 60, QStringLiteral("季度报告列出了三月的数字"));
        painter.drawText(30, 130, QStringLiteral("Mirvelta reads 2026"));
    }
    const std::unique_ptr<TextRecognition::TesseractEngine> engine = HistoryTextWorker::makeEngine();
    const QString text = TextRecognition::recognize(page, QImageIOHandler::TransformationNone, true, *engine).result();
    EXPECT_TRUE(text.contains(QStringLiteral("季度报告"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("reads 2026"))) << text.toStdString();
    EXPECT_EQ(engine->idleEngines(), 1) << "the engines of several language sets stayed started";
}

TEST(HistoryTextWorker, AChildThatFailsFailsTheRead)
{
    const QString shell = QStringLiteral("/bin/sh");
    struct Case {
        const char *what;
        QString program;
        QStringList arguments;
    };
    // The sleeps are exec'd: a shell's own child would outlive the kill and hold the test's output open.
    const Case cases[] = {
        {"exits", shell, {"-c", "exit 3"}},
        {"crashes", shell, {"-c", "kill -SEGV $$"}},
        {"cannot start", QStringLiteral("/nonexistent/reader"), {}},
        {"answers nonsense", shell, {"-c", "printf 'this is no answer'; exec sleep 20"}},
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
    HistoryTextWorker worker(QStringLiteral("/bin/sh"), {"-c", "exec sleep 20"});
    const QFuture<QString> reading = worker.read(words());
    QTest::qWait(200);
    EXPECT_FALSE(reading.isFinished());
    worker.stop();
    EXPECT_TRUE(reading.isFinished());
    EXPECT_TRUE(reading.isCanceled());
    EXPECT_FALSE(worker.running());
}
