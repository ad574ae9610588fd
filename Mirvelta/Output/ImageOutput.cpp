#include "Output/ImageOutput.h"

#include "Common/WorkPools.h"
#include "Files/FileToolkit.h"
#include "Files/TemporaryRecord.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Threads/BoundedWait.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

using FileToolkit::Existing;
using FileToolkit::PendingFile;

namespace {

QString uuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Saved captures are the user's documents: readable as the umask allows, like any file they make.
constexpr mode_t documentMode = 0666;

// The bytes as a hidden temporary in the target's folder; a failure names the file the user asked
// for, not the hidden one.
void writePending(const PendingFile &file, const QString &shownAs)
{
    if (const FileToolkit::Status written = file.written(); !written)
        throw ImageOutput::FileError(shownAs, written.error());
}

// Saves under way. Each counts from its start until the continuations its result set off on the GUI
// thread have run: the count drops in an event posted after them.
std::atomic<int> runningSaves{0};

template <typename Work> auto runSave(Work work)
{
    ++runningSaves;
    return runTask(ImageOutput::queue(), std::move(work), [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { --runningSaves; }, Qt::QueuedConnection);
    });
}

QString nameFilter(ImageFormat format)
{
    QString patterns = QStringLiteral("*.") + ImageFormats::fileExtension(format);
    if (format == ImageFormat::jpeg)
        patterns += QStringLiteral(" *.jpeg");
    return QStringLiteral("%1 (%2)").arg(ImageFormats::title(format), patterns);
}

// Image types the app cannot write under that name: such an extension is replaced, not kept.
bool isImageExtension(const QString &extension)
{
    static const QStringList others{"tif", "tiff", "gif", "bmp", "heic", "heif", "avif", "jxl", "ico", "tga"};
    return ImageFormats::fromFileExtension(extension) || others.contains(extension.toLower());
}

// Asks whether an existing file may be replaced; `answer` gets the choice once the box is closed.
void askToReplace(const QString &path, std::function<void(bool)> answer)
{
    auto *ask =
        new QMessageBox(QMessageBox::Warning, L("另存为"), L("“%@”已存在。要替换它吗？", QFileInfo(path).fileName()));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace = ask->addButton(L("替换"), QMessageBox::DestructiveRole);
    ask->addButton(L("取消"), QMessageBox::RejectRole);
    QObject::connect(ask, &QMessageBox::finished, ask,
                     [ask, replace, answer = std::move(answer)] { answer(ask->clickedButton() == replace); });
    // Modal to the whole app, as a blocking exec() would be, without a nested event loop.
    ask->setWindowModality(Qt::ApplicationModal);
    ask->show();
}

} // namespace

