/*
 * Keeps the user's save folder in the settings and asks for a new one through a single shared
 * dialog. Reads go through problemWith(), so a stored path counts only while it still passes the
 * checks. choose() gives each caller its own promise in a waiting list and opens the dialog if
 * none is up; closing the dialog answers the whole list at once, and cancelling one future answers
 * only that caller. m_panel tells which dialog is current, so a dialog that has been dropped
 * cannot answer later waiters.
 */
#include "Output/OutputFolder.h"

#include "Geometry/CaptureTarget.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"
#include "Settings/Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QStorageInfo>
#include <unistd.h>

namespace {

// Resolves symbolic links so that paths can be compared as text. canonicalFilePath() is empty for
// a path that does not exist, such as a trash folder not yet created, and the cleaned absolute
// path then stands in.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// An unset or relative XDG_DATA_HOME is ignored in favour of the default under the home directory.
QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
}

// Moves every item of `grid` one row down and puts `widget` across the freed first row.
void putAbove(QGridLayout &grid, QWidget *widget)
{
    struct Placed {
        QLayoutItem *item;
        int row, column, rows, columns;
    };
    QList<Placed> items;
    // Taking an item shifts the rest down, so index 0 is read until the grid is empty. The
    // position has to be fetched before takeAt(), as the grid forgets it then.
    while (grid.count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        grid.getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
        p.item = grid.takeAt(0);
        items.append(p);
    }
    for (const Placed &p : items)
        grid.addItem(p.item, p.row + 1, p.column, p.rows, p.columns, p.item->alignment());
    grid.addWidget(widget, 0, 0, 1, grid.columnCount());
}

} // namespace

OutputFolder::OutputFolder(QSettings &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_writable([](const QString &path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; })
{}

OutputFolder::~OutputFolder()
{
    // Nobody is left to answer: waiters get none rather than a future that never finishes.
    for (const Waiter &w : std::exchange(m_waitingForFolder, {})) {
        w.promise->addResult(std::nullopt);
        w.promise->finish();
    }
    // The dialog is created without a parent, so it has to be deleted here; the QPointer is null
    // if it has already gone.
    delete m_panel.data();
}

std::optional<QString> OutputFolder::url() const
{
    const auto stored = Settings::text(m_defaults.value(QLatin1String(defaultsKey)));
    if (!stored)
        return std::nullopt;
    if (const auto problem = problemWith(*stored)) {
        qCDebug(lcOutput) << "the stored save folder" << *stored << "is not usable now:" << *problem;
        return std::nullopt;
    }
    return QDir::cleanPath(*stored);
}

std::optional<QString> OutputFolder::storedFolderProblem() const
{
    const auto stored = Settings::text(m_defaults.value(QLatin1String(defaultsKey)));
    return stored ? problemWith(*stored) : std::nullopt;
}

QStringList OutputFolder::trashFolders(const QString &dataHome, const QString &volumeTop, uint uid)
{
    // For "/home/u/.local/share", "/mnt/d" and 1000 the list is "/home/u/.local/share/Trash",
    // "/mnt/d/.Trash/1000" and "/mnt/d/.Trash-1000". With no volume top only the first remains.
    QStringList folders{QDir::cleanPath(dataHome + QStringLiteral("/Trash"))};
    if (!volumeTop.isEmpty()) {
        folders << QDir::cleanPath(volumeTop + QStringLiteral("/.Trash/") + QString::number(uid));
        folders << QDir::cleanPath(volumeTop + QStringLiteral("/.Trash-") + QString::number(uid));
    }
    return folders;
}

bool OutputFolder::isInside(const QString &path, const QString &folder)
{
    // The added slash keeps a sibling out: "/d/Trash-old" starts with "/d/Trash" but is not inside
    // it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool OutputFolder::isUsableDirectory(const QString &path) const { return !problemWith(path); }

std::optional<QString> OutputFolder::problemWith(const QString &path) const
{
    // The checks run from existence to writability and the first failure is reported. Trash and
    // write checks use the canonical folder, so a link into the trash is caught, while the message
    // shows the path as it was given.
    const QFileInfo info(path);
    if (!QDir::isAbsolutePath(path) || !info.exists())
        return L("原来的保存位置“%@”已不存在，请重新选择文件夹。", path);
    if (!info.isDir())
        return L("原来的保存位置“%@”不是文件夹，请重新选择文件夹。", path);
    const QString folder = canonical(path);
    for (const QString &trash : trashFolders(dataHome(), QStorageInfo(folder).rootPath(), ::getuid())) {
        if (isInside(folder, canonical(trash)))
            return L("原来的保存位置“%@”在回收站里，请重新选择文件夹。", path);
    }
    if (!m_writable(folder))
        return L("原来的保存位置“%@”无法写入，请重新选择文件夹。", path);
    return std::nullopt;
}

QFuture<std::optional<QString>> OutputFolder::choose()
{
    // QPromise can only be moved; sharing it lets Waiter be copied in and out of the list.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    const QUuid id = QUuid::createUuid();
    m_waitingForFolder.append({id, promise});

    // A caller that gives up (cancels its future) stops waiting; the last one closes the chooser.
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [this, id] { cancelWaiter(id); });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);

    // A caller arriving while the dialog is open just joins the list and gets the same answer.
    if (!m_panel)
        openPanel();
    return future;
}

