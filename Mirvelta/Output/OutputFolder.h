#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QFileDialog>
class QSettings;

// The one save folder. It is stored as a path (a folder that is moved is not followed), checked for
// usability on every read, and chosen through one dialog that any number of callers can wait for at
// once. There is no built-in folder: until one is chosen, the first save asks. Main thread only.
class OutputFolder : public QObject {
    Q_OBJECT

public:
    static constexpr const char *defaultsKey = "destinationPath";
    using WritableCheck = std::function<bool(const QString &path)>;

    explicit OutputFolder(QSettings &defaults, QObject *parent = nullptr);
    ~OutputFolder() override;

    // The usable save folder, or none. An unusable stored folder is left stored as it is.
    std::optional<QString> url() const;
    bool isChoosing() const { return !m_panel.isNull(); }
    // The open chooser (tests answer it).
    QFileDialog *panel() const { return m_panel; }

    // Lets the user pick a folder; every waiter gets the same outcome: the accepted folder, none when
    // the user cancelled (or this waiter's future was cancelled), or CaptureFailure::folderUnavailable
    // when the picked folder cannot take captures.
    QFuture<std::optional<QString>> choose();

    // A folder is usable when it is a directory, outside every trash that could hold it, and writable.
    bool isUsableDirectory(const QString &path) const;
    // Why the stored folder cannot take captures, in words for the user; none when it can or
    // nothing is stored.
    std::optional<QString> storedFolderProblem() const;
    // The trash folders a path may lie in, by the XDG trash rules: the home trash and the two
    // per-volume forms under the volume's top directory.
    static QStringList trashFolders(const QString &dataHome, const QString &volumeTop, uint uid);
    // Whether `path` is `folder` or lies inside it (both already canonical).
    static bool isInside(const QString &path, const QString &folder);

    // Root may write anywhere, so tests replace the check.
    void setWritableCheck(WritableCheck check) { m_writable = std::move(check); }

private:
    // Why `path` cannot take captures; none when it can.
    std::optional<QString> problemWith(const QString &path) const;
    struct Waiter {
        QUuid id;
        std::shared_ptr<QPromise<std::optional<QString>>> promise;
    };
    void openPanel();
    void panelFinished(QFileDialog *dialog, bool accepted);
    void cancelWaiter(const QUuid &id);

    QSettings &m_defaults;
    QPointer<QFileDialog> m_panel;
    QList<Waiter> m_waitingForFolder;
    WritableCheck m_writable;
};
