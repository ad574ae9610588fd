#include "Output/ImageOutput.h"

#include "Localization/Localization.h"
#include "Shell/WorkPools.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <unistd.h>

namespace {

QString uuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString temporaryIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".mirvelta-%1.tmp").arg(uuidText()));
}

// Creates `path`, which must not exist yet, with the bytes, flushed to the disk. Nothing is left
// behind on failure; the error names `shownAs`, the file the user asked for, not the hidden one.
void writeNew(const QString &path, const QByteArray &bytes, const QString &shownAs)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ImageOutput::FileError(shownAs, errno);
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += n;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(native.constData());
        throw ImageOutput::FileError(shownAs, error);
    }
}

// Moves `from` to `to` unless `to` exists (then EEXIST). 0 on success, else the error.
int moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // A file system without that flag: a hard link fails on an existing name as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    error = errno;
    if (error != EPERM && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // No hard links either: claim the name exclusively, then move over that empty file of ours.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(source.constData(), target.constData()) == 0)
        return 0;
    error = errno;
    ::unlink(target.constData());
    return error;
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

bool confirmsReplacing(const QString &path)
{
    QMessageBox ask(QMessageBox::Warning, L("另存为"), L("“%@”已存在。要替换它吗？", QFileInfo(path).fileName()));
    QPushButton *replace = ask.addButton(L("替换"), QMessageBox::DestructiveRole);
    ask.addButton(L("取消"), QMessageBox::RejectRole);
    ask.exec();
    return ask.clickedButton() == replace;
}

} // namespace

namespace ImageOutput {

FileError::FileError(const QString &path, int error)
    : m_message(L("无法保存“%@”：%@", path, qt_error_string(error))), m_utf8(m_message.toUtf8()), m_error(error)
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
    const QString temporary = temporaryIn(folder);
    writeNew(temporary, bytes, target);

    int error = moveNoReplace(temporary, target);
    if (error == EEXIST) {
        target = dir.filePath(stem + QStringLiteral(" ") + uuidText().left(8) + suffix);
        error = moveNoReplace(temporary, target);
    }
    if (error) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw FileError(target, error);
    }
    return {target, used == ImageFormat::png ? bytes : QByteArray()};
}

QFuture<Saved> save(const QImage &image, double scale, const QString &folder, bool isLong, ImageFormat format)
{
    return runTask(queue(), [image, scale, folder, isLong, format] {
        return saveNow(image, scale, folder, isLong, format, QDateTime::currentDateTime());
    });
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

    QFileDialog dialog;
    dialog.setWindowTitle(L("另存为"));
    dialog.setLabelText(QFileDialog::Accept, L("存储"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (auto start = startingIn ? startingIn : desktopFolder())
        dialog.setDirectory(*start);
    dialog.selectFile(fileName(false) + QStringLiteral(".") + ImageFormats::fileExtension(first));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>());

    const QString chosen = dialog.selectedFiles().first();
    const qsizetype filter = filters.indexOf(dialog.selectedNameFilter());
    const SaveAsTarget target = saveAsTarget(chosen, offered.value(filter < 0 ? 0 : filter, first), image.size());
    // The dialog asked about the name it was given; a changed name is asked about here.
    if (target.path != chosen && QFileInfo::exists(target.path) && !confirmsReplacing(target.path))
        return QtFuture::makeReadyFuture(std::optional<QString>());

    return runTask(queue(), [image, scale, target]() -> std::optional<QString> {
        const QByteArray bytes = encode(image, scale, target.format);
        const QString temporary = temporaryIn(QFileInfo(target.path).absolutePath());
        writeNew(temporary, bytes, target.path);
        // The user agreed to replace an existing file of that name.
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target.path).constData()) != 0) {
            const int error = errno;
            ::unlink(QFile::encodeName(temporary).constData());
            throw FileError(target.path, error);
        }
        return target.path;
    });
}

} // namespace ImageOutput
