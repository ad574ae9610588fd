#pragma once

#include "Beautify/BackgroundImage.h"
#include "Beautify/BeautifyStyle.h"
#include "Beautify/FrameImage.h"
#include "Beautify/UserLibrary.h"

#include <functional>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>

// The user's backdrop and frame libraries as the interface sees them: the two lists, the add,
// import and remove actions, and keeping the beautify style on pictures that exist. GUI thread
// only; copying and checking files runs on a pool.
class BeautifyLibrary : public QObject {
    Q_OBJECT

public:
    // What the library asks of the app. `choose` runs an open panel (the app counts it as modal)
    // and gives the chosen files, none when cancelled; `canAlert` says whether an alert may show
    // now (no capture running, no other modal window).
    struct Hooks {
        std::function<BeautifyStyle()> style;
        std::function<void(const BeautifyStyle &)> setStyle;
        std::function<QStringList(const QString &prompt, const QString &message, const QString &filter)> choose;
        std::function<void(const QString &message)> showError;
        std::function<bool()> canAlert;
        std::function<void(const QString &text, const QString &informative)> alert;
        std::function<void(const QString &text, const QString &symbol)> toast;
        std::function<void(const QStringList &keep)> pruneThumbnails;
    };

    explicit BeautifyLibrary(Hooks hooks, QObject *parent = nullptr);

    const QList<BackgroundImage> &userBackgrounds() const { return m_backgrounds; }
    const QList<FrameImage> &userFrames() const { return m_frames; }

    // The panel, then the copies; the future finishes once the result is applied.
    QFuture<void> addBackgroundImages();
    QFuture<void> importFrameImages();
    // The same without the panel.
    QFuture<void> addBackgroundImages(const QStringList &paths);
    QFuture<void> importFrameImages(const QStringList &paths);
    void removeBackgroundImage(const BackgroundImage &image);
    void removeFrameImage(const QString &id);

    // Reload the lists from the folders and move the style off pictures that are gone.
    void refreshUserBackgrounds();
    void refreshFrameImages();

signals:
    void userBackgroundsChanged();
    void userFramesChanged();

private:
    void applyBackgrounds(const UserLibrary::ImportResult &result);
    void applyFrames(const UserLibrary::ImportResult &result);
    // An alert naming the files when one may show, else a toast.
    void reportRejected(const QString &text, const QString &informative);

    Hooks m_hooks;
    QList<BackgroundImage> m_backgrounds;
    QList<FrameImage> m_frames;
};
