/*
 * Creates editor windows, lists the open ones and closes them all on quit. A window leaves the
 * list as soon as it closes, but is deleted only when its model's running export has ended,
 * because that export still uses the model. Quitting therefore collects the export futures first,
 * then closes the windows, then waits.
 */
#include "RecordingEditor/RecordingEditors.h"

#include "Logging/Logging.h"
#include "Threads/BoundedWait.h"

#include <algorithm>
#include <QPointer>

RecordingEditors::RecordingEditors(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

RecordingEditors::~RecordingEditors()
{
    // The list is emptied before the first delete, so nothing that runs meanwhile can find a
    // deleted window in it.
    for (RecordingEditorWindow *window : std::exchange(m_windows, {}))
        delete window;
}

RecordingEditorWindow *RecordingEditors::open(const RecordedClip &clip)
{
    std::unique_ptr<RecordingEditorModel> model;
    try {
        model = std::make_unique<RecordingEditorModel>(clip, m_hooks.chooseFolder, m_hooks.exported, m_hooks.services);
    } catch (const std::exception &e) {
        qCWarning(lcRecording) << "cannot open the recording editor on" << clip.path << e.what();
        return nullptr;
    }
    // The callback sits in the window and may be called after this object is gone, so it checks a
    // guarded pointer.
    const QPointer<RecordingEditors> self(this);
    auto *window = new RecordingEditorWindow(std::move(model), m_hooks.showAlert, [self](RecordingEditorWindow *w) {
        if (!self)
            return;
        // Off the list at once, so a closing editor no longer counts as exporting or pending.
        // deleteLater() is needed because this runs inside the window's own closeEvent.
        self->m_windows.removeOne(w);
        // A stopped export still ends on the model: it deletes the raw movie then.
        w->model().runningExport().then(w, [w] { w->deleteLater(); });
    });
    m_windows.append(window);
    window->present();
    return window;
}

bool RecordingEditors::isExporting() const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const RecordingEditorWindow *w) { return w->model().isExporting(); });
}

int RecordingEditors::unexportedCount() const
{
    // Uses the same test as the close question, so a running export counts too.
    return int(std::count_if(m_windows.begin(), m_windows.end(),
                             [](const RecordingEditorWindow *w) { return w->closeNeedsConfirmation(); }));
}

bool RecordingEditors::showFirstPending() const
{
    for (RecordingEditorWindow *window : m_windows) {
        if (window->closeNeedsConfirmation()) {
            window->present();
            return true;
        }
    }
    return false;
}

bool RecordingEditors::terminate(QDeadlineTimer deadline, bool keepUnfinished)
{
    QList<QFuture<void>> exports;
    for (RecordingEditorWindow *window : m_windows) {
        exports.append(window->model().runningExport());
        // Has to come before the close below, which would otherwise delete the raw movie.
        if (keepUnfinished && window->closeNeedsConfirmation())
            window->model().keepRawMovie();
    }
    // Each close removes its window from m_windows through the callback, so the loop walks a copy.
    for (RecordingEditorWindow *window : QList(m_windows))
        window->closeWithoutAsking();
    // An export ends on this thread (its last step is queued here), so the wait runs the event loop.
    for (const QFuture<void> &work : exports) {
        // The deadline is shared: time spent on one export is gone for the next.
        if (!BoundedWait::runEvents(deadline, [&work] { return work.isFinished(); })) {
            qCWarning(lcRecording) << "quitting before a recording export had stopped";
            return false;
        }
    }
    return true;
}
