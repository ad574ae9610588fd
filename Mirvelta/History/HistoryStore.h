#pragma once

#include "History/HistoryCache.h"
#include "History/HistoryEntry.h"
#include "History/HistoryFiles.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QQueue>
#include <QThreadPool>
#include <QTimer>

class HistoryTextWorker;
class QMimeData;

// The application a capture came from, as the history records it.
struct HistoryApp {
    std::optional<QString> name;
    std::optional<QString> windowClass;
};

// The one history of delivered captures: the entry list, the files in the history folder
// ($XDG_DATA_HOME/Mirvelta/History), the memory caches and the writer that carries every index write
// and file deletion in order. Used on the main thread only.
//
// One process at a time owns the folder (a lock on it). A second instance reads the history but
// changes nothing on disk: adds, stars, deletions and retention do nothing there.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Starts recognising the text of an image in the background (called on the main thread); the
    // future gives the text, or fails or is cancelled when recognition did not succeed.
    using Recognizer = std::function<QFuture<QString>(const QImage &)>;

    // What the store works with; every empty field takes the app's own.
    struct Environment {
        QString folder; // the history folder
        QString dragFolder; // where drag copies go
        Clock now; // the wall clock
        Recognizer recognize;
        // Writes the index file atomically; tests stand in a slow or stuck disk.
        std::function<FileToolkit::Status(const QString &path, const QByteArray &bytes)> writeIndexFile;
        // How long unheld thumbnails stay cached after the last one was put in; `thumbnailIdleLimit` when empty.
        std::optional<std::chrono::milliseconds> thumbnailIdleLimit;
    };

    static constexpr int maxCount = 200;
    // Failed recognitions of one entry, over launches, after which it is not tried again.
    static constexpr int textAttempts = 3;
    // How long recognised texts of a backlog wait for one index save together.
    static constexpr std::chrono::milliseconds textSaveInterval{5000};
    // Stored PNGs of very long captures are large, but never this large.
    static constexpr qsizetype imageFileLimit = qsizetype(1) << 31;
    static constexpr std::array<int, 3> dayChoices{1, 7, 30};

    // Opens the history: prepares the folder, loads the index, makes it agree with the files on
    // disk and applies retention. Index saves and text recognition follow on later event-loop turns.
    explicit HistoryStore(int keptDays, const Environment &environment = {}, QObject *parent = nullptr);
    ~HistoryStore() override;

    const QList<HistoryEntry> &entries() const { return m_entries; }
    QString folder() const { return m_folder; }
    int keptDays() const { return m_keptDays; }
    // Whether this process owns the folder; false in a second instance.
    bool ownsFolder() const { return m_lock && m_lock->isHeld(); }

    // Retention: starred entries stay; of the others the newest `maxCount` inside the kept days.
    // Does nothing in a launch whose index was lost or partly unreadable.
    void prune(std::chrono::system_clock::time_point now);
    void prune() { prune(m_now()); }
    int expiredCount(int keepingDays, std::chrono::system_clock::time_point now) const;
    int expiredCount(int keepingDays) const { return expiredCount(keepingDays, m_now()); }
    void setKeptDays(int days);

    // Adds a delivered capture. `png` holds the bytes the caller already encoded (stored as they
    // are), or is empty. The entry joins `entries` once its image file is written.
    void add(const QImage &image, const QByteArray &png, double scale, std::optional<QRectF> region,
             std::optional<HistoryApp> app);
    void setStarred(bool starred, const QUuid &id);
    void remove(const QUuid &id);
    void clear();

    // Writes a pending index save now and waits until all file work queued before has finished,
    // or the deadline passes; true when it finished. Work left running then is abandoned to the
    // process's exit: the index is replaced atomically, so the old one stays whole.
    bool flush(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Runs the event loop until no add is in progress, or the deadline passes; true when none is.
    bool waitForPendingWrites(QDeadlineTimer deadline = QDeadlineTimer::Forever);
    // Quitting: no further recognition starts, and the running one (which the caller has told to
    // stop) is waited for until the deadline. False when it is still running then.
    bool stopRecognition(QDeadlineTimer deadline);
    int pendingWrites() const { return m_pendingWrites; }

    // Scaled down so the longer side is at most `longSide`, never enlarged; null when it fails.
    static QImage thumbnail(const QImage &image, int longSide);
    // PNG at 72 × max(scale, 1) dots per inch; empty when the image cannot be encoded.
    static QByteArray png(const QImage &image, double scale);

    QString imagePath(const QUuid &id) const;
    QString thumbnailPath(const QUuid &id) const;
    QImage cachedThumbnail(const QUuid &id);
    // The cached thumbnail, else the thumbnail file read here; never rebuilds.
    QImage thumbnail(const QUuid &id);
    // Off the main thread; rebuilds a missing thumbnail file from the image. Null when missing.
    QFuture<QImage> loadThumbnail(const QUuid &id);
    // The same, handed through `shape` on the worker (to the size a view draws it at) and not
    // cached here: the caller holds what it shows. Cancelling the future before it runs skips it.
    QFuture<QImage> loadThumbnail(const QUuid &id, std::function<QImage(const QImage &)> shape);
    // What a finished thumbnail load gave: null, with the reason logged, when it failed.
    // `purpose` names who asked, for the log.
    static QImage loadedThumbnail(const QFuture<QImage> &done, const char *purpose);
    // The full image, its device pixel ratio the capture's scale.
    QFuture<QImage> image(const QUuid &id) { return image(id, {}); }
    // The same, scaled down on the worker to fit `fitting` device pixels (never enlarged), its
    // device pixel ratio keeping its size in points; the full image when `fitting` is empty.
    QFuture<QImage> image(const QUuid &id, QSize fitting);
    QFuture<QByteArray> pngData(const QUuid &id) const;
    // Frees the full images (the browser closed).
    void releaseImages();
    // Cached thumbnails stay while held (the browser is open); otherwise they are dropped
    // `thumbnailIdleLimit` after the last one was put in, so none stay resident for the rest of a session.
    void holdThumbnails(bool held);
    static constexpr std::chrono::seconds thumbnailIdleLimit{30};

    // Mime data carrying a fresh copy of the capture under a saved-capture name; empty when the
    // copy failed. The caller (the drag) takes ownership.
    QMimeData *dragProvider(const HistoryEntry &entry);

    // Index writes handed to the writer so far.
    int indexWrites() const { return m_indexWrites; }

signals:
    void entriesChanged();

private:
    void prepareFolder();
    bool loadIndex();
    void reconcileFiles(bool indexFound);
    static std::optional<HistoryEntry> entry(const QString &recoveredFrom, const QUuid &id);
    bool keepAside(const QString &from, const QByteArray *copyOf);

    void insert(const HistoryEntry &entry);
    void saveIndex();
    void writeIndex(const QList<HistoryEntry> &entries);
    void removeFiles(const HistoryEntry &entry);
    void removeFilesInBackground(const QList<HistoryEntry> &entries);
    qsizetype indexOf(const QUuid &id) const;

    // Null when the file is missing (a thumbnail not yet made) or cannot be decoded.
    static QImage readImage(const QString &path);
    // The thumbnail file, else one made from the image (and written back when `rebuilds`).
    static QImage readThumbnail(const QString &thumbnailFile, const QString &imageFile, bool rebuilds);
    void cacheThumbnail(const QUuid &id, const QImage &image);
    Recognizer defaultRecognizer();
    enum class TextOutcome { read, failed, abandoned };
    void queueMissingText();
    void recognizeText(const QUuid &id);
    void recognizeNext();
    void recognize(const QUuid &id, QImage image);
    void finishRecognition(const QUuid &id, TextOutcome outcome, const QString &text);
    void saveTextLater();
    void recognitionDrained();
    qsizetype indexNear(const QUuid &id, qsizetype hint) const;

    QList<HistoryEntry> m_entries;
    QString m_folder;
    QString m_dragFolder;
    Clock m_now;
    std::unique_ptr<HistoryTextWorker> m_textWorker; // the default recognizer's child process
    Recognizer m_recognize;
    HistoryCache<QUuid, QImage> m_thumbnails{80, 41943040};
    struct SizedImage {
        QImage image;
        QSize fitting; // what it was asked to fit; empty for the full image
    };
    HistoryCache<QUuid, SizedImage> m_images{6, 167772160};
    int m_keptDays;
    bool m_saveScheduled = false;
    int m_clearGeneration = 0;
    int m_cacheGeneration = 0;
    // Image reads still running: waited for before the store goes, whose continuations they post to.
    QList<QFuture<QImage>> m_imageReads;
    int m_pendingWrites = 0;
    int m_indexWrites = 0;
    // The index on disk must not be replaced: it exists but could not be read, or could not be
    // kept aside.
    bool m_indexLocked = false;
    // The index was lost or partly unreadable in this launch: retention deletes nothing.
    bool m_retentionHeld = false;
    // A bounded flush ran out of time while the writer was still busy.
    bool m_writerAbandoned = false;
    QQueue<QUuid> m_recognitionQueue; // new captures, recognised before the backlog
    QQueue<QUuid> m_backlog; // entries that had no text at launch
    qsizetype m_recognitionHint = -1; // where the last recognised entry was in the list
    bool m_recognizing = false;
    bool m_textUnsaved = false; // recognised texts wait for the next index save
    QTimer m_textSaveTimer;
    QTimer m_thumbnailIdle;
    bool m_thumbnailsHeld = false;
    QFuture<QString> m_recognition;
    bool m_recognitionStopped = false;
    // Declared before the pools so that it is released only after their work has finished.
    std::unique_ptr<HistoryFiles::FolderLock> m_lock;
    // Utility work (writing new captures, thumbnails, recognition input), and the one-thread writer.
    QThreadPool m_work;
    std::unique_ptr<QThreadPool> m_writer = std::make_unique<QThreadPool>();
    std::function<FileToolkit::Status(const QString &, const QByteArray &)> m_writeIndexFile;
};
