#include "Recognition/TextRecognitionTesseract.h"

#include "Recognition/TextRecognitionFragments.h"
#include "Recognition/TextRecognitionLineBoxes.h"
#include "Recognition/TextRecognitionOpenMp.h"
#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <malloc.h>
#include <map>
#include <mutex>
#include <QCoreApplication>
#include <QThread>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>
#include <vector>

namespace TextRecognition {
namespace {

// Room around the page for layout analysis, which misses text that touches the edge.
constexpr int kLayoutMargin = 16;
// A gap in a found line at least this many times its height parts two pieces (a side bar's label
// and the pane's heading on one baseline), so that columns can be told apart.
constexpr double kPieceGap = 2.0;
// A gap in a found line at least this many times its height parts it where other lines start
// below or above the gap: a table's columns.
constexpr double kColumnGap = 1.0;
// The height of a ground (a bubble or button) that is read row by row when layout analysis finds
// no line on it; dense glyphs of light text on a dark page make smaller ones.
constexpr int kBandGround = 20;
// The lowest bar of another level than the page's that is laid out on its own: room for a line of
// 11 px text.
constexpr int kBar = 16;
// Lines whose ink is lower than this (Latin text and figures of 12 to 13 px type) are read at twice
// the size: the engine loses the thin strokes of smaller ones. Chinese lines of the same type are
// taller and read worse when enlarged.
constexpr int kUpscaleBelow = 12;
// Solid shapes (avatars, icons) at least this wide and high are painted over before lines are
// found: the smallest avatar beside 11 px text is about 26 px, and no glyph's stroke at screen sizes
// is solid over this much.
constexpr int kSolidShape = 18;
// A found line at most this high and many times wider is a rule or the edge of a ground, not text:
// read, it costs as much as a line of text and comes back as noise.
constexpr int kRuleHeight = 3;
constexpr int kRuleLength = 16;
// Screen text carries no resolution; a fixed one keeps the engine from guessing (and logging).
constexpr int kResolution = 96;

const char *languageSet(Languages languages)
{
    switch (languages) {
    case Languages::simplifiedEnglish: return "chi_sim+eng";
    case Languages::traditionalEnglish: return "chi_tra+eng";
    case Languages::english: return "eng";
    case Languages::simplified: return "chi_sim";
    case Languages::traditional: return "chi_tra";
    }
    return "eng";
}

bool cancelCallback(void *check, int) { return (*static_cast<const CancelCheck *>(check))(); }

QString takeText(char *text)
{
    QString s = QString::fromUtf8(text);
    delete[] text;
    return s;
}

} // namespace

struct TesseractEngine::Pool {
    using Clock = std::chrono::steady_clock;
    using Engines = std::map<Languages, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>>;

    QString dataPath;
    std::chrono::milliseconds idleLimit{};
    std::chrono::milliseconds backgroundIdleLimit{};
    Keeping keeping = Keeping::everySet;
    mutable std::mutex mutex;
    Engines idle;
    bool closed = false;
    Clock::time_point keepUntil;
    // Ends the idle engines once the limit has passed since the last one came back.
    std::condition_variable wake;
    std::thread reaper;

    ~Pool()
    {
        close();
        if (reaper.joinable())
            reaper.join();
    }

    void reap()
    {
        std::unique_lock lock(mutex);
        while (!closed) {
            if (idle.empty()) {
                wake.wait(lock);
                continue;
            }
            wake.wait_until(lock, keepUntil);
            if (closed || idle.empty() || Clock::now() < keepUntil)
                continue;
            Engines ended = std::exchange(idle, {});
            lock.unlock();
            ended.clear();
            // The word lists outlive their engines in the library's cache until asked; then the
            // models' memory goes back to the system rather than staying in the heap.
            tesseract::TessBaseAPI::ClearPersistentCache();
            malloc_trim(0);
            lock.lock();
        }
    }

