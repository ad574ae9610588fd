#include "History/HistoryTextWorker.h"

#include "Logging/Logging.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionTesseract.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QProcess>
#include <stdexcept>
#include <unistd.h>

// On the pipe, native byte order (both ends are this program on one machine):
//   request: int32 width, height, bytes per line, QImage::Format; then the rows
//   answer:  int32 status (0 read, 1 failed), int32 length; then that many bytes of UTF-8 (the text,
//            or why it failed)
namespace {

constexpr qint64 answerLimit = qint64(64) * 1024 * 1024;
constexpr qint64 pictureLimit = qint64(1) << 31;

// Runs `step` until `size` bytes went through: a pipe reads and writes in parts.
template <typename Step> bool whole(size_t size, Step step)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool readFully(int fd, void *into, size_t size)
{
    return whole(size, [&](size_t done) { return ::read(fd, static_cast<char *>(into) + done, size - done); });
}

bool writeFully(int fd, const void *from, size_t size)
{
    return whole(size, [&](size_t done) { return ::write(fd, static_cast<const char *>(from) + done, size - done); });
}

bool answer(int fd, qint32 status, const QByteArray &text)
{
    const qint32 header[2] = {status, qint32(text.size())};
    return writeFully(fd, header, sizeof header) && writeFully(fd, text.constData(), size_t(text.size()));
}

} // namespace

HistoryTextWorker::HistoryTextWorker(QString program, QStringList arguments, std::chrono::milliseconds idleLimit,
                                     QObject *parent)
    : QObject(parent)
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
    , m_arguments(m_program == QCoreApplication::applicationFilePath() && arguments.isEmpty()
                      ? QStringList{QString::fromLatin1(argument)}
                      : std::move(arguments))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleLimit);
    // The child ends when its input closes; asked nothing more, it never sees a request it would drop.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_process && m_pending.empty())
            m_process->closeWriteChannel();
    });
}

HistoryTextWorker::~HistoryTextWorker() { stop(); }

bool HistoryTextWorker::running() const { return m_process != nullptr; }

qint64 HistoryTextWorker::processId() const { return m_process ? m_process->processId() : 0; }

void HistoryTextWorker::start()
{
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The reading takes whatever processor time nobody else wants, from its first instruction on,
    // and the threads it starts inherit that.
    m_process->setChildProcessModifier([] {
        setpriority(PRIO_PROCESS, 0, 19);
        const sched_param idle{};
        sched_setscheduler(0, SCHED_IDLE, &idle);
    });
    QProcess *process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            takeOutput();
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        if (!m_pending.empty())
            failPending(status == QProcess::CrashExit ? QStringLiteral("the text reader crashed")
                                                      : QStringLiteral("the text reader ended (%1)").arg(code));
        childEnded();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process || error != QProcess::FailedToStart)
            return;
        qCWarning(lcHistory) << "cannot start the text reader" << m_program << process->errorString();
        failPending(QStringLiteral("the text reader cannot start: ") + process->errorString());
        childEnded();
    });
    m_process->start(m_program, m_arguments);
}

void HistoryTextWorker::childEnded()
{
    m_idle.stop();
    m_received.clear();
    m_process->deleteLater();
    m_process = nullptr;
}

QFuture<QString> HistoryTextWorker::read(const QImage &image)
{
    QPromise<QString> promise;
    promise.start();
    QFuture<QString> future = promise.future();
    const QImage pixels = image.depth() == 32 && image.colorTable().isEmpty()
                              ? image
                              : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                              : QImage::Format_RGB32);
    if (pixels.isNull() || pixels.sizeInBytes() >= pictureLimit) {
        promise.setException(std::make_exception_ptr(std::runtime_error("no picture to read")));
        promise.finish();
        return future;
    }
    if (!m_process)
        start();
    if (!m_process) { // could not even start: the promises were failed already
        promise.setException(std::make_exception_ptr(std::runtime_error("the text reader cannot start")));
        promise.finish();
        return future;
    }
    m_idle.stop();
    const qint32 header[4] = {pixels.width(), pixels.height(), qint32(pixels.bytesPerLine()), qint32(pixels.format())};
    m_process->write(reinterpret_cast<const char *>(header), sizeof header);
    m_process->write(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
    m_pending.push_back(std::move(promise));
    return future;
}

