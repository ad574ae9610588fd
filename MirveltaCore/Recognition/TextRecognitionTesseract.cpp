#include "Recognition/TextRecognitionTesseract.h"

#include "Recognition/TextRecognitionCharacters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <vector>

namespace TextRecognition {
namespace {

// Sparse-text layout finds lines but needs room around them: on a tight crop its first line comes
// out as noise. The margin is painted in the image's edge colour, so it adds no edges of its own.
constexpr int kMargin = 32;
// Screen text carries no resolution; a fixed one keeps the engine from guessing (and logging).
constexpr int kResolution = 96;

const char *languageSet(Languages languages)
{
    switch (languages) {
    case Languages::simplifiedEnglish: return "chi_sim+eng";
    case Languages::traditionalEnglish: return "chi_tra+eng";
    case Languages::english: return "eng";
    }
    return "eng";
}

// The library runs parts of its network on OpenMP threads, which only slows it down when several
// recognitions run side by side. OMP_THREAD_LIMIT is read when libgomp loads, before main, so
// each recognition thread switches nested parallel regions off for itself instead.
void keepOpenMpToThisThread()
{
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    using SetLevels = void (*)(int);
    if (auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

// The image as the engine reads it: grey, dark text on a light ground, inside a margin.
struct Page {
    QImage grey;
    int margin = 0;
    int width = 0; // of the image as given
    int height = 0;
};

int edgeLevel(const QImage &grey)
{
    std::array<int, 256> histogram{};
    int w = grey.width(), h = grey.height(), count = 0;
    auto add = [&](int x, int y) {
        ++histogram[grey.constScanLine(y)[x]];
        ++count;
    };
    for (int x = 0; x < w; ++x) {
        add(x, 0);
        if (h > 1)
            add(x, h - 1);
    }
    for (int y = 1; y + 1 < h; ++y) {
        add(0, y);
        if (w > 1)
            add(w - 1, y);
    }
    for (int level = 0, seen = 0; level < 256; ++level) {
        seen += histogram[level];
        if (2 * seen > count)
            return level;
    }
    return 255;
}

Page prepare(const QImage &image)
{
    QImage opaque = image;
    if (image.hasAlphaChannel()) { // over white, pixel for pixel whatever its device pixel ratio
        QImage source = image;
        source.setDevicePixelRatio(1);
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, source);
    }
    QImage grey = opaque.convertToFormat(QImage::Format_Grayscale8);
    int edge = edgeLevel(grey);
    if (edge < 128) { // light text on a dark ground
        grey.invertPixels();
        edge = 255 - edge;
    }

    Page page;
    page.margin = kMargin;
    page.width = image.width();
    page.height = image.height();
    page.grey = QImage(grey.width() + 2 * kMargin, grey.height() + 2 * kMargin, QImage::Format_Grayscale8);
    page.grey.fill(edge);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(page.grey.scanLine(y + kMargin) + kMargin, grey.constScanLine(y), size_t(grey.width()));
    return page;
}

bool cancelCallback(void *check, int) { return (*static_cast<const CancelCheck *>(check))(); }

QString takeText(char *text)
{
    QString s = QString::fromUtf8(text);
    delete[] text;
    return s;
}

// The mean word confidence weighted by each word's CJK characters, where the Simplified and
// Traditional readings differ; Latin words, read alike by both, would only add noise. A reading
// without CJK characters weighs all its visible characters instead.
double confidence(tesseract::TessBaseAPI &api)
{
    double cjkSum = 0, allSum = 0;
    qsizetype cjk = 0, all = 0;
    std::unique_ptr<tesseract::ResultIterator> word(api.GetIterator());
    if (!word)
        return 0;
    do {
        double c = word->Confidence(tesseract::RIL_WORD);
        for (char32_t s : takeText(word->GetUTF8Text(tesseract::RIL_WORD)).toUcs4()) {
            if (isCJK(s)) {
                cjkSum += c;
                ++cjk;
            }
            if (!isWhitespace(s)) {
                allSum += c;
                ++all;
            }
        }
    } while (word->Next(tesseract::RIL_WORD));
    if (cjk > 0)
        return cjkSum / double(cjk);
    return all > 0 ? allSum / double(all) : 0;
}

} // namespace

struct TesseractEngine::Pool {
    QString dataPath;
    std::mutex mutex;
    std::map<Languages, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle;
    bool closed = false;