    std::unique_ptr<tesseract::TessBaseAPI> acquire(Languages languages)
    {
        std::unique_ptr<tesseract::TessBaseAPI> kept;
        std::vector<std::unique_ptr<tesseract::TessBaseAPI>> others;
        {
            std::lock_guard lock(mutex);
            for (auto &[set, engines] : idle) {
                if (keeping != Keeping::oneSet || set == languages)
                    continue;
                for (auto &api : engines)
                    others.push_back(std::move(api));
                engines.clear();
            }
            auto &engines = idle[languages];
            if (!engines.empty()) {
                kept = std::move(engines.back());
                engines.pop_back();
            }
        }
        if (!others.empty()) {
            // Their memory goes back to the system, as in reap, before this set's engine runs.
            others.clear();
            tesseract::TessBaseAPI::ClearPersistentCache();
            malloc_trim(0);
        }
        if (kept)
            return kept;
        // The library's progress notes ("Detected 12 diacritics") go to a global log file setting;
        // set it once, before any engine starts, since engines read it from other threads.
        static std::once_flag quiet;
        std::call_once(quiet, [] { tesseract::TessBaseAPI().SetVariable("debug_file", "/dev/null"); });
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        QByteArray path = dataPath.toLocal8Bit();
        // Given to Init, which hands them to every model of the set: set afterwards, they reach its
        // first model alone, and a Chinese set reads what that model is unsure of again in English.
        // Each line is turned dark on light before it is read, so the engine's own second try of
        // every unsure line upside down in grey only costs time.
        // Rows whose blobs are mostly small are dropped as noise otherwise, and the dots and short
        // strokes of Chinese glyphs ("发送", "裁剪") make a short label's row just that: it read as
        // nothing in every language.
        static const std::vector<std::string> names{"tessedit_do_invert", "textord_noise_rejrows"};
        static const std::vector<std::string> values{"0", "0"};
        if (api->Init(dataPath.isEmpty() ? nullptr : path.constData(), languageSet(languages), tesseract::OEM_LSTM_ONLY,
                      nullptr, 0, &names, &values, false)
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
        return api;
    }

    // After this, engines that come back are ended instead of kept.
    void close()
    {
        Engines ended;
        {
            std::lock_guard lock(mutex);
            ended = std::exchange(idle, {});
            closed = true;
        }
        wake.notify_all();
    }

    // Keeps as many idle engines as requests ever ran at once, up to one per recognition thread.
    void release(Languages languages, std::unique_ptr<tesseract::TessBaseAPI> api)
    {
        api->Clear();
        std::lock_guard lock(mutex);
        auto &engines = idle[languages];
        if (!closed && int(engines.size()) < std::max(2, QThread::idealThreadCount()))
            engines.push_back(std::move(api));
        // A user who recognised text may well do it again soon; the history's reading after each
        // capture keeps them only for a burst of captures.
        keepUntil = std::max(keepUntil, Clock::now() + (onBackgroundThread() ? backgroundIdleLimit : idleLimit));
        if (!reaper.joinable() && !closed)
            reaper = std::thread([this] { reap(); });
        wake.notify_all();
    }
};

TesseractEngine::TesseractEngine(QString dataPath, std::chrono::milliseconds idleLimit,
                                 std::chrono::milliseconds backgroundIdleLimit, Keeping keeping)
    : m_pool(std::make_unique<Pool>())
{
    m_pool->dataPath = std::move(dataPath);
    m_pool->idleLimit = idleLimit;
    m_pool->backgroundIdleLimit = std::min(backgroundIdleLimit, idleLimit);
    m_pool->keeping = keeping;
}

int TesseractEngine::idleEngines() const
{
    std::lock_guard lock(m_pool->mutex);
    int count = 0;
    for (const auto &[languages, engines] : m_pool->idle)
        count += int(engines.size());
    return count;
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

namespace {

void setImage(tesseract::TessBaseAPI &api, const QImage &grey)
{
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(kResolution);
}

void checkImage(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw RecognitionError(RecognitionError::engineFailed, QStringLiteral("empty image"));
}

// The words of the last recognition, found in order in `text` (what the engine gave for the
// whole); `toPage` maps a point of the picture read to the page, normalised.
Words wordsOf(tesseract::TessBaseAPI &api, const QString &text, const std::function<QPointF(int, int)> &toPage)
{
    Words words;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return words;
    qsizetype from = 0;
    do {
        if (it->Empty(tesseract::RIL_WORD))
            continue;
        const QString word = takeText(it->GetUTF8Text(tesseract::RIL_WORD)).trimmed();
        int l, t, r, b;
        const qsizetype start = word.isEmpty() ? -1 : text.indexOf(word, from);
        if (start < 0 || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
            continue;
        from = start + word.size();
        words.append(Word{start, word.size(), QRectF(toPage(l, t), toPage(r, b)), it->Confidence(tesseract::RIL_WORD)});
    } while (it->Next(tesseract::RIL_WORD));
    return words;
}

} // namespace

void TesseractEngine::prepare(Languages languages)
{
    // Lines are found with the English engine.
    for (Languages set : {Languages::english, languages})
        m_pool->release(set, m_pool->acquire(set));
}

QList<QRectF> TesseractEngine::findLines(const QImage &image, const CancelCheck &cancelled)
{
    checkImage(image);
    keepOpenMpToThisThread();
    const QImage grey = withoutSolidShapes(greyPage(image), kSolidShape);
    auto api = m_pool->acquire(Languages::english);
    api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    // The lines of `area` of the page, found in it dark on light.
    auto layout = [&](const QRect &area) {
        QList<QRect> boxes;
        const QImage picture = area == grey.rect() ? lineImage(grey, area, kLayoutMargin, pageLevel(grey))
                                                   : lineImage(grey, area, kLayoutMargin);
        setImage(*api, picture);
        std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                int l, t, r, b;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b))
                    boxes.append(QRect(QPoint(l, t), QPoint(r - 1, b - 1))
                                     .translated(area.topLeft() - QPoint(kLayoutMargin, kLayoutMargin))
                                     .intersected(area));
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return boxes;
    };
    QList<QRect> found = layout(grey.rect());
    // Whether found box `f` covers most of `box`.
    auto covers = [](const QRect &f, const QRect &box) {
        const QRect common = f.intersected(box);
        return double(common.width()) * common.height() > 0.5 * double(box.width()) * box.height();
    };
    // Layout analysis at times returns a box over the whole page along with the lines in it: that
    // is no line, and a line found apart inside it is not yet known.
    auto wholePage = [&](const QRect &f, const QRect &box) {
        return f.height() > 3 * box.height() && 10 * f.width() >= 9 * grey.width()
               && 10 * f.height() >= 9 * grey.height();
    };
    auto known = [&](const QRect &box) {
        return std::any_of(found.begin(), found.end(),
                           [&](const QRect &f) { return covers(f, box) && !wholePage(f, box); });
    };
    // Text on a ground of the other polarity is found on its own; a line found around such a
    // ground (the button rather than its label) gives way to what is found inside.
    const QList<QRect> grounds = oppositeGrounds(grey, QSize(16, 12));
    for (const QRect &ground : grounds) {
        if (cancelled())
            break;
        QList<QRect> inside = layout(ground);
        // What layout analysis passes over on a ground with room for a line of text is still text.
        if (inside.isEmpty() && ground.height() >= kBandGround)
            inside = inkBands(grey, ground);
        if (inside.isEmpty())
            continue;
        const double groundArea = double(ground.width()) * ground.height();
        found.removeIf([&](const QRect &box) {
            return ground.contains(box)
                   || (box.contains(ground.adjusted(2, 2, -2, -2))
                       && double(box.width()) * box.height() < 2 * groundArea);
        });
        for (const QRect &box : inside) {
            // A found box over this line, more than twice its height and about the ground's size is
            // the ground and what lies about it taken for one line: it gives way too. (A line of
            // bold glyphs, whose strokes make grounds of their own, is far larger than those.)
            found.removeIf([&](const QRect &f) {
                const QRect common = f.intersected(ground);
                return f.height() > 2 * box.height() && covers(f, box)
                       && 2 * double(common.width()) * common.height() >= groundArea
                       && double(f.width()) * f.height() < 2 * groundArea;
            });
            if (!known(box))
                found.append(box);
        }
    }
    // Bars a little darker or lighter than the page (a title bar, a menu bar) lose their text to
    // layout analysis of the whole page where they cover much of it: it parts ink from ground at one
    // level, which then falls between them and the page. Each is laid out on its own as well.
    for (const QRect &bar : barsOfAnotherLevel(grey, kBar)) {
        if (cancelled())
            break;
        for (const QRect &box : layout(bar))
            if (!known(box))
                found.append(box);
    }
    api->Clear();
    m_pool->release(Languages::english, std::move(api));
    found = withoutPanels(grey, found);

    // Layout analysis often finds only part of a short or sparse line: each is grown over its ink,
    // and a piece that then lies inside another is the same text.
    // A line found on such a ground (a button or bubble, wider than high) stays on it and off its
    // rounded corners when grown: the page around the ground and the page-coloured tips of its
    // corners look like ink to it, and would be read as marks about its text. Grounds about as high
    // as wide are the dense strokes of large bold glyphs, which only keep a grown line off corners.
    // A mark found on its own (an outline icon between a title and the description under it) and
    // a line off its row do not grow over each other: grown, either takes in the other as noise.
    const QList<QRect> wholeLines = fragmentsGrownToLines(grey, found, kPieceGap);
    auto isMark = [](const QRect &r) {
        return 10 * std::min(r.width(), r.height()) >= 6 * std::max(r.width(), r.height());
    };
    QList<QRect> cutMarks;
    auto grown = [&](const QRect &line) {
        auto [box, mark] = offMarkAcrossRows(grey, line, grownToInk(grey, line, kPieceGap));
        if (mark && !cutMarks.contains(*mark))
            cutMarks.append(*mark);
        for (const QRect &other : wholeLines) {
            const int middle = other.center().y();
            const bool markBeside = isMark(other) && std::max(other.width(), other.height()) <= 2 * line.height();
            if (!(markBeside || isMark(line)) || other.intersects(line) || !other.intersects(box)
                || (middle >= line.top() && middle <= line.bottom()))
                continue;
            if (other.right() < line.left())
                box.setLeft(std::max(box.left(), other.right() + 1));
            else if (other.left() > line.right())
                box.setRight(std::min(box.right(), other.left() - 1));
        }
        for (const QRect &ground : grounds)
            if (ground.contains(box) || (ground.width() >= 2 * ground.height() && ground.contains(line))) {
                const int inset = std::clamp(ground.height() / 6, 3, 8);
                const QRect inside = box.intersected(ground.adjusted(inset, inset, -inset, -inset));
                return inside.isEmpty() ? box : inside;
            }
        return box;
    };
    QList<QRect> pieces;
    for (const QRect &line : wholeLines) {
        for (const QRect &box : splitAtGaps(grey, grown(line), kPieceGap)) {
            if (!box.isEmpty())
                pieces.append(withoutMarks(grey, box));
        }
    }
    // The marks cut off lines count among the icons of their column, then go: an icon or an
    // avatar, it would read as a glyph.
    pieces += cutMarks;
    // Small rows of one pitch (code at 11 px) can come back from layout as one line.
    pieces = partedIntoRows(grey, pieces, kPieceGap);
    std::stable_sort(pieces.begin(), pieces.end(), [](const QRect &a, const QRect &b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    QList<QRect> kept;
    for (const QRect &box : pieces) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const QRect &k) {
            const QRect common = k.intersected(box);
            return 10 * qint64(common.width()) * common.height() >= 6 * qint64(box.width()) * box.height()
                   || 10 * common.width() >= 8 * std::min(k.width(), box.width());
        });
        if (same == kept.end())
            kept.append(box);
        else
            *same |= box; // the top and bottom halves of one row of glyphs
    }
    kept = withoutIconsBeforeLabels(grey, kept);
    kept.removeIf([&](const QRect &box) { return cutMarks.contains(box); });
    // Layout passes over some labels on rows whose other items it finds (a menu item beside its
    // shortcut), and over some items of a list whose others it finds.
    kept = withUncoveredLines(grey, kept, kPieceGap, missedListRows(kept));
    kept.removeIf(
        [](const QRect &box) { return box.height() <= kRuleHeight && box.width() >= kRuleLength * box.height(); });
    QList<QRectF> lines;
    const double w = grey.width(), h = grey.height();
    for (const QRect &box : splitAtColumns(grey, kept, kColumnGap))
        lines.append(QRectF(box.left() / w, box.top() / h, box.width() / w, box.height() / h));
    return lines;
}

Reading TesseractEngine::read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                              const CancelCheck &cancelled)
{
    checkImage(image);
    keepOpenMpToThisThread();
    Reading reading;
    if (lines.isEmpty())
        return reading;
    const QImage grey = greyPage(image);
    const double w = grey.width(), h = grey.height();
    auto api = m_pool->acquire(languages);
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelCallback;
    monitor.cancel_this = const_cast<CancelCheck *>(&cancelled);
    for (const QRectF &line : lines) {
        if (cancelled())
            break;
        QRect ink = QRectF(line.left() * w, line.top() * h, line.width() * w, line.height() * h).toAlignedRect();
        ink = ink.intersected(grey.rect());
        Piece piece{line, {}};
        double confidence = -1;
        Words words;
        if (!ink.isEmpty()) {
            // The page's own pixels a little way around the ink, then a plain border: single-line
            // reading wants some room, and more of the page would bring in its neighbours.
            const int pad = ink.height() / 5;
            const QRect area = ink.adjusted(-pad, -pad, pad, pad).intersected(grey.rect());
            const int border = std::max(2, ink.height() * 3 / 10);
            const QImage picture = lineImage(grey, area, border);
            int scale = ink.height() < kUpscaleBelow ? 2 : 1;
            // A line of dense glyphs (bold Chinese at 15 to 18 px) can read as nothing at its own
            // size; read at twice the size, it reads. Only such lines are read again.
            for (;; scale = 2) {
                const QImage part = scale == 1 ? picture
                                               : picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
                setImage(*api, part);
                const int status = api->Recognize(&monitor);
                if (cancelled())
                    break;
                if (status != 0)
                    throw RecognitionError(RecognitionError::engineFailed, QString::fromLatin1(languageSet(languages)));
                piece.text = takeText(api->GetUTF8Text());
                while (piece.text.endsWith('\n')) // line and paragraph separators
                    piece.text.chop(1);
                if (scale != 1 || !piece.text.trimmed().isEmpty())
                    break;
            }
            if (cancelled())
                break;
            confidence = piece.text.isEmpty() ? -1 : api->MeanTextConf();
            // Boxes back from the picture read to the page.
            const QPointF origin = area.topLeft() - QPointF(border, border);
            words = wordsOf(*api, piece.text, [&](int x, int y) {
                return QPointF((origin.x() + double(x) / scale) / w, (origin.y() + double(y) / scale) / h);
            });
        }
        reading.pieces.append(piece);
        reading.confidences.append(confidence);
        reading.words.append(words);
    }
    api->Clear();
    m_pool->release(languages, std::move(api));
    return reading;
}

} // namespace TextRecognition
