// The recognised text of each entry, for search: one recognition at a time, in the background.
//
// Results come back to the main thread as queued calls and through a future watcher, never as a
// continuation attached on this thread: attaching one to a future that is finishing can block the
// caller for good in Qt 6.4.
#include "History/HistoryStore.h"

#include "History/HistoryTextWorker.h"
#include "Logging/Logging.h"
#include "Threads/BoundedWait.h"

#include <malloc.h>
#include <QFutureWatcher>

// The whole paragraph text, read by a child process at idle priority.
HistoryStore::Recognizer HistoryStore::defaultRecognizer()
{
    m_textWorker = std::make_unique<HistoryTextWorker>();
    return [worker = m_textWorker.get()](const QImage &image) { return worker->read(image); };
}

void HistoryStore::recognizeText(const QUuid &id)
{
    m_recognitionQueue.enqueue(id);
    recognizeNext();
}

void HistoryStore::queueMissingText()
{
    for (const HistoryEntry &e : std::as_const(m_entries))
        if (!(e.text && e.textComplete) && e.textFailures < textAttempts)
            m_backlog.enqueue(e.id);
    if (!m_backlog.isEmpty())
        qCInfo(lcHistory) << m_backlog.size() << "history entries wait for their text";
    QMetaObject::invokeMethod(this, &HistoryStore::recognizeNext, Qt::QueuedConnection);
}

// A recognition cut off by quitting stores nothing, so the next launch reads that entry again.
bool HistoryStore::stopRecognition(QDeadlineTimer deadline)
{
    m_recognitionStopped = true;
    m_recognitionQueue.clear();
    m_backlog.clear();
    if (m_textWorker)
        m_textWorker->stop(); // cancels the reading it was doing
    if (!BoundedWait::block(deadline, [this] { return m_recognition.isFinished(); })) {
        qCWarning(lcHistory) << "quitting while a text recognition still runs";
        return false;
    }
    return true;
}

qsizetype HistoryStore::indexNear(const QUuid &id, qsizetype hint) const
{
    // The backlog is queued in list order, so the next entry is almost always the one after the last.
    for (qsizetype i : {hint, hint + 1, hint - 1})
        if (i >= 0 && i < m_entries.size() && m_entries[i].id == id)
            return i;
    return indexOf(id);
}

// Starts the next recognition when none runs: the image is read on a worker, handed back here,
// and released once the recognizer has its own copy.
void HistoryStore::recognizeNext()
{
    while (!m_recognitionStopped && !m_recognizing && !(m_recognitionQueue.isEmpty() && m_backlog.isEmpty())) {
        const QUuid id = (m_recognitionQueue.isEmpty() ? m_backlog : m_recognitionQueue).dequeue();
        const qsizetype i = indexNear(id, m_recognitionHint + 1);
        if (i < 0 || (m_entries[i].text && m_entries[i].textComplete))
            continue;
        m_recognitionHint = i;
        m_recognizing = true;
        // The destructor waits for the workers before the object goes, so `this` outlives the call.
        m_work.start([this, id, file = imagePath(id)] {
            QImage image = readImage(file);
            QMetaObject::invokeMethod(
                this, [this, id, image = std::move(image)]() mutable { recognize(id, std::move(image)); },
                Qt::QueuedConnection);
        });
        return;
    }
    if (!m_recognizing && !m_recognitionStopped)
        recognitionDrained();
}

void HistoryStore::recognize(const QUuid &id, QImage image)
{
    if (m_recognitionStopped || indexNear(id, m_recognitionHint) < 0)
        return finishRecognition(id, TextOutcome::abandoned, {});
    if (image.isNull())
        return finishRecognition(id, TextOutcome::failed, {});
    m_recognition = m_recognize(image);
    image = QImage();
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        QFuture<QString> done = watcher->future();
        try {
            if (done.resultCount() == 0) {
                done.waitForFinished(); // rethrows the failure the future carries, if any
                qCDebug(lcHistory) << "text recognition for" << id << "ended without a result";
                return finishRecognition(id, TextOutcome::abandoned, {});
            }
            finishRecognition(id, TextOutcome::read, done.resultAt(0));
        } catch (const std::exception &error) {
            qCWarning(lcHistory) << "text recognition failed for" << id << ":" << error.what();
            finishRecognition(id, TextOutcome::failed, {});
        } catch (...) {
            qCWarning(lcHistory) << "text recognition failed for" << id;
            finishRecognition(id, TextOutcome::failed, {});
        }
    });
    watcher->setFuture(m_recognition);
}

void HistoryStore::finishRecognition(const QUuid &id, TextOutcome outcome, const QString &text)
{
    m_recognizing = false;
    const qsizetype i = outcome == TextOutcome::abandoned ? -1 : indexNear(id, m_recognitionHint);
    if (i >= 0) {
        if (outcome == TextOutcome::read) {
            m_entries[i].text = text;
            m_entries[i].textComplete = true;
        } else
            ++m_entries[i].textFailures;
        if (outcome == TextOutcome::read)
            emit entriesChanged();
        saveTextLater();
    }
    // On a later turn, so that a long backlog never keeps the event loop from signals and input.
    QMetaObject::invokeMethod(this, &HistoryStore::recognizeNext, Qt::QueuedConnection);
}

// Texts of a backlog are saved every few seconds rather than once per entry; the index of a large
// history is megabytes.
void HistoryStore::saveTextLater()
{
    m_textUnsaved = true;
    if (!m_textSaveTimer.isActive())
        m_textSaveTimer.start();
}

void HistoryStore::recognitionDrained()
{
    m_textSaveTimer.stop();
    if (m_textUnsaved)
        saveIndex();
    // The engines' and images' memory goes back to the system once the backlog is done.
    malloc_trim(0);
}
