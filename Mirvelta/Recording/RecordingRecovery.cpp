/*
 * Turns the movie paths left by an earlier run back into clips and lets the user open or discard
 * them. offer() runs recover() on each path in the output pool, then ask() continues on this
 * object's thread, shows one alert for the whole batch and applies the single answer to each clip.
 * Movies that fail the checks are removed on the pool, before the question is put. m_alert links
 * ask() to withdraw(), which can end the alert from outside.
 */
#include "Recording/RecordingRecovery.h"

#include "Common/WorkPools.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "MovieFile.h"
#include "Recording/ClipDescription.h"
#include "Recording/RecordingsFolder.h"

#include <QPushButton>

namespace {

// A recording shorter than this never reaches an editor.
constexpr double shortest = 0.5;

} // namespace

RecordingRecovery::RecordingRecovery(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

std::optional<RecordedClip> RecordingRecovery::recover(const QString &movie)
{
    // read() runs only if cutToWhole() succeeds; a failure there gives an empty info and ends in
    // the removal below.
    const std::optional<MovieFile::Info> info =
        MovieFile::cutToWhole(movie) ? MovieFile::read(movie) : std::nullopt;
    // info is tested first because the other conditions dereference it. A 0.4 s movie is removed
    // like an unreadable one, while exactly 0.5 s passes.
    if (!info || info->duration < shortest || info->pixelSize.width() < 2 || info->pixelSize.height() < 2) {
        qCWarning(lcRecording) << "the left recording" << movie << "cannot be played; removing it";
        if (const FileToolkit::Status removed = RecordingsFolder::removeMovie(movie); !removed)
            qCWarning(lcRecording) << "could not remove" << movie << removed;
        return std::nullopt;
    }
    RecordedClip clip{movie, QSizeF(info->pixelSize), info->duration, {}, {}, {}};
    QByteArray description;
    const FileToolkit::Status read =
        FileToolkit::readWholeFile(RecordingsFolder::descriptionPath(movie), ClipDescription::largest, description);
    // Neither failure is fatal: both branches only log, and the clip is still returned.
    if (!read)
        qCInfo(lcRecording) << "the left recording" << movie << "has no clicks or cursor beside it:" << read;
    else if (!ClipDescription::read(description, clip))
        qCWarning(lcRecording) << "the description beside" << movie << "cannot be read; opening the movie alone";
    return clip;
}

QFuture<void> RecordingRecovery::offer(const QStringList &movies)
{
    if (movies.isEmpty())
        return QtFuture::makeReadyFuture();
    // The list is captured by value because the task runs on after this call returns. ask() itself
    // returns a future, so unwrap() makes the outer one wait for the answer too.
    return runTask(WorkPools::output(),
                   [movies] {
                       std::vector<RecordedClip> clips;
                       for (const QString &movie : movies)
                           if (std::optional<RecordedClip> clip = recover(movie))
                               clips.push_back(std::move(*clip));
                       return clips;
                   })
        .then(this, [this](const std::vector<RecordedClip> &clips) { return ask(clips); })
        .unwrap();
}

void RecordingRecovery::withdraw()
{
    if (m_alert)
        m_alert->done(QDialog::Rejected);
}

QFuture<void> RecordingRecovery::ask(const std::vector<RecordedClip> &clips)
{
    if (clips.empty())
        return QtFuture::makeReadyFuture();
    const auto count = qlonglong(clips.size());
    auto *alert = new QMessageBox(QMessageBox::Question, QString(),
                                  count == 1 ? L("上次有一段录屏没有导出") : L("上次有 %ld 段录屏没有导出", count));
    alert->setInformativeText(count == 1 ? L("可以在录屏编辑器中打开它，或者放弃它。")
                                         : L("可以在录屏编辑器中打开它们，或者放弃它们。"));
    QPushButton *open = alert->addButton(L("在录屏编辑器中打开"), QMessageBox::AcceptRole);
    alert->addButton(L("放弃"), QMessageBox::DestructiveRole);
    alert->setDefaultButton(open);
    // Set before the alert is shown, so that withdraw() can reach it while it is up.
    m_alert = alert;
    qCInfo(lcRecording) << "offering back" << count << "recording(s) left unfinished";
    // clips is copied into the continuation, since the referenced vector need not live until the
    // user answers.
    return m_hooks.showAlert(alert).then(this, [this, clips](QMessageBox::ButtonRole role) {
        for (const RecordedClip &clip : clips) {
            if (role == QMessageBox::AcceptRole) {
                m_hooks.openEditor(clip);
                continue;
            }
            if (role != QMessageBox::DestructiveRole)
                continue; // asked again at the next launch
            if (const FileToolkit::Status removed = RecordingsFolder::removeMovie(clip.path); !removed)
                qCWarning(lcRecording) << "could not discard the left recording" << clip.path << removed;
        }
    });
}
