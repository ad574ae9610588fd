#pragma once

#include "Recording/RecordedClip.h"

#include <functional>
#include <optional>
#include <QFuture>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

// Recordings an earlier run left in the recordings folder without the user having finished with
// them (a quit by signal or logout, a crash, a full disk, an editor never exported), offered back
// at launch: opened in the recording editor, or discarded. Main thread only; the movies are read,
// and made whole where a write was cut off, on a pool first.
class RecordingRecovery : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The app's one way to run an alert; the future gives the answering button's role.
        std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *)> showAlert;
        std::function<void(const RecordedClip &)> openEditor;
    };

    explicit RecordingRecovery(Hooks hooks, QObject *parent = nullptr);

    // Asks once about every movie that plays; those that cannot play are removed. Finishes when the
    // answer has been carried out (at once when there was nothing to ask about).
    QFuture<void> offer(const QStringList &movies);
    // Quitting: an offer still up goes unanswered, and is made again at the next launch. Without
    // this the alert, which has no cancel, would refuse the close that lets the app quit.
    void withdraw();

    // Blocking: the clip a left movie holds, with the clicks and cursor described beside it where
    // they were. Nothing when it cannot be played, or is shorter than a recording can be.
    static std::optional<RecordedClip> recover(const QString &movie);

private:
    QFuture<void> ask(const std::vector<RecordedClip> &clips);

    Hooks m_hooks;
    QPointer<QMessageBox> m_alert;
};
