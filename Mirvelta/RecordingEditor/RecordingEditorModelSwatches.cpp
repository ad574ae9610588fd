// The recording editor's backdrop swatches and their thumbnails.
#include "RecordingEditor/RecordingEditorModel.h"

#include "Beautify/BackgroundColor.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

// ---- backdrop swatches and thumbnails ----

namespace {

// Builds the lists of backdrops the editor offers and fills m_thumbnails with their pictures. The
// lists are put together on demand, while the thumbnails come from a chain: decode one on the
// pool, store it on the main thread, start the next. A full load goes through the images and then
// the system wallpapers; a refresh of the user's images loads just the missing ones. Each kind has
// its own generation counter, so a newer load ends an older one of its kind and leaves the other
// running.
struct TabNames {
    RecordingEditorModel::BackgroundTab tab;
    const char *raw;
    const char *title;
};
// The rows must stay in the order of the enum, because rawValue and title use the tab's number as
// the index: wallpapers is 2 and reads the third row.
constexpr TabNames tabNames[] = {
    {RecordingEditorModel::BackgroundTab::colors, "colors", LK("颜色")},
    {RecordingEditorModel::BackgroundTab::images, "images", LK("背景图")},
    {RecordingEditorModel::BackgroundTab::wallpapers, "wallpapers", LK("系统壁纸")},
};

} // namespace

QString RecordingEditorModel::rawValue(BackgroundTab tab) { return QString::fromLatin1(tabNames[int(tab)].raw); }

// The comparison is exact, so "Images" or an empty text gives nothing and the caller has to pick a
// tab.
std::optional<RecordingEditorModel::BackgroundTab> RecordingEditorModel::backgroundTabFromRawValue(const QString &raw)
{
    for (const TabNames &names : tabNames)
        if (raw == QLatin1String(names.raw))
            return names.tab;
    return std::nullopt;
}

QString RecordingEditorModel::title(BackgroundTab tab) { return L(tabNames[int(tab)].title); }

void RecordingEditorModel::setBackgroundTab(BackgroundTab tab)
{
    if (tab == m_backgroundTab)
        return;
    m_backgroundTab = tab;
    emit backgroundTabChanged();
}

QList<RecordingEditorModel::Swatch> RecordingEditorModel::colorSwatches() const
{
    // The default background stands for no backdrop and leads the list.
    QList<Swatch> list{{RecordingBackground(), L("无背景")}};
    for (const BackgroundColor &c : BackgroundColor::presets())
        list << Swatch{RecordingBackground(RecordingBackground::color, c.id), c.name};
    return list;
}

QList<RecordingEditorModel::Swatch> RecordingEditorModel::imageSwatches() const
{
    QList<Swatch> list;
    // Built-in images come first, so the user's own are appended without moving them.
    for (const BackgroundImage &b : BackgroundImage::builtIns() + m_userBackgrounds)
        list << Swatch{RecordingBackground(RecordingBackground::image, b.id), b.name};
    return list;
}

QList<RecordingEditorModel::Swatch> RecordingEditorModel::wallpaperSwatches() const
{
    QList<Swatch> list;
    for (const SystemWallpaper::Item &w : m_wallpapers)
        list << Swatch{RecordingBackground(RecordingBackground::wallpaper, w.path), w.name()};
    return list;
}

QList<RecordingEditorModel::Swatch> RecordingEditorModel::swatches(BackgroundTab tab) const
{
    switch (tab) {
    case BackgroundTab::colors: return colorSwatches();
    case BackgroundTab::images: return imageSwatches();
    case BackgroundTab::wallpapers: return wallpaperSwatches();
    }
    return {};
}

// Blur needs a picture; a colour or no backdrop has nothing to blur.
bool RecordingEditorModel::blurApplies() const
{
    const RecordingBackground::Kind kind = m_look.backgroundChoice().kind();
    return kind == RecordingBackground::image || kind == RecordingBackground::wallpaper;
}

// For /w/hill.v2.jpg the ready-made picture is /w/.thumbnails/hill.v2.heic: only the last suffix
// is replaced. Without it the wallpaper itself is decoded, which takes longer for a large file.
QImage RecordingEditorModel::wallpaperThumbnail(const QString &path)
{
    const QFileInfo file(path);
    const QString premade =
        file.dir().filePath(QStringLiteral(".thumbnails/") + file.completeBaseName() + QStringLiteral(".heic"));
    return BackgroundImage::decode(QFile::exists(premade) ? premade : path, QSizeF(108, 72));
}