void HistoryTextWorker::takeOutput()
{
    m_received += m_process->readAllStandardOutput();
    while (m_received.size() >= qsizetype(sizeof(qint32)) * 2) {
        qint32 header[2];
        std::memcpy(header, m_received.constData(), sizeof header);
        if (header[1] < 0 || header[1] > answerLimit || m_pending.empty() || header[0] < 0 || header[0] > 1) {
            qCWarning(lcHistory) << "the text reader answered nonsense; it is ended";
            failPending(QStringLiteral("the text reader answered nonsense"));
            m_process->kill(); // its end is taken as any other
            return;
        }
        if (m_received.size() < qsizetype(sizeof header) + header[1])
            break;
        const QString text = QString::fromUtf8(m_received.constData() + sizeof header, header[1]);
        m_received.remove(0, qsizetype(sizeof header) + header[1]);
        QPromise<QString> promise = std::move(m_pending.front());
        m_pending.pop_front();
        if (header[0] == 0)
            promise.addResult(text);
        else
            promise.setException(std::make_exception_ptr(std::runtime_error(text.toStdString())));
        promise.finish();
    }
    if (m_pending.empty())
        m_idle.start();
}

void HistoryTextWorker::failPending(const QString &why)
{
    for (QPromise<QString> &promise : m_pending) {
        promise.setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
        promise.finish();
    }
    m_pending.clear();
}

void HistoryTextWorker::stop()
{
    m_idle.stop();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        if (!m_process->waitForFinished(2000))
            qCWarning(lcHistory) << "the text reader did not end when told";
        delete m_process;
        m_process = nullptr;
    }
    m_received.clear();
    for (QPromise<QString> &promise : m_pending) {
        promise.future().cancel();
        promise.finish();
    }
    m_pending.clear();
}

std::unique_ptr<TextRecognition::TesseractEngine> HistoryTextWorker::makeEngine()
{
    // A Chinese set's engine holds 45 to 60 MiB, and a page is read in up to four such sets one
    // after another: kept, they add up to more than everything else the reading needs; started
    // again, each costs 0.1 to 0.3 s of the several seconds a full page takes.
    using TextRecognition::TesseractEngine;
    return std::make_unique<TesseractEngine>(QString(), std::chrono::minutes(1), std::chrono::seconds(20),
                                             TesseractEngine::Keeping::oneSet);
}

int HistoryTextWorker::serve()
{
    // Blocks from 128 KiB up (pictures, the network's buffers) are mapped on their own and go back
    // to the system when freed. glibc raises that limit after the first large block is freed, and
    // then keeps such blocks in the heap, where the holes they leave beside the engines made the
    // peak grow from page to page (142 MiB after 18 pages; 127 MiB from the first with this).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Every line in every script, however long the page: the text is for finding the capture
    // again, and a line left out is a capture never found by it.
    const std::unique_ptr<TextRecognition::TesseractEngine> engine = makeEngine();
    // Answers go out on a private copy of standard output; anything a library prints goes to errors.
    const int out = ::dup(STDOUT_FILENO);
    if (out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        qCCritical(lcHistory) << "text reader: cannot set up its output:" << strerror(errno);
        return 1;
    }
    for (;;) {
        qint32 header[4];
        if (!readFully(STDIN_FILENO, header, sizeof header))
            return 0; // the app closed the pipe: idle, quitting or gone
        const auto [width, height, bytesPerLine, format] = header;
        const auto pixelFormat = QImage::Format(format);
        const bool fits = width > 0 && height > 0 && qint64(bytesPerLine) >= qint64(width) * 4 && format > QImage::Format_Invalid &&
                          format < QImage::NImageFormats &&
                          QImage::toPixelFormat(pixelFormat).bitsPerPixel() == 32 &&
                          qint64(bytesPerLine) * height < pictureLimit;
        if (!fits) {
            qCCritical(lcHistory) << "text reader: a request it cannot read" << width << height << bytesPerLine
                                  << format;
            return 1;
        }
        QImage image(width, height, pixelFormat);
        if (image.isNull() || image.bytesPerLine() != bytesPerLine) {
            // Rows of another length: read them one at a time into the image's own.
            if (image.isNull())
                return 1;
            QByteArray row(bytesPerLine, Qt::Uninitialized);
            for (int y = 0; y < height; ++y) {
                if (!readFully(STDIN_FILENO, row.data(), size_t(bytesPerLine)))
                    return 0;
                std::memcpy(image.scanLine(y), row.constData(), size_t(width) * 4);
            }
        } else if (!readFully(STDIN_FILENO, image.bits(), size_t(image.sizeInBytes()))) {
            return 0;
        }
        bool sent = false;
        try {
            QFuture<QString> reading =
                TextRecognition::recognize(image, QImageIOHandler::TransformationNone, true, *engine);
            image = QImage();
            reading.waitForFinished();
            sent = reading.resultCount() > 0 ? answer(out, 0, reading.result().toUtf8())
                                             : answer(out, 1, QByteArrayLiteral("no text came back"));
        } catch (const std::exception &error) {
            sent = answer(out, 1, QByteArray(error.what()));
        } catch (...) {
            sent = answer(out, 1, QByteArrayLiteral("the recognition failed"));
        }
        if (!sent)
            return 0; // the app is gone
    }
}
