#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QTimer>

class QProcess;
namespace TextRecognition {
class TesseractEngine;
}

// Reads the history's search text in a child process of this program: the engines, their libraries
// and the reading's peak memory live there, and the child ends once it has been idle a while, so
// the app stays small after every capture. A picture that crashes the engines fails its entry, not
// the app. The child runs at nice 19 under SCHED_IDLE, so reading a whole page of text never slows
// what the user does.
//
// Both ends of the pipe are here: `read` on the app's main thread, `serve` as the child's main.
class HistoryTextWorker : public QObject {
    Q_OBJECT

public:
    // The argument that makes this program the child.
    static constexpr char argument[] = "--history-text-worker";
    static constexpr std::chrono::milliseconds defaultIdleLimit{20000};

    // Runs `program` with `arguments` as the child; by default this program with `argument`.
    explicit HistoryTextWorker(QString program = {}, QStringList arguments = {},
                               std::chrono::milliseconds idleLimit = defaultIdleLimit, QObject *parent = nullptr);
    ~HistoryTextWorker() override;

    // The paragraph text of `image`, starting the child when none runs. The future fails when the
    // child cannot start, dies or answers nonsense, and is cancelled by `stop`. Main thread.
    QFuture<QString> read(const QImage &image);
    // Ends the child now; pending reads are cancelled. Main thread.
    void stop();
    // Whether a child is running.
    bool running() const;
    // The running child's process id, or 0.
    qint64 processId() const;

    // The child's main: answers requests on standard input until it closes. Returns the exit code.
    static int serve();
    // The recogniser the child reads with: it keeps one language set's engine started at a time,
    // so that the child's peak memory holds one Chinese engine rather than all of them.
    static std::unique_ptr<TextRecognition::TesseractEngine> makeEngine();

private:
    void start();
    void takeOutput();
    void failPending(const QString &why);
    void childEnded();

    QString m_program;
    QStringList m_arguments;
    QProcess *m_process = nullptr;
    QByteArray m_received;
    std::deque<QPromise<QString>> m_pending; // answers come in the order asked
    QTimer m_idle; // closes the child's input once nothing was asked for this long
};