    std::unique_ptr<tesseract::TessBaseAPI> acquire(Languages languages)
    {
        {
            std::lock_guard lock(mutex);
            auto &engines = idle[languages];
            if (!engines.empty()) {
                auto api = std::move(engines.back());
                engines.pop_back();
                return api;
            }
        }
        // The library's progress notes ("Detected 12 diacritics") go to a global log file setting;
        // set it once, before any engine starts, since engines read it from other threads.
        static std::once_flag quiet;
        std::call_once(quiet, [] { tesseract::TessBaseAPI().SetVariable("debug_file", "/dev/null"); });
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        QByteArray path = dataPath.toLocal8Bit();
        if (api->Init(dataPath.isEmpty() ? nullptr : path.constData(), languageSet(languages), tesseract::OEM_LSTM_ONLY)
            != 0)
            throw RecognitionError(RecognitionError::languageUnavailable, languageSet(languages));
        // A set starts as long as its first language loads; a missing second one would only
        // read worse, so it counts as missing too.
        std::vector<std::string> loaded;
        api->GetLoadedLanguagesAsVector(&loaded);
        QStringList missing;
        for (const QString &language : QString::fromLatin1(languageSet(languages)).split('+')) {
            if (std::find(loaded.begin(), loaded.end(), language.toStdString()) == loaded.end())
                missing << language;
        }
        if (!missing.isEmpty())
            throw RecognitionError(RecognitionError::languageUnavailable, missing.join('+'));
        api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        return api;
    }

    // After this, engines that come back are ended instead of kept.
    void close()
    {
        std::lock_guard lock(mutex);
        idle.clear();
        closed = true;
    }

    // Keeps as many idle engines as requests ever ran at once, up to one per recognition thread.
    void release(Languages languages, std::unique_ptr<tesseract::TessBaseAPI> api)
    {
        api->Clear();
        std::lock_guard lock(mutex);
        auto &engines = idle[languages];
        if (!closed && int(engines.size()) < std::max(2, QThread::idealThreadCount()))
            engines.push_back(std::move(api));
    }
};

TesseractEngine::TesseractEngine(QString dataPath) : m_pool(std::make_unique<Pool>())
{
    m_pool->dataPath = std::move(dataPath);
}

TesseractEngine::~TesseractEngine() = default;

TesseractEngine &TesseractEngine::shared()
{
    // Never destroyed: the library's shared dictionaries are static objects made after this one,
    // so they would go first. The started engines are handed back while the application ends.
    static TesseractEngine *engine = [] {
        qAddPostRoutine([] { shared().m_pool->close(); });
        return new TesseractEngine;
    }();
    return *engine;
}

Reading TesseractEngine::read(const QImage &image, Languages languages, const CancelCheck &cancelled)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw RecognitionError(RecognitionError::engineFailed, QStringLiteral("empty image"));
    keepOpenMpToThisThread();
    Page page = prepare(image);
    if (cancelled())
        return {};

    auto api = m_pool->acquire(languages);
    api->SetImage(page.grey.constBits(), page.grey.width(), page.grey.height(), 1, int(page.grey.bytesPerLine()));
    api->SetSourceResolution(kResolution);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelCallback;
    monitor.cancel_this = const_cast<CancelCheck *>(&cancelled);
    int status = api->Recognize(&monitor);
    if (cancelled()) {
        m_pool->release(languages, std::move(api));
        return {};
    }
    if (status != 0)
        throw RecognitionError(RecognitionError::engineFailed, QString::fromLatin1(languageSet(languages)));

    Reading reading;
    double w = page.width, h = page.height;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            QString text = takeText(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            while (text.endsWith('\n')) // line and paragraph separators
                text.chop(1);
            if (text.trimmed().isEmpty())
                continue;
            int l, t, r, b;
            if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b))
                continue;
            QRectF box(QPointF((l - page.margin) / w, (t - page.margin) / h),
                       QPointF((r - page.margin) / w, (b - page.margin) / h));
            box = box.intersected(QRectF(0, 0, 1, 1));
            if (box.isEmpty())
                continue;
            reading.pieces.append(Piece{box, text});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }

    reading.confidence = confidence(*api);
    m_pool->release(languages, std::move(api));
    return reading;
}

} // namespace TextRecognition
