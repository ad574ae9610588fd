/*
 * Turns files the user picks into library pictures and keeps the stored beautify style pointing at
 * pictures that exist. An add or import copies on a worker pool, then comes back to this object's
 * thread, where the list is reloaded, the new picture is put into the style and refusals are
 * shown. A removal goes to the trash first and touches list and style only once that succeeded.
 * The style lives behind the hooks, so a change reads a copy, edits it and writes it back.
 */
#include "Beautify/BeautifyLibrary.h"

#include "Commands/ImageFileLoader.h"
#include "Common/WorkPools.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QSet>

namespace {

const char *const warningSymbol = "triangle-alert";

QFuture<void> ready() { return QtFuture::makeReadyFuture(); }

// One line per file: its name, and why when its size is the reason.
QString refusedLines(QStringList lines, const QList<UserLibrary::ImportResult::Oversized> &tooLarge)
{
    // The megapixel limit is a whole-number division: a limit of 50,500,000 pixels would read as
    // 50 MP.
    for (const auto &[name, size] : tooLarge)
        lines.append(L("%@：图片（%ld×%ld）超过支持的最大尺寸（每边 %ld 像素，%ld MP）。", name, qint64(size.width()),
                       qint64(size.height()), qint64(ImageFileLoader::maxDimension),
                       qint64(ImageFileLoader::maxPixels / 1000000)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

BeautifyLibrary::BeautifyLibrary(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_backgrounds(BackgroundImage::userImages())
    , m_frames(FrameImage::all())
{}

void BeautifyLibrary::refreshUserBackgrounds()
{
    m_backgrounds = BackgroundImage::userImages();
    // The ids that still resolve, built-in and user pictures together: they decide which
    // thumbnails to keep and whether the style's picture is still there.
    QSet<QString> known;
    for (const BackgroundImage &image : BackgroundImage::builtIns())
        known.insert(image.id);
    for (const BackgroundImage &image : m_backgrounds)
        known.insert(image.id);
    if (m_hooks.pruneThumbnails)
        m_hooks.pruneThumbnails(known.values());
    BeautifyStyle style = m_hooks.style();
    if (!known.contains(style.imageID)) {
        // Falls back to the first built-in, so builtIns() must not be empty. The background kind
        // is left as it was.
        style.imageID = BackgroundImage::builtIns().front().id;
        m_hooks.setStyle(style);
    }
    emit userBackgroundsChanged();
}

void BeautifyLibrary::refreshFrameImages()
{
    m_frames = FrameImage::all();
    BeautifyStyle style = m_hooks.style();
    // No frame is a valid choice, so a lost one is cleared, where a lost backdrop gets a
    // replacement.
    if (style.frameImageID && !FrameImage::find(*style.frameImageID)) {
        style.frameImageID.reset();
        m_hooks.setStyle(style);
    }
    emit userFramesChanged();
}

QFuture<void> BeautifyLibrary::addBackgroundImages()
{
    const QStringList paths =
        m_hooks.choose(L("添加"), L("选择用作截图背景的图片"),
                       QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.tif *.tiff)"));
    return paths.isEmpty() ? ready() : addBackgroundImages(paths);
}

QFuture<void> BeautifyLibrary::importFrameImages()
{
    const QStringList paths =
        m_hooks.choose(L("导入"), L("选择屏幕区域透明的设备外框图片（PNG），例如 Apple 官方的产品外框"),
                       QStringLiteral("Images (*.png *.webp *.tif *.tiff)"));
    return paths.isEmpty() ? ready() : importFrameImages(paths);
}

QFuture<void> BeautifyLibrary::addBackgroundImages(const QStringList &paths)
{
    const QString folder = BackgroundImage::folder();
    // The task holds copies of the paths and the folder and no pointer to this object, so the pool
    // thread never reaches the lists or hooks.
    return runTask(WorkPools::output(), [paths, folder] { return UserLibrary::addBackgrounds(paths, folder); })
        .then(this, [this](const UserLibrary::ImportResult &result) { applyBackgrounds(result); });
}

QFuture<void> BeautifyLibrary::importFrameImages(const QStringList &paths)
{
    const QString folder = FrameImage::folder();
    return runTask(WorkPools::output(), [paths, folder] { return UserLibrary::importFrames(paths, folder); })
        .then(this, [this](const UserLibrary::ImportResult &result) { applyFrames(result); });
}

void BeautifyLibrary::applyBackgrounds(const UserLibrary::ImportResult &result)
{
    // Reloading comes first, so the list already holds the new picture when the style names it.
    refreshUserBackgrounds();
    if (result.added) {
        BeautifyStyle style = m_hooks.style();
        style.imageID = *result.added;
        // Stored in two steps, id before kind, so the style does not switch to the image kind
        // while it still names the previous picture.
        m_hooks.setStyle(style);
        style.backgroundKind = BackgroundKind::image;
        m_hooks.setStyle(style);
    }
    if (result.error)
        m_hooks.showError(*result.error);
    else if (!result.rejected.isEmpty() || !result.tooLarge.isEmpty()) // named, so a batch that partly failed does not pass for a success
        reportRejected(L("这些文件不是可用的图片"), refusedLines(result.rejected, result.tooLarge));
}

void BeautifyLibrary::applyFrames(const UserLibrary::ImportResult &result)
{
    m_frames = FrameImage::all();
    emit userFramesChanged();
    if (result.added) {
        BeautifyStyle style = m_hooks.style();
        style.frameImageID = *result.added;
        m_hooks.setStyle(style);
        style.frameOn = true;
        m_hooks.setStyle(style);
    }
    // Unlike for backgrounds, the three reports are independent: one import can show an error,
    // then the files without a transparent area, then the oversized ones.
    if (result.error)
        m_hooks.showError(*result.error);
    if (!result.rejected.isEmpty())
        reportRejected(L("没有找到透明的屏幕区域"),
                       result.rejected.join(QLatin1Char('\n'))
                           + L("\n\n外框图片的屏幕部分需要是透明的（PNG），Mirvelta 会把截图放进这块区域。"));
    if (!result.tooLarge.isEmpty())
        reportRejected(L("这些文件不是可用的图片"), refusedLines({}, result.tooLarge));
}

void BeautifyLibrary::reportRejected(const QString &text, const QString &informative)
{
    // The toast carries the heading alone; the file names in the informative text are dropped.
    if (m_hooks.canAlert())
        m_hooks.alert(text, informative);
    else
        m_hooks.toast(text, QString::fromLatin1(warningSymbol));
}

void BeautifyLibrary::removeBackgroundImage(const BackgroundImage &image)
{
    const std::optional<QString> path = image.filePath();
    if (image.isBuiltIn() || !path)
        return;
    if (const auto error = UserLibrary::moveToTrash(*path)) {
        m_hooks.showError(*error);
        return;
    }
    refreshUserBackgrounds();
}

void BeautifyLibrary::removeFrameImage(const QString &id)
{
    const std::optional<FrameImage> frame = FrameImage::find(id);
    if (!frame)
        return;
    if (const auto error = UserLibrary::moveToTrash(frame->path())) {
        m_hooks.showError(*error);
        return;
    }
    m_frames = FrameImage::all();
    emit userFramesChanged();
    BeautifyStyle style = m_hooks.style();
    // An empty frameImageID never equals an id, so a style without a frame is left alone.
    if (style.frameImageID == id) {
        style.frameImageID.reset();
        m_hooks.setStyle(style);
    }
}
