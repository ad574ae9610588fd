#pragma once

#include "Recording/RecordedClip.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingEditorWindow.h"

#include <functional>
#include <optional>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>

// The app's open recording editors, one window per finished recording, in the order they opened.
// Main thread only.
class RecordingEditors : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        RecordingEditorModel::ChooseFolder chooseFolder;
        // An export was placed at this path.
        std::function<void(const QString &)> exported;
        RecordingEditorWindow::ShowAlert showAlert;
        // The model's desktop services; its defaults when empty.
        RecordingEditorModel::Services services;
    };

    explicit RecordingEditors(Hooks hooks, QObject *parent = nullptr);
    ~RecordingEditors() override;

    // Opens and shows an editor on the clip; nothing (logged) when the editor cannot be made, and
    // the movie is the caller's still then.
    RecordingEditorWindow *open(const RecordedClip &clip);
    const QList<RecordingEditorWindow *> &windows() const { return m_windows; }

    // What a quit would lose here: an export running before editors whose recording or latest
    // edits were never exported.
    bool isExporting() const;
    int unexportedCount() const;
    // Brings the first such editor forward; false when there is none.
    bool showFirstPending() const;

    // Quitting: closes every editor without asking, then waits until `deadline` for the exports
    // they were running to stop and clean up. False when one was still running then. With
    // `keepUnfinished` (nobody confirmed the quit) the recordings not exported since their last
    // change stay for the next launch to offer back.
    bool terminate(QDeadlineTimer deadline, bool keepUnfinished = false);

private:
    Hooks m_hooks;
    QList<RecordingEditorWindow *> m_windows;
};
