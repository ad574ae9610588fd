#pragma once

#include "Beautify/BackgroundImage.h"
#include "Recording/CursorPath.h"
#include "Recording/RecordedClip.h"
#include "Recording/RecordingLook.h"
#include "Recording/ZoomPlanner.h"
#include "RecordingEditor/SystemWallpaper.h"
#include "RecordingExport/CursorOverlay.h"
#include "RecordingExport/RecordingScene.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <stop_token>
#include <vector>

class PreviewPlayer;
class QWidget;

// The editing state of one finished recording: the player with the styled live preview, the look,
// the zoom segments and the user's edits to them, the trim range, the filmstrip, the backdrop
// swatches and the export. Main thread only; heavy work runs on pools and comes back here. Once
// closed, nothing of it changes any more and the raw movie is gone (after a running export ends).
class RecordingEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double minimumTrim = 0.5;
    static constexpr int filmstripCount = 16;

    enum class BackgroundTab { colors, images, wallpapers };
    static QList<BackgroundTab> allBackgroundTabs()
    {
        return {BackgroundTab::colors, BackgroundTab::images, BackgroundTab::wallpapers};
    }
    static QString rawValue(BackgroundTab tab);
    static std::optional<BackgroundTab> backgroundTabFromRawValue(const QString &raw);
    static QString title(BackgroundTab tab);

    struct Swatch {
        RecordingBackground background;
        QString name;
        QString id() const { return background.stored(); }
    };
    struct ClosedRange {
        double lower = 0;
        double upper = 0;
        bool operator==(const ClosedRange &) const = default;
    };

    // Asks for the export folder; nothing when none was chosen. May fail with an exception.
    using ChooseFolder = std::function<QFuture<std::optional<QString>>()>;
    // What the model needs of the desktop, replaceable in tests.
    struct Services {
        std::function<std::unique_ptr<PreviewPlayer>(const QString &path)> makePlayer;
        // The save panel, opened on `suggested` (a file in the folder it starts in): the file
        // chosen, nothing when cancelled.
        std::function<QFuture<std::optional<QString>>(QWidget *host, const QString &suggested)> chooseFile;
        // The save folder when one is set and usable; the save panel starts there, else at home.
        std::function<std::optional<QString>()> saveFolder;
        std::function<void(const QString &description)> presentExportError;
        std::function<void()> beep;
    };

    RecordingEditorModel(RecordedClip clip, ChooseFolder chooseFolder, std::function<void(const QString &)> onExported,
                         Services services = {}, QObject *parent = nullptr);
    ~RecordingEditorModel() override;

    const RecordedClip &clip() const { return m_clip; }
    PreviewPlayer &player() const { return *m_player; }
    double duration() const { return m_clip.duration; }

    const RecordingLook &look() const { return m_look; }
    void setLook(const RecordingLook &look);
    bool hasBackground() const { return !m_look.backgroundChoice().isNone(); }

    // Zoom segments and the user's edits to them.
    const QList<ZoomSegment> &segments() const { return m_segments; }
    const ZoomPlanner::Edits &edits() const { return m_edits; }
    void setEdits(const ZoomPlanner::Edits &edits);
    std::optional<int> selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(std::optional<int> id);
    std::optional<ZoomSegment> selected() const;
    QSet<int> removedClicks() const;
    double scale(const ZoomSegment &s) const;
    bool isRemoved(const ZoomSegment &s) const;
    bool isActive(const ZoomSegment &s) const;
    std::optional<QPointF> focus(const ZoomSegment &s) const;
    void setScale(std::optional<double> scale, const ZoomSegment &s);
    void setFocus(std::optional<QPointF> focus, const ZoomSegment &s);
    void setRemoved(bool removed, const ZoomSegment &s);
    ClosedRange room(const ZoomSegment &s) const;
    void move(const ZoomSegment &s, double to);
    void setStart(double t, const ZoomSegment &s);
    void setEnd(double t, const ZoomSegment &s);
    std::optional<ZoomSegment> addZoom(double at);
    void deleteSegment(const ZoomSegment &s);
    QRectF visibleContentRect(double scale, QPointF focus) const;

    // Playback, seeking and trim.
    double currentTime() const { return m_currentTime; }
    bool isPlaying() const { return m_isPlaying; }
    double trimStart() const { return m_trimStart; }
    double trimEnd() const { return m_trimEnd; }
    bool isTrimmed() const;
    double trimmedDuration() const { return m_trimEnd - m_trimStart; }
    void togglePlay();
    void pause();
    void seek(double to, bool playWhenDone);
    void setTrimStart(double t);
    void setTrimEnd(double t);

    // Filmstrip, single frames and the pointer.
    const QList<QImage> &filmstrip() const { return m_filmstrip; }
    // Every empty entry takes the nearest decoded one (the earlier on a tie); empty when none was.
    static QList<QImage> filledFilmstrip(const QList<QImage> &frames);
    // Times of the filmstrip's frames: the middles of 16 equal parts.
    static std::vector<double> filmstripTimes(double duration);
    // The filmstrip's frames of a movie, null where one cannot be decoded. Off the main thread;
    // `cancelled` is asked between and inside the frames, and once it answers true what was
    // collected so far comes back.
    static QList<QImage> generateFilmstripFrames(const QString &path, double duration,
                                                 const std::function<bool()> &cancelled = {});
    // A frame near `at` fitted into width × width pixels; null on failure or once `cancelled`
    // answers true. Off the main thread.
    static QImage generateSingleFrame(const QString &path, double at, int width,
                                      const std::function<bool()> &cancelled = {});
    // Cancelling the future stops the decoding.
    QFuture<QImage> frame(double at, int width) const;
    QPointF pointer(double at) const;
    QFuture<std::vector<QPointF>> resolvedPointerTrack();

    double previewAspect() const { return m_previewAspect; }

    // Export.
    void exportMovie(bool choosingFile);
    void cancelExport();
    static QString fileName();
    std::optional<double> exportProgress() const { return m_exportProgress; }
    std::optional<QString> exportedFile() const { return m_exportedFile; }
    CanvasLayout exportLayout() const;
    ExportResolution exportResolution() const { return m_look.resolution; }
    QSizeF exportSize() const { return exportLayout().canvas; }
    bool isExporting() const { return m_export != nullptr; }
    bool isChoosingDestination() const { return m_destination != nullptr; }
    // Finishes once the running export has ended and cleaned up; finished when none runs.
    QFuture<void> runningExport() const;
    bool wasExported() const { return m_exportedFile.has_value(); }
    // Look, zoom edits or trim changed since what the last finished export rendered (or since
    // opening, when never exported): closing then loses work.
    bool hasChangesSinceExport() const { return m_revision != m_exportedRevision; }

    // Backdrop swatches and thumbnails.
    BackgroundTab backgroundTab() const { return m_backgroundTab; }
    void setBackgroundTab(BackgroundTab tab);
    QList<Swatch> colorSwatches() const;
    QList<Swatch> imageSwatches() const;
    QList<Swatch> wallpaperSwatches() const;
    QList<Swatch> swatches(BackgroundTab tab) const;
    bool blurApplies() const;
    const QHash<QString, QImage> &thumbnails() const { return m_thumbnails; }
    const QList<BackgroundImage> &userBackgrounds() const { return m_userBackgrounds; }
    const QList<SystemWallpaper::Item> &wallpapers() const { return m_wallpapers; }
    void refreshUserBackgrounds();
    static QImage wallpaperThumbnail(const QString &path);

    void setHostWindow(QWidget *window);
    bool isClosed() const { return m_isClosed; }
    void close();
    // The raw movie outlives the close: the user has not finished with it.
    void keepRawMovie() { m_keepsRawMovie = true; }