namespace ImageOutput {

FileError::FileError(const QString &path, int error)
    : m_message(L("无法保存“%@”：%@", path, systemErrorText(error))),
      m_utf8(m_message.toUtf8()), m_error(error)
{}

std::optional<QString> desktopFolder()
{
    for (const QString &path : QStandardPaths::standardLocations(QStandardPaths::DesktopLocation)) {
        if (QFileInfo(path).isDir())
            return path;
    }
    return std::nullopt;
}

QString fileName(bool isLong, const QDateTime &date)
{
    const QString prefix = isLong ? L("长截图 ") : L("截图 ");
    // The format string alone fixes the digits and the 24-hour clock, whatever the locale.
    return prefix + date.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
}

QThreadPool &queue() { return WorkPools::output(); }

Saved saveNow(const QImage &image, double scale, const QString &folder, bool isLong, ImageFormat format,
              const QDateTime &date)
{
    const ImageFormat used = ImageFormats::fits(format, image) ? format : ImageFormat::png;
    const QByteArray bytes = encode(image, scale, used);
    const QString stem = fileName(isLong, date);
    const QString suffix = QStringLiteral(".") + ImageFormats::fileExtension(used);
    const QDir dir(folder);
    QString target = dir.filePath(stem + suffix);
    PendingFile file(target, bytes, documentMode, TemporaryRecord::shared());
    writePending(file, target);
    FileToolkit::Status placed = file.place(target, Existing::keep);
    if (placed.error() == EEXIST) {
        target = dir.filePath(stem + QStringLiteral(" ") + uuidText().left(8) + suffix);
        placed = file.place(target, Existing::keep);
    }
    if (!placed)
        throw FileError(target, placed.error());
    return {target, used == ImageFormat::png ? bytes : QByteArray()};
}

QFuture<Saved> save(const QImage &image, double scale, const QString &folder, bool isLong, ImageFormat format)
{
    return runSave([image, scale, folder, isLong, format] {
        return saveNow(image, scale, folder, isLong, format, QDateTime::currentDateTime());
    });
}

bool waitForSaves(QDeadlineTimer deadline)
{
    return BoundedWait::runEvents(deadline, [] { return runningSaves == 0; });
}

SaveAsTarget saveAsTarget(const QString &chosen, ImageFormat format, QSize pixels)
{
    const QFileInfo info(chosen);
    const QString extension = info.suffix();
    if (auto typed = ImageFormats::fromFileExtension(extension); typed && ImageFormats::fits(*typed, pixels))
        return {chosen, *typed};
    const ImageFormat used = ImageFormats::fits(format, pixels) ? format : ImageFormat::png;
    QString name = info.fileName();
    if (!extension.isEmpty() && isImageExtension(extension))
        name.chop(extension.size() + 1);
    name += QStringLiteral(".") + ImageFormats::fileExtension(used);
    return {info.dir().filePath(name), used};
}

QFuture<std::optional<QString>> saveAs(const QImage &image, double scale, const std::optional<QString> &startingIn,
                                       ImageFormat format)
{
    const ImageFormat first = ImageFormats::fits(format, image) ? format : ImageFormat::png;
    QList<ImageFormat> offered{first};
    for (ImageFormat f : ImageFormats::allCases()) {
        if (f != first && ImageFormats::fits(f, image))
            offered << f;
    }
    QStringList filters;
    for (ImageFormat f : offered)
        filters << nameFilter(f);

    auto *dialog = new QFileDialog;
    dialog->setWindowTitle(L("另存为"));
    dialog->setLabelText(QFileDialog::Accept, L("存储"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    // Never the app's working folder.
    dialog->setDirectory(startingIn.value_or(desktopFolder().value_or(QDir::homePath())));
    dialog->selectFile(fileName(false) + QStringLiteral(".") + ImageFormats::fileExtension(first));

    // Settles once the dialog, and a question about replacing, have been answered.
    auto chosen = std::make_shared<QPromise<std::optional<SaveAsTarget>>>();
    chosen->start();
    const auto settle = [chosen](std::optional<SaveAsTarget> target) {
        chosen->addResult(std::move(target));
        chosen->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, offered, filters, first, settle, size = image.size()](int result) {
                         dialog->deleteLater();
                         const QStringList picked = dialog->selectedFiles();
                         if (result != QDialog::Accepted || picked.isEmpty())
                             return settle(std::nullopt);
                         const qsizetype filter = filters.indexOf(dialog->selectedNameFilter());
                         const SaveAsTarget target =
                             saveAsTarget(picked.first(), offered.value(filter < 0 ? 0 : filter, first), size);
                         // The dialog asked about the name it was given; a changed name is asked about here.
                         if (target.path != picked.first() && QFileInfo::exists(target.path))
                             return askToReplace(target.path, [settle, target](bool replace) {
                                 settle(replace ? std::optional(target) : std::nullopt);
                             });
                         settle(target);
                     });
    // Modal to the whole app, as a blocking exec() would be, without a nested event loop.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();

    return chosen->future()
        .then([image, scale](const std::optional<SaveAsTarget> &target) -> QFuture<std::optional<QString>> {
            if (!target)
                return QtFuture::makeReadyFuture(std::optional<QString>());
            return runSave([image, scale, target = *target]() -> std::optional<QString> {
                const QByteArray bytes = encode(image, scale, target.format);
                // The user agreed to replace an existing file of that name.
                if (const FileToolkit::Status written =
                        FileToolkit::writeUserFile(target.path, bytes, documentMode, TemporaryRecord::shared());
                    !written)
                    throw FileError(target.path, written.error());
                return target.path;
            });
        })
        .unwrap();
}

} // namespace ImageOutput
