// The recording editor's export and discard.
#include "RecordingEditor/RecordingEditorExportTask.h"

#include "Files/FileToolkit.h"
#include "Files/TemporaryRecord.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"
#include "Recording/KeptRecording.h"
#include "Recording/RecordingFailure.h"
#include "RecordingExport/RecordingRenderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QtConcurrent>

namespace {

// Takes an export from the choice of a destination to the movie in its place. exportMovie asks for
// the path and holds m_destination meanwhile; startExport then sets m_export, copies what is to be
// rendered and waits for the pointer track. A pool thread renders into a temporary file, and the
// main thread moves it to the destination. finishExport clears up after success, failure and
// cancelling alike, and completes the future that runningExport hands out. Cancelling sets flags
// that the later steps read when they get their turn.
constexpr int progressMs = 120;

} // namespace

// Returns before the user has answered: the promise is shared with the dialog's finished handler,
// which completes the future later.
QFuture<std::optional<QString>> RecordingEditorModel::askForFile(QWidget *host, const QString &suggested,
                                                                 QPointer<QWidget> *panel)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // An absent or hidden host cannot carry a window-modal dialog, so the dialog then gets no
    // parent and keeps its default modality.
    const bool sheet = host && host->isVisible();
    auto *dialog = new QFileDialog(sheet ? host : nullptr, L("导出录屏"), QString(), QStringLiteral("MPEG-4 (*.mp4)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("mp4"));
    dialog->setDirectory(QFileInfo(suggested).absolutePath());
    dialog->selectFile(QFileInfo(suggested).fileName());
    dialog->setLabelText(QFileDialog::Accept, L("导出"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (sheet)
        dialog->setWindowModality(Qt::WindowModal);
    // The result is tested before the files because the suggested name is preselected: a cancelled
    // dialog may still report a selected file. The handler reads the dialog while it is closing,
    // before its deferred deletion.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        const QStringList files = dialog->selectedFiles();
        promise->addResult(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first())
                                                                           : std::nullopt);
        promise->finish();
    });
    dialog->open();
    if (panel)
        *panel = dialog;
    return promise->future();
}

void RecordingEditorModel::showExportError(const QString &description)
{
    QMessageBox box(QMessageBox::Warning, L("录屏导出失败"), L("录屏导出失败"), QMessageBox::Ok);
    box.setInformativeText(description);
    box.exec();
}

// ---- export and discard ----

QString RecordingEditorModel::fileName()
{
    return L("录屏 ")
           + QLocale(QStringLiteral("en_US_POSIX"))
                 .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
}

CanvasLayout RecordingEditorModel::exportLayout() const
{
    return CanvasLayout::make(m_clip.pixelSize, m_look, m_look.resolution);
}

// A waiter needs no special case for an idle model, as it then gets a future that is already
// finished.
QFuture<void> RecordingEditorModel::runningExport() const
{
    return m_export ? m_export->ended.future() : QtFuture::makeReadyFuture();
}

// Nothing means that no export runs, while 0 means that one has just begun; the two are different
// values and both are signalled.
void RecordingEditorModel::setExportProgress(std::optional<double> p)
{
    if (p == m_exportProgress)
        return;
    m_exportProgress = p;
    emit exportProgressChanged();
}

// Returns at once. The save panel is not closed here: m_destination stays set until the panel
// answers, and that answer is then dropped. A running export ends when the renderer notices the
// stop request.
void RecordingEditorModel::cancelExport()
{
    if (m_destination)
        *m_destination = true;
    if (m_export)
        m_export->stop.request_stop();
}

void RecordingEditorModel::exportMovie(bool choosingFile)
{
    if (m_destination) {
        // A second press while the save panel is up brings that panel forward, nothing more.
        if (m_activeSavePanel) {
            m_activeSavePanel->raise();
            m_activeSavePanel->activateWindow();
        }
        return;
    }
    if (m_export || m_isClosed)
        return;
    pausePlayback();
    // The shared flag does two jobs: its value says whether the step was cancelled, its address
    // says which step m_destination belongs to.
    auto cancelled = std::make_shared<bool>(false);
    m_destination = cancelled;
    const QString base = fileName();
    QFuture<std::optional<QString>> destination;
    if (choosingFile) {
        // Never the app's working folder.
        const QString start =
            m_services.saveFolder ? m_services.saveFolder().value_or(QDir::homePath()) : QDir::homePath();
        destination = m_services.chooseFile(m_hostWindow, QDir(start).filePath(base + QStringLiteral(".mp4")));
    } else {
        // This step has no context object and may run on whichever thread completes the folder
        // future, so it uses its own copy of the name and nothing of the model.
        destination = m_chooseFolder().then([base](const std::optional<QString> &folder) -> std::optional<QString> {
            if (!folder)
                return std::nullopt;
            return QDir(*folder).filePath(base + QStringLiteral(".mp4"));
        });
    }
    // Taking the future instead of its value lets a failed choice arrive here too; result()
    // rethrows its exception inside the try. With the model as context this runs on the model's
    // thread.
    destination.then(this, [this, cancelled, choosingFile](QFuture<std::optional<QString>> f) {
        // Released before the result is looked at, so that a failure or an empty answer also
        // leaves the model ready for the next export.
        if (m_destination == cancelled)
            m_destination.reset();
        std::optional<QString> chosen;
        try {
            chosen = f.result();
        } catch (const std::exception &e) {
            if (!*cancelled && !m_isClosed)
                m_services.presentExportError(QString::fromUtf8(e.what()));
            return;
        } catch (...) {
            if (!*cancelled && !m_isClosed)
                m_services.presentExportError(RecordingFailure(RecordingFailure::exportFailed).errorDescription());
            return;
        }
        if (!chosen || *cancelled || m_isClosed)
            return;
        startExport(*chosen, choosingFile);
    });
}

