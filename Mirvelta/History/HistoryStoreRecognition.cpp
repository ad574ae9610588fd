// The recognised text of each entry, for search: one recognition at a time, in the background.
#include "History/HistoryStore.h"

#include "Logging/Logging.h"
#include "Recognition/TextRecognition.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>

// Paragraph text, read in background mode.
HistoryStore::Recognizer HistoryStore::defaultRecognizer()
{
    return [](const QImage &image) {
        return TextRecognition::recognize(image, QImageIOHandler::TransformationNone, true);
    };
}

void HistoryStore::recognizeText(const QUuid &id)
{
    m_recognitionQueue.enqueue(id);
    recognizeNext();
}

// A failed recognition leaves the text absent, so the next launch tries that entry again.
bool HistoryStore::stopRecognition(QDeadlineTimer deadline)
{
    m_recognitionStopped = true;
    m_recognitionQueue.clear();
    while (!m_recognition.isFinished()) {
        if (deadline.hasExpired()) {
            qCWarning(lcHistory) << "quitting while a text recognition still runs";
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

void HistoryStore::recognizeNext()
{
    while (!m_recognitionStopped && !m_recognizing && !m_recognitionQueue.isEmpty()) {
        const QUuid id = m_recognitionQueue.dequeue();
        if (indexOf(id) < 0)
            continue;
        m_recognizing = true;
        const auto finish = [this](const QUuid &id, std::optional<QString> text) {
            m_recognizing = false;
            const qsizetype i = indexOf(id);
            if (text && i >= 0) {
                m_entries[i].text = std::move(text);
                emit entriesChanged();
                saveIndex();
            }
            recognizeNext();
        };
        QtConcurrent::run(&m_work, [file = imagePath(id)] {
            return readImage(file);
        }).then(this, [this, id, finish](const QImage &image) {
            if (m_recognitionStopped || image.isNull() || indexOf(id) < 0)
                return finish(id, std::nullopt);
            m_recognition = m_recognize(image);
            m_recognition
                .then(this,
                      [id, finish](QFuture<QString> done) {
                          try {
                              finish(id, done.result());
                          } catch (const std::exception &error) {
                              qCWarning(lcHistory) << "text recognition failed for" << id << ":" << error.what();
                              finish(id, std::nullopt);
                          } catch (...) {
                              qCWarning(lcHistory) << "text recognition failed for" << id;
                              finish(id, std::nullopt);
                          }
                      })
                .onCanceled(this, [id, finish] {
                    qCDebug(lcHistory) << "text recognition for" << id << "was cancelled";
                    finish(id, std::nullopt);
                });
        });
    }
}
