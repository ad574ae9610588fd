#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <QList>
#include <QRectF>
#include <vector>

class QThreadPool;

namespace TextRecognition {

// Thrown inside a request when it finds itself cancelled; caught where the request started.
struct Cancelled {};

// Lowers the calling thread for background work, once per thread.
void lowerThisThreadOnce();

// Some of a page's lines to read in one language set.
struct LineRequest {
    QList<qsizetype> which;
    Languages languages;
};

// Reads each request's lines of `boxes` on the pool; reading i has one piece per entry of
// requests[i].which, in its order. Throws Cancelled once `cancelled` answers true.
std::vector<Reading> readLines(Engine &engine, const QImage &image, const QList<QRectF> &boxes,
                               const std::vector<LineRequest> &requests, bool inBackground, QThreadPool &pool,
                               const CancelCheck &cancelled);
// The lines `which` of `boxes`, read in `languages`.
Reading readLines(Engine &engine, const QImage &image, const QList<QRectF> &boxes, const QList<qsizetype> &which,
                  Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled);

} // namespace TextRecognition