namespace {

// A chosen file is written through a link to the file it names, and never over anything but a
// regular file.
FileToolkit::Status resolveChosen(const QString &destination, FileToolkit::UserTarget &target)
{
    const FileToolkit::Status resolved = target.resolve(destination);
    if (!resolved)
        qCWarning(lcRecording) << "editor: cannot export to" << destination << resolved;
    return resolved;
}

QString cannotSave(const QString &destination, const FileToolkit::Status &status)
{
    return L("无法保存“%@”：%@", destination, systemErrorText(status.error()));
}

} // namespace

void RecordingEditorModel::startExport(const QString &destination, bool choosingFile)
{
    // The movie is made beside the file it will replace, so that it is moved there in one step.
    QString besideTarget = QFileInfo(destination).absolutePath();
    // For a link, the folder of the file it names counts, not the link's own. If /a/x.mp4 links to
    // /b/y.mp4, the temporary goes to /b, where a rename can replace y.mp4 without copying.
    if (choosingFile) {
        FileToolkit::UserTarget target;
        if (const FileToolkit::Status resolved = resolveChosen(destination, target); !resolved) {
            m_services.presentExportError(cannotSave(destination, resolved));
            return;
        }
        besideTarget = target.folderPath();
    }
    // Playback may have been started again while the destination was being chosen.
    pausePlayback();
    // Look, spans, trim range and revision are copied in one go on the main thread, so they
    // describe the same state however the user edits during the render.
    const RecordingLook look = m_look;
    const std::vector<ZoomCamera::Span> spans = ZoomPlanner::active(m_segments, m_edits, look.zoom, removedClicks());
    std::optional<MovieExport::Range> range;
    if (isTrimmed())
        range = MovieExport::Range{m_trimStart, m_trimEnd};
    // If this is 7 and an edit makes m_revision 8 during the render, 7 is stored as exported and
    // the model still reports changes.
    const quint64 revision = m_revision;
    setExportProgress(0);
    auto task = std::make_shared<ExportTask>();
    // Started before the task is published in m_export, so runningExport gives out a future that
    // is pending.
    task->ended.start();
    m_export = task;

    resolvedPointerTrack().then(this, [this, task, look, spans, range, destination, besideTarget, choosingFile,
                                       revision](const std::vector<QPointF> &track) {
        // Cancelled or closed while the pointer track was being worked out: no temporary has been
        // named yet, so there is just state to reset.
        if (task->stop.stop_requested() || m_isClosed)
            return finishExport(task, {});
        const CanvasLayout layout = CanvasLayout::make(m_clip.pixelSize, look, look.resolution);
        // The name is set and recorded before the renderer creates the file, so the file does not
        // exist unrecorded.
        task->temporary = QDir(besideTarget).filePath(FileToolkit::hiddenTemporaryName(QStringLiteral("mp4")));
        // A quit or a crash that cuts the export off leaves it to the next launch.
        if (TemporaryRecord *record = TemporaryRecord::shared())
            record->add(task->temporary);
        // Progress is polled from the main thread while the worker runs. The checks keep a late
        // tick from showing progress again after a cancel or for another task.
        connect(&task->progress, &QTimer::timeout, this, [this, task] {
            if (!m_isClosed && m_export == task && !task->stop.stop_requested())
                setExportProgress(task->exporter->fraction());
        });
        task->progress.start(progressMs);
        // The worker gets copies and the shared task, not the model, which may close or be
        // destroyed meanwhile.
        QtConcurrent::run([task, clip = m_clip, look, layout, spans, track, range, path = m_cursorPath,
                           levels = m_cursorLevels]() -> QString {
            std::optional<CursorPath> cursorPath;
            std::shared_ptr<const CursorOverlay::Levels> cursorLevels = levels;
            if (look.cursor.shown) {
                // The model's cursor path serves only if it was made with the same smoothing;
                // otherwise a new one is made here for this render and not stored back.
                cursorPath = path && path->smoothing() == look.cursor.smoothing
                                 ? path
                                 : CursorPath::make(clip, look.cursor.smoothing);
                if (!cursorLevels && !clip.pointer.shapes.empty())
                    cursorLevels =
                        std::make_shared<const CursorOverlay::Levels>(CursorOverlay::buildLevels(clip.pointer.shapes));
            }
            std::shared_ptr<const CursorOverlay> overlay;
            if (std::optional<CursorOverlay> o =
                    CursorOverlay::make(clip, look.cursor, layout, cursorPath, cursorLevels))
                overlay = std::make_shared<const CursorOverlay>(std::move(*o));
            RecordingRenderer renderer(std::make_shared<const RecordingScene>(RecordingScene::make(layout, look)),
                                       ZoomCamera(spans, track, clip.clicks), overlay, 0);
            // An empty text means no failure. Cancelling returns it as well, and the task's stop
            // request tells the two apart afterwards.
            try {
                task->exporter->run(clip.path, range, renderer, task->temporary, task->stop.get_token());
                return {};
            } catch (const MovieExport::Cancelled &) {
                return {};
            } catch (const RecordingFailure &failure) {
                return failure.errorDescription();
            }
        }).then(qApp, [self = QPointer(this), this, task, destination, choosingFile, revision](const QString &failure) {
            // The context is the app, so this runs even when the model is gone, and members may be
            // touched only after this test.
            if (!self)
                return;
            // A cancel that comes after the last frame still counts: the finished movie is not
            // placed, and finishExport removes it.
            if (!failure.isEmpty() || task->stop.stop_requested() || m_isClosed)
                return finishExport(task, failure);
            std::optional<QString> placed;
            if (choosingFile) {
                // The save panel asked before replacing a file there; what the name holds now is
                // looked at again, as the export took its time.
                FileToolkit::UserTarget target;
                FileToolkit::Status moved = resolveChosen(destination, target);
                if (moved) {
                    moved = FileToolkit::renameTo(AT_FDCWD, task->temporary, target.folder(), target.name(),
                                                  FileToolkit::Existing::replaceFile);
                    if (!moved)
                        qCWarning(lcRecording) << "editor: cannot move the movie to" << target.path() << moved;
                }
                if (!moved)
                    return finishExport(task, cannotSave(destination, moved));
                placed = destination;
            } else {
                placed = KeptRecording::keep(task->temporary, QFileInfo(destination).absolutePath(),
                                             QFileInfo(destination).fileName());
            }
            if (!placed)
                return finishExport(task, RecordingFailure(RecordingFailure::exportFailed).errorDescription());
            if (TemporaryRecord *record = TemporaryRecord::shared())
                record->drop(task->temporary);
            // The file has moved; the empty name tells finishExport that nothing is left to
            // remove.
            task->temporary.clear();
            m_exportedFile = *placed;
            emit exportedFileChanged();
            // Changes made while it rendered are not in it.
            const bool had = hasChangesSinceExport();
            m_exportedRevision = revision;
            // Signalled only when the answer flips. With revision 7 rendered and current, true
            // becomes false; with 8 current it stays true and nothing is sent.
            if (had != hasChangesSinceExport())
                emit changesSinceExportChanged();
            // Done before the callback, so that m_onExported finds the model no longer exporting.
            finishExport(task, {});
            if (m_onExported)
                m_onExported(*placed);
        });
    });
}