signals:
    void lookChanged();
    void segmentsChanged();
    void editsChanged();
    void selectedSegmentChanged();
    void trimChanged();
    void filmstripChanged();
    void previewAspectChanged();
    void currentTimeChanged();
    void isPlayingChanged();
    void exportProgressChanged();
    void exportedFileChanged();
    void thumbnailsChanged();
    void userBackgroundsChanged();
    void wallpapersChanged();
    void backgroundTabChanged();
    void changesSinceExportChanged();
    // A preview renderer was handed to the player (for measuring and tests).
    void previewRefreshed();

private:
    struct ExportTask;
    // The services' defaults: a save dialog over `host` (kept in `panel` while open), and a warning alert.
    static QFuture<std::optional<QString>> askForFile(QWidget *host, const QString &suggested,
                                                      QPointer<QWidget> *panel);
    static void showExportError(const QString &description);
    struct ExportSnapshot;

    void setCurrentTime(double t);
    void setPlaying(bool playing);
    void setExportProgress(std::optional<double> p);
    void markChanged();
    void drainPendingSeek();
    void arrangeSegments();
    void writeEdit(const ZoomSegment &s, const std::function<void(ZoomEdit &)> &change);
    void refreshPreview();
    void buildPreview(quint64 generation);
    void loadFilmstrip();
    void loadThumbnails();
    void loadPictureThumbnails(const QList<Swatch> &pictures, int index, quint64 generation, bool user);
    void startExport(const QString &destination, bool choosingFile);
    void finishExport(const std::shared_ptr<ExportTask> &task, const QString &failure);
    void pausePlayback();
    void deleteRawMovie() const;

    RecordedClip m_clip;
    std::unique_ptr<PreviewPlayer> m_player;
    ChooseFolder m_chooseFolder;
    std::function<void(const QString &)> m_onExported;
    Services m_services;

    RecordingLook m_look;
    QList<ZoomSegment> m_segments;
    ZoomPlanner::Edits m_edits;
    std::optional<int> m_selectedSegment;
    double m_trimStart = 0;
    double m_trimEnd = 0;
    QList<QImage> m_filmstrip;
    double m_previewAspect = 16.0 / 9;
    double m_currentTime = 0;
    bool m_isPlaying = false;
    std::optional<double> m_exportProgress;
    std::optional<QString> m_exportedFile;
    bool m_keepsRawMovie = false;
    quint64 m_revision = 0; // counts changes to what an export renders
    quint64 m_exportedRevision = 0; // the revision the last finished export rendered
    QHash<QString, QImage> m_thumbnails;
    QList<BackgroundImage> m_userBackgrounds;
    QList<SystemWallpaper::Item> m_wallpapers;
    BackgroundTab m_backgroundTab = BackgroundTab::images;

    QPointer<QWidget> m_hostWindow;
    QPointer<QWidget> m_activeSavePanel;
    QTimer m_previewTimer;
    quint64 m_previewGeneration = 0;
    quint64 m_filmstripGeneration = 0;
    std::stop_source m_filmstripStop;
    quint64 m_thumbnailsGeneration = 0;
    quint64 m_userThumbnailsGeneration = 0;
    std::shared_ptr<bool> m_destination; // the running destination step; true once cancelled
    std::shared_ptr<ExportTask> m_export;
    QFuture<std::vector<QPointF>> m_pointerTrackTask;
    std::optional<std::vector<QPointF>> m_pointerTrack;
    bool m_isClosed = false;
    bool m_isSeekInProgress = false;
    std::optional<double> m_pendingSeekTime;
    bool m_pendingPlayAfterSeek = false;
    std::optional<std::pair<RecordingScene::Key, std::shared_ptr<const RecordingScene>>> m_previewScene;
    std::optional<CursorPath> m_cursorPath;
    std::shared_ptr<const CursorOverlay::Levels> m_cursorLevels;
    QList<ZoomSegment> m_clickSegments;
    QList<ZoomSegment> m_manualSegments;
    int m_nextManualID = ZoomPlanner::manualIDs;
    QHash<int, QSet<int>> m_removedClickGroups;
};