// Thumbnails one at a time on the pool, each stored here unless the model closed or a newer load
// took over. The app is the context of each hand-over: Qt 6.4 posts a worker's result to its
// context even while that is being destroyed.
void RecordingEditorModel::loadPictureThumbnails(const QList<Swatch> &pictures, int index, quint64 generation,
                                                 bool user)
{
    // Asked before a decode starts and again when its result arrives, since a close or a newer
    // load can come in between.
    auto current = [this, generation, user] {
        return !m_isClosed && generation == (user ? m_userThumbnailsGeneration : m_thumbnailsGeneration);
    };
    if (!current())
        return;
    // Also reached at once for an empty list. A load of user images ends here; a full load goes on
    // to the wallpapers.
    if (index >= pictures.size()) {
        if (user)
            return;
        SystemWallpaper::load().then(
            qApp, [self = QPointer(this), this, current](const QList<SystemWallpaper::Item> &items) {
                if (!self || !current())
                    return;
                // An unchanged list sends no signal, yet its thumbnails are still loaded below.
                if (items != m_wallpapers) {
                    m_wallpapers = items;
                    emit wallpapersChanged();
                }
                // The step holds itself only weakly: the read in flight keeps it, the last one lets it go.
                auto next = std::make_shared<std::function<void(int)>>();
                *next = [self, this, current, items, step = std::weak_ptr(next)](int i) {
                    // The strong reference is handed to the continuation below and keeps the chain
                    // alive during the decode. A strong capture in the function itself would be a
                    // cycle and never be freed.
                    const auto next = step.lock();
                    if (!next || !current() || i >= items.size())
                        return;
                    QtConcurrent::run([path = items[i].path] {
                        return wallpaperThumbnail(path);
                    }).then(qApp, [self, this, current, items, next, i](const QImage &bitmap) {
                        if (!self || !current())
                            return;
                        // A picture that cannot be decoded gets no entry, and the chain moves on
                        // to the next.
                        if (!bitmap.isNull()) {
                            QImage shown = bitmap;
                            // Makes each picture 54 units wide whatever its pixels: 108 pixels
                            // give a ratio of 2, 81 give 1.5.
                            shown.setDevicePixelRatio(bitmap.width() / 54.0);
                            m_thumbnails.insert(QStringLiteral("wallpaper:") + items[i].path, shown);
                            emit thumbnailsChanged();
                        }
                        (*next)(i + 1);
                    });
                };
                (*next)(0);
            });
        return;
    }
    const Swatch &swatch = pictures[index];
    // The pool gets only the image's id. The continuation holds its own copy of the list, as the
    // caller's may be gone by then.
    QtConcurrent::run(
        [id = swatch.background.payload()] { return BackgroundImage::find(id).thumbnail(QSizeF(54, 36)); })
        .then(qApp, [self = QPointer(this), this, pictures, index, generation, user, current,
                     key = swatch.id()](const QImage &thumb) {
            if (!self || !current())
                return;
            if (!thumb.isNull()) {
                m_thumbnails.insert(key, thumb);
                emit thumbnailsChanged();
            }
            loadPictureThumbnails(pictures, index + 1, generation, user);
        });
}

void RecordingEditorModel::loadThumbnails()
{
    // Raising the counter makes a full load still under way stop at its next check.
    loadPictureThumbnails(imageSwatches(), 0, ++m_thumbnailsGeneration, false);
}

void RecordingEditorModel::refreshUserBackgrounds()
{
    if (m_isClosed)
        return;
    m_userBackgrounds = BackgroundImage::userImages();
    emit userBackgroundsChanged();
    QSet<QString> keys;
    for (const Swatch &s : imageSwatches())
        keys.insert(s.id());
    bool pruned = false;
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        // The table also holds wallpapers; the prefix test keeps them from being pruned along with
        // deleted images.
        if (it.key().startsWith(QStringLiteral("image:")) && !keys.contains(it.key())) {
            it = m_thumbnails.erase(it);
            pruned = true;
        } else {
            ++it;
        }
    }
    if (pruned)
        emit thumbnailsChanged();
    const RecordingBackground chosen = m_look.backgroundChoice();
    // The chosen image no longer exists, so the look falls back to the first built-in one. Going
    // through setLook treats this like any other change of look.
    if (chosen.kind() == RecordingBackground::image && !keys.contains(chosen.stored())) {
        RecordingLook look = m_look;
        look.setBackgroundChoice(
            RecordingBackground(RecordingBackground::image, BackgroundImage::builtIns().first().id));
        setLook(look);
    }
    QList<Swatch> missing;
    for (const BackgroundImage &b : m_userBackgrounds) {
        const Swatch s{RecordingBackground(RecordingBackground::image, b.id), b.name};
        if (!m_thumbnails.contains(s.id()))
            missing << s;
    }
    // Raising the counter ends an unfinished user load without losing pictures: if one of three
    // had arrived, the other two are still missing and stand in the new list.
    if (!missing.isEmpty())
        loadPictureThumbnails(missing, 0, ++m_userThumbnailsGeneration, true);
}