void RecordingEditorModel::finishExport(const std::shared_ptr<ExportTask> &task, const QString &failure)
{
    task->progress.stop();
    if (!task->temporary.isEmpty()) {
        // One that cannot be removed stays recorded for the next launch.
        if (QFile::exists(task->temporary) && !QFile::remove(task->temporary))
            qCWarning(lcRecording) << "editor: cannot remove the unfinished movie" << task->temporary;
        else if (TemporaryRecord *record = TemporaryRecord::shared())
            record->drop(task->temporary);
    }
    task->temporary.clear();
    const bool quiet = task->stop.stop_requested() || m_isClosed;
    // Compared first, so that a late finish cannot clear a different task.
    if (m_export == task)
        m_export.reset();
    setExportProgress(std::nullopt);
    // The renderer reads the raw movie, so after a close its removal waits until the export has
    // ended.
    if (m_isClosed)
        deleteRawMovie();
    // Comes after the clean-up, so whoever waits on runningExport finds m_export reset and the
    // temporary dealt with.
    task->ended.finish();
    if (!failure.isEmpty()) {
        qCWarning(lcRecording) << "editor: export failed:" << failure;
        // Shown last because the alert may run its own event loop; by now the state is settled and
        // a new export can start.
        if (!quiet)
            m_services.presentExportError(failure);
    }
}
