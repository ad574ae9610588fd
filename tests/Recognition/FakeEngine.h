#pragma once

// What the recognition tests share: an engine that reads what the test gives it, and pages to
// read.

#include "Recognition/TextRecognition.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <QFont>
#include <QFontMetrics>
#include <QFuture>
#include <QPainter>
#include <utility>

namespace TextRecognitionTesting {

using namespace TextRecognition;


// Stands in for the recogniser: finds the lines of all its readings and reads each line as the
// piece of that language set with the same box (empty text when it has none); counts passes,
// and can hold a pass until the test lets it go or the request is cancelled.
class FakeEngine : public Engine {
public:
    std::map<Languages, Pieces> readings;
    std::map<Languages, RecognitionError> failures;
    std::map<Languages, double> confidence; // of each piece read, 90 unless set
    std::map<QString, double> confidenceOf; // of the pieces with this text, before `confidence`
    std::map<QString, Words> wordsOf; // of the pieces with this text
    std::optional<QList<QRectF>> lines; // what findLines finds, else the boxes of all readings
    std::optional<Languages> holds; // the pass that waits
    std::function<void(Languages)> afterRead; // runs as a pass finishes

    QList<QRectF> findLines(const QImage &image, const CancelCheck &) override
    {
        std::lock_guard lock(m_mutex);
        m_sizes.append(image.size());
        m_pages.append(image);
        if (lines)
            return *lines;
        QList<QRectF> boxes;
        for (const auto &[languages, pieces] : readings)
            for (const Piece &p : pieces)
                if (!boxes.contains(p.box))
                    boxes.append(p.box);
        std::reverse(boxes.begin(), boxes.end()); // the engine's order is not the reading order
        return boxes;
    }

    Reading read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                 const CancelCheck &cancelled) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_pages.append(image);
            ++m_calls[languages];
            m_mostAtOnce[languages] = std::max(m_mostAtOnce[languages], ++m_atOnce[languages]);
            m_lines[languages] += lines.size();
            if (holds == languages) {
                m_entered = true;
                m_changed.notify_all();
                while (!m_released && !cancelled())
                    m_changed.wait_for(lock, std::chrono::milliseconds(1));
                m_sawCancel = cancelled();
            }
        }
        struct Ended {
            FakeEngine &engine;
            Languages languages;
            ~Ended()
            {
                std::lock_guard lock(engine.m_mutex);
                --engine.m_atOnce[languages];
            }
        } ended{*this, languages};
        if (afterRead)
            afterRead(languages);
        if (auto f = failures.find(languages); f != failures.end())
            throw f->second;
        Reading reading;
        // Read-only: passes read on several threads at once, and a non-const look at a shared list
        // would detach it under the others (a lookup by [] would even insert).
        const auto known = std::as_const(readings).find(languages);
        for (const QRectF &line : lines) {
            Piece piece{line, {}};
            if (known != readings.end())
                for (const Piece &p : known->second)
                    if (p.box == line)
                        piece = p;
            reading.pieces.append(piece);
            reading.confidences.append(piece.text.isEmpty()             ? -1
                                       : confidenceOf.count(piece.text) ? confidenceOf.at(piece.text)
                                       : confidence.count(languages)    ? confidence[languages]
                                                                        : 90);
            reading.words.append(wordsOf.count(piece.text) ? wordsOf.at(piece.text) : Words{});
        }
        return reading;
    }

    int calls(Languages languages)
    {
        std::lock_guard lock(m_mutex);
        return m_calls[languages];
    }
    // Lines read in a language set, over all its passes.
    int linesRead(Languages languages)
    {
        std::lock_guard lock(m_mutex);
        return int(m_lines[languages]);
    }
    // The most passes of a language set that ran at the same time.
    int mostAtOnce(Languages languages)
    {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce[languages];
    }
    QList<QSize> sizes()
    {
        std::lock_guard lock(m_mutex);
        return m_sizes;
    }
    // The images that finding lines and every pass were given.
    QList<QImage> pages()
    {
        std::lock_guard lock(m_mutex);
        return m_pages;
    }
    bool sawCancel()
    {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Languages, int> m_calls;
    std::map<Languages, qsizetype> m_lines;
    std::map<Languages, int> m_atOnce, m_mostAtOnce;
    QList<QSize> m_sizes;
    QList<QImage> m_pages;
    bool m_entered = false, m_released = false, m_sawCancel = false;
};

inline const QImage image = [] {
    QImage i(200, 100, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}();

inline Piece at(double y, const QString &text) { return Piece{QRectF(0.1, y, 0.5, 0.05), text}; }

template <typename T> T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

// A page with `text` drawn in `family`, and the box of its ink.
inline std::pair<QImage, QRectF> drawnPage(const QString &text, const QString &family)
{
    QImage page(360, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font(family);
    font.setPixelSize(28);
    const QPoint origin(20, 20 + QFontMetrics(font).ascent());
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    const QRect ink = QFontMetrics(font).tightBoundingRect(text).translated(origin);
    return {page, QRectF(ink.x() / 360.0, ink.y() / 80.0, ink.width() / 360.0, ink.height() / 80.0)};
}

} // namespace TextRecognitionTesting