void OutputFolder::openPanel()
{
    auto *dialog = new QFileDialog;
    // Qt's own dialog, so it can carry the explanation line.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(L("选择截图保存位置"));
    dialog->setLabelText(QFileDialog::Accept, L("选用此文件夹"));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The explanation lines rely on the dialog's layout being a grid; with any other layout the
    // dialog opens without them.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        auto *message = new QLabel(L("以后的截图会直接保存到这个文件夹。"), dialog);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        // Asked again because the folder in use went away: the user is told why, above the rest.
        if (const auto problem = storedFolderProblem()) {
            auto *why = new QLabel(*problem, dialog);
            why->setObjectName(QStringLiteral("folderProblem"));
            why->setWordWrap(true);
            putAbove(*grid, why);
        }
    }
    // Starts in the current folder if it is usable, else on the desktop; if neither is known, the
    // dialog keeps its own default.
    if (auto start = url() ? url() : ImageOutput::desktopFolder())
        dialog->setDirectory(*start);
    m_panel = dialog;
    QPointer<OutputFolder> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog](int result) {
        if (self)
            self->panelFinished(dialog, result == QDialog::Accepted);
    });
    // open() returns at once, so the result arrives through the finished signal connected above.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

void OutputFolder::panelFinished(QFileDialog *dialog, bool accepted)
{
    // Deletion is deferred because this runs inside the dialog's own finished signal. A dialog
    // that is no longer m_panel was dropped by cancelWaiter(), and its result is ignored.
    dialog->deleteLater();
    if (m_panel != dialog)
        return;
    std::optional<QString> folder;
    std::exception_ptr error;
    const QStringList picked = dialog->selectedFiles();
    if (accepted && !picked.isEmpty()) {
        const QString path = QDir::cleanPath(QFileInfo(picked.first()).absoluteFilePath());
        if (!isUsableDirectory(path)) {
            error = std::make_exception_ptr(CaptureFailure(CaptureFailure::folderUnavailable));
        } else {
            m_defaults.setValue(QLatin1String(defaultsKey), path);
            m_defaults.sync();
            // The folder is used this run either way; only the next launch would ask again.
            if (m_defaults.status() != QSettings::NoError)
                qCWarning(lcOutput) << "could not store the save folder" << path << "in" << m_defaults.fileName();
            folder = path;
        }
    }
    // The list and m_panel are emptied before any promise finishes: a continuation may run at once
    // and call choose() again, which must then start a new list and a new dialog.
    const QList<Waiter> waiters = std::exchange(m_waitingForFolder, {});
    m_panel.clear();
    for (const Waiter &w : waiters) {
        if (error)
            w.promise->setException(error);
        else
            w.promise->addResult(folder);
        w.promise->finish();
    }
}

// Answers one waiter with none. The id may already be gone, because panelFinished() can have
// answered it first; then there is nothing to do. With three callers waiting, the first two to
// cancel leave the dialog open and the third closes it.
void OutputFolder::cancelWaiter(const QUuid &id)
{
    const auto it =
        std::find_if(m_waitingForFolder.begin(), m_waitingForFolder.end(), [&](const Waiter &w) { return w.id == id; });
    if (it == m_waitingForFolder.end())
        return;
    const Waiter waiter = *it;
    m_waitingForFolder.erase(it);
    waiter.promise->addResult(std::nullopt);
    waiter.promise->finish();
    if (m_waitingForFolder.isEmpty() && m_panel) {
        QFileDialog *dialog = m_panel;
        // Cleared before reject(), whose finished signal reaches panelFinished(); the mismatch
        // there makes it only schedule the deletion.
        m_panel.clear();
        dialog->reject();
    }
}
