#include "Recording/LiveRecorder.h"

#include "Common/WorkPools.h"
#include "Desktop.h"
#include "Files/FileToolkit.h"
#include "Logging/Logging.h"
#include "MovieWriter.h"
#include "PulseAudioSource.h"
#include "Recording/ClipDescription.h"
#include "Recording/RecordingFailure.h"
#include "Recording/RecordingsFolder.h"
#include "ScreenRecorder.h"

namespace {

// One thread: a cancel or stop asked for during a start runs after it.
QThreadPool &recordQueue()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

LiveRecorder::LiveRecorder(ErrorHandler onError) : m_recorder(Desktop::system().makeScreenRecorder(std::move(onError)))
{}

// The recorder may still be finishing on its queue; the queue's work holds it until then.
LiveRecorder::~LiveRecorder() = default;

QFuture<void> LiveRecorder::start(const CaptureTarget &target, bool systemAudio, bool microphone)
{
    return runTask(recordQueue(), [recorder = m_recorder, target, systemAudio, microphone] {
        const QString path = RecordingsFolder::newMoviePath();
        if (path.isEmpty()) {
            qCWarning(lcRecording) << "no recordings folder to write into";
            throw RecordingFailure(RecordingFailure::writerFailed);
        }
        ScreenRecorder::Setup setup = recorder->setup(target, path);
        setup.systemSound = systemAudio;
        setup.microphone = microphone;
        recorder->start(setup);
    });
}

QFuture<RecordedClip> LiveRecorder::stop()
{
    return runTask(recordQueue(), [recorder = m_recorder] {
        RecordedClip clip = recorder->stop();
        // What the movie does not hold, for the launch that offers it back after a quit or a crash.
        const QString description = RecordingsFolder::descriptionPath(clip.path);
        if (const FileToolkit::Status written = FileToolkit::writeAtomically(description, ClipDescription::encode(clip));
            !written)
            qCWarning(lcRecording) << "the recording's clicks and cursor could not be kept beside it:" << written;
        return clip;
    });
}

QFuture<void> LiveRecorder::cancel()
{
    return runTask(recordQueue(), [recorder = m_recorder] { recorder->cancel(); });
}

Recorder::Factory LiveRecorder::factory()
{
    return [](ErrorHandler onError) { return std::make_shared<LiveRecorder>(std::move(onError)); };
}

QFuture<Recorder::Sound> LiveRecorder::soundAvailable(Sound wanted)
{
    // On the recorder's queue: checked after a recording that still finishes, before the next.
    return runTask(recordQueue(), [wanted] {
        const auto opens = [](const char *device, MovieWriter::Track track) {
            return PulseAudioSource(QString::fromLatin1(device), MovieWriter::channels(track), {}).open();
        };
        return Sound{wanted.system && opens(PulseAudioSource::systemSound, MovieWriter::systemSound),
                     wanted.microphone && opens(PulseAudioSource::microphone, MovieWriter::microphone)};
    });
}
