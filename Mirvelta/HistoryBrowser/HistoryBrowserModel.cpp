/*
 * Turns the store's captures into what the views draw: the filtered list, oldest first, with the
 * day sections and strip cells derived from it in the same pass. A new query, filter or store
 * change leads to one rebuild in refresh(), which also finds a new selection when the selected
 * capture has left the list. A new selection starts an asynchronous image load, and a generation
 * number lets only the latest load deliver. filterChanged goes out before the lists are rebuilt,
 * shownChanged after, so only the latter is the moment to read them.
 */
#include "HistoryBrowser/HistoryBrowserModel.h"

#include "History/HistoryStore.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

const QString layoutKey = QStringLiteral("historyLayout");

// The local calendar day of each capture. Converting to local time is slow and captures come in
// date order, so only a capture outside the day of the one before is converted.
QList<QDate> localDays(const QList<HistoryEntry> &entries)
{
    QList<QDate> days;
    days.reserve(entries.size());
    QDate day;
    // An empty range: each ms is either below 1 or at least 0, so the first valid capture is
    // converted.
    qint64 from = 1, to = 0; // the day's milliseconds since the epoch, [from, to)
    for (const HistoryEntry &entry : entries) {
        const QDateTime time = entry.dateTime();
        const qint64 ms = time.isValid() ? time.toMSecsSinceEpoch() : 0;
        if (!time.isValid()) {
            // A capture without a valid time gets a null day. The range is emptied as well, or the
            // next valid capture could take over the null day.
            day = {};
            from = 1, to = 0;
        } else if (ms < from || ms >= to) {
            day = time.toLocalTime().date();
            from = day.startOfDay().toMSecsSinceEpoch();
            // The next day's start is asked for, not reckoned as 24 hours later, because a day
            // with a clock change has 23 or 25.
            to = day.addDays(1).startOfDay().toMSecsSinceEpoch();
        }
        // One day per capture, so `days[i]` belongs to `entries[i]`; both compute methods index
        // the two lists together.
        days.append(day);
    }
    return days;
}

} // namespace

HistoryBrowserModel::HistoryBrowserModel(HistoryStore &store, QSettings &settings, Environment environment,
                                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_environment(std::move(environment))
    , m_layout(HistoryLayouts::fromStored(settings.value(layoutKey).toString()))
{
    // The defaults must be in place before the first refresh: it selects a capture, which calls
    // loadImage at once, and calling an empty std::function throws.
    if (!m_environment.loadImage)
        m_environment.loadImage = [this](const QUuid &id) { return m_store.image(id, m_environment.imageFitting); };
    if (!m_environment.findIcon)
        m_environment.findIcon = [](const QString &bundleID) { return QIcon::fromTheme(bundleID); };
    // Selects the newest shown capture, which starts its image load.
    refresh();
    // The store announces a change from inside its own work; the refresh waits for a later turn.
    connect(&m_store, &HistoryStore::entriesChanged, this, [this] {
        // Several store changes in one turn end in a single refresh. The flag is cleared before
        // that refresh runs, so a change announced during it queues another.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    });
}

void HistoryBrowserModel::setQuery(const QString &query)
{
    m_query = query;
    refresh();
}

void HistoryBrowserModel::setLayout(HistoryLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_settings.setValue(layoutKey, HistoryLayouts::rawValue(layout));
    // The frames hold positions of the layout being left. They go before the signal, since
    // clearing them later could wipe frames a view records in answer to it.
    cardFrames.clear();
    stageFrame.reset();
    emit layoutChanged();
}

void HistoryBrowserModel::setFilter(const HistoryFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    refresh();
}

// Asks the store, not the shown list: a search without matches does not make the history empty.
bool HistoryBrowserModel::isEmpty() const { return m_store.entries().isEmpty(); }

bool HistoryBrowserModel::hasStarred() const
{
    return std::any_of(m_store.entries().begin(), m_store.entries().end(),
                       [](const HistoryEntry &e) { return e.starred; });
}

void HistoryBrowserModel::refresh()
{
    // The old selection, index and count are read before `m_shown` is replaced; the fallback
    // selection below is worked out from them.
    const std::optional<QUuid> oldSelection = m_selectedID;
    const std::optional<qsizetype> oldIndex = selectedIndex();
    const qsizetype oldCount = m_shown.size();

    // Comes before the filter check, which looks for the filtered app among the fresh choices.
    m_appChoices = computeAppChoices();
    const bool filterStays = m_filter.kind == HistoryFilter::all
                             || (m_filter.kind == HistoryFilter::starred && hasStarred())
                             || (m_filter.kind == HistoryFilter::app
                                 && std::any_of(m_appChoices.begin(), m_appChoices.end(),
                                                [this](const AppChoice &c) { return c.key == m_filter.appKey; }));
    if (!filterStays) {
        // A starred filter without stars, or an app filter whose app is no longer among the
        // choices, is dropped. That happens also when the app falls out of the top six or only one
        // app is left. setFilter runs a whole refresh itself, so this one must stop here.
        setFilter({});
        return;
    }

    QList<HistoryEntry> kept;
    for (const HistoryEntry &entry : m_store.entries())
        if (entry.matches(m_query) && m_filter.admits(entry))
            kept.append(entry);
    std::reverse(kept.begin(), kept.end());
    const QList<QDate> days = localDays(kept);
    m_gridSections = computeGridSections(kept, days);
    m_cells = computeCells(kept, days);
    m_shown = std::move(kept);
    // Slots run before the selection is repaired, so selectedIndex() may be empty in them.
    emit shownChanged();

    if (positionOf(m_shown, oldSelection))
        return;
    const qsizetype n = m_shown.size();
    std::optional<QUuid> next;
    // Without an old position to stay near, or during a search, the newest capture is taken.
    if (!oldIndex || n == 0 || !m_query.isEmpty()) {
        if (n > 0)
            next = m_shown.last().id;
    } else if (m_layout == HistoryLayout::grid) {
        // The grid reads newest first: keep the distance from the newest capture.
        const qsizetype distance = oldCount - 1 - *oldIndex;
        // With 5 shown and index 3 deleted, the distance is 1 and n is 4, so index 2 is next: the
        // neighbour that was one older.
        next = m_shown[n - 1 - std::min(n - 1, distance)].id;
    } else {
        // The same index now holds the next newer capture. If the newest of 5 (index 4) goes,
        // min(3, 4) gives 3, the new newest.
        next = m_shown[std::min(n - 1, *oldIndex)].id;
    }
    // `next` stays empty when nothing is shown; the selection is then cleared and the preview
    // closed.
    setSelectedID(next);
    if (!m_selectedID)
        setPreviewing(false);
}

// Counts over the whole store, whatever the query and filter, so the choices do not shrink while
// one of them is active.
QList<HistoryBrowserModel::AppChoice> HistoryBrowserModel::computeAppChoices() const
{
    QList<AppChoice> choices; // in order of first appearance, newest first
    QHash<QString, qsizetype> at;
    for (const HistoryEntry &entry : m_store.entries()) {
        const std::optional<QString> key = HistoryFilter::appKeyOf(entry);
        if (!key)
            continue;
        // `at` maps a key to its index in `choices`. The indices hold because the list is only
        // appended to until the sort, after which `at` is no longer used.
        if (const auto it = at.constFind(*key); it != at.constEnd()) {
            ++choices[*it].count;
            continue;
        }
        at.insert(*key, choices.size());
        choices.append({*key, entry.appName.value_or(*key), entry.bundleID, 1});
    }
    // With a single app there is nothing to choose between, so no choices are offered.
    if (choices.size() < 2)
        return {};
    // Stable, so apps with equal counts stay in order of their latest capture: counts A 2, B 5, C
    // 2 give B, A, C.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const AppChoice &a, const AppChoice &b) { return a.count > b.count; });
    return choices.mid(0, 6);
}

QList<HistoryBrowserModel::Day> HistoryBrowserModel::computeGridSections(const QList<HistoryEntry> &shown,
                                                                         const QList<QDate> &days) const
{
    QList<Day> sections;
    const QDate today = this->today();
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        // Compares with the last section only, which relies on captures of one day being adjacent;
        // otherwise a day would get two sections.
        if (sections.isEmpty() || sections.last().id != days[i])
            sections.append({days[i], dayTitle(days[i], today), {}});
        sections.last().entries.append(shown[i]);
    }
    return sections;
}

QList<HistoryBrowserModel::Cell> HistoryBrowserModel::computeCells(const QList<HistoryEntry> &shown,
                                                                   const QList<QDate> &days) const
{
    QList<Cell> cells;
    cells.reserve(shown.size());
    const QDate today = this->today();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        Cell cell{shown[i], std::nullopt, i == 0};
        // The isFirst test comes first and keeps `days[i - 1]` from being read at index -1.
        if (cell.isFirst || days[i] != days[i - 1])
            cell.dayTitle = dayTitle(days[i], today);
        cells.append(std::move(cell));
    }
    return cells;
}

QDate HistoryBrowserModel::today() const { return m_environment.today ? m_environment.today() : QDate::currentDate(); }

QString HistoryBrowserModel::dayTitle(QDate day, QDate today)
{
    if (day == today)
        return L("今天");
    if (day == today.addDays(-1))
        return L("昨天");
    // Qt has no date skeletons: the month-and-day pattern per interface language.
    const QLocale locale = AppLanguage::locale();
    const bool chinese = locale.language() == QLocale::Chinese;
    // 5 March reads "3月5日" in Chinese and "Mar 5" in English.
    return locale.toString(day, chinese ? QStringLiteral("M月d日") : QStringLiteral("MMM d"));
}

QString HistoryBrowserModel::timeTitle(const QDateTime &time)
{
    return AppLanguage::locale().toString(time.toLocalTime().time(), QLocale::ShortFormat);
}

// --- selection -----------------------------------------------------------------------------------

std::optional<HistoryEntry> HistoryBrowserModel::selected() const
{
    if (const std::optional<qsizetype> i = selectedIndex())
        return m_shown[*i];
    return std::nullopt;
}

std::optional<qsizetype> HistoryBrowserModel::selectedIndex() const { return positionOf(m_shown, m_selectedID); }

void HistoryBrowserModel::setSelectedID(std::optional<QUuid> id)
{
    // Setting the same selection again emits nothing and starts no load.
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    emit selectionChanged();
    // Until the new image arrives, `m_selectedImage` may still hold the previous capture's, so
    // readers must compare its id.
    loadSelectedImage();
    setHover(std::nullopt);
}

void HistoryBrowserModel::setPreviewing(bool on)
{
    if (on == m_previewing)
        return;
    m_previewing = on;
    emit previewingChanged();
}

void HistoryBrowserModel::setHover(std::optional<QUuid> id)
{
    if (id == m_hover)
        return;
    m_hover = id;
    emit hoverChanged();
}

void HistoryBrowserModel::loadSelectedImage()
{
    // Raised before any early return. When the selection goes from A to B and back while A's image
    // is still held, no load starts, yet B's pending one must be outdated.
    const quint64 generation = ++m_loadGeneration;
    const std::optional<HistoryEntry> entry = selected();
    if (!entry) {
        if (m_selectedImage) {
            m_selectedImage.reset();
            emit selectedImageChanged();
        }
        return;
    }
    if (m_selectedImage && m_selectedImage->id == entry->id)
        return;
    // The floor keeps the pixel ratio computed below above zero.
    const double scale = std::max(entry->scale, 0.1);
    const qint64 pixelWidth = entry->pixelWidth;
    const QUuid id = entry->id;
    // Qt 6.4 does not guard a deleted context: the app is the context, and the model is checked.
    m_environment.loadImage(id).then(qApp, [self = QPointer(this), generation, id, scale,
                                           pixelWidth](QFuture<QImage> done) {
        if (!self)
            return;
        QImage image;
        try {
            // result() rethrows what the load threw. The image then stays null and is dropped
            // below, and image() goes on giving the thumbnail, if there is one.
            image = done.result();
        } catch (const std::exception &e) {
            qCWarning(lcHistory) << "could not load a capture for the browser:" << e.what();
        }
        // The number also catches cancelLoads(), which leaves the selection as it is.
        if (generation != self->m_loadGeneration || image.isNull() || self->m_selectedID != id)
            return;
        // The store's images come at their ratio already; setting it again would copy the image.
        // A full image is at the capture's scale; one fitted smaller keeps the capture's points.
        const double ratio = image.width() < pixelWidth ? image.width() * scale / double(pixelWidth) : scale;
        // A capture 3000 pixels wide at scale 2 measures 1500 points. Fitted to 1500 pixels, its
        // ratio becomes 1500 * 2 / 3000 = 1, which is again 1500 points.
        if (std::abs(image.devicePixelRatio() - ratio) > 1e-9)
            image.setDevicePixelRatio(ratio);
        self->m_selectedImage = SelectedImage{id, image};
        emit self->selectedImageChanged();
    });
}

void HistoryBrowserModel::cancelLoads()
{
    // A running load is not stopped; its result is ignored on arrival.
    ++m_loadGeneration;
    if (m_selectedImage) {
        m_selectedImage.reset();
        emit selectedImageChanged();
    }
}

QImage HistoryBrowserModel::image(const HistoryEntry &entry) const
{
    if (m_selectedImage && m_selectedImage->id == entry.id)
        return m_selectedImage->image;
    return m_store.cachedThumbnail(entry.id);
}

QIcon HistoryBrowserModel::appIcon(const std::optional<QString> &bundleID)
{
    if (!bundleID)
        return {};
    if (const auto it = m_icons.constFind(*bundleID); it != m_icons.constEnd())
        return *it;
    // The id comes from the index file: only a plain name may reach the icon lookup.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    QIcon icon = plain.match(*bundleID).hasMatch() ? m_environment.findIcon(*bundleID) : QIcon();
    // Empty icons are kept too, so a refused or unknown id is not looked up again.
    m_icons.insert(*bundleID, icon);
    return icon;
}

void HistoryBrowserModel::deleteSelected()
{
    const std::optional<HistoryEntry> entry = selected();
    if (!entry)
        return;
    // The preview shows the selected capture, so it closes before that capture goes. The refresh
    // after the store's announcement picks the neighbour.
    setPreviewing(false);
    m_store.remove(entry->id);
}

void HistoryBrowserModel::toggleStar()
{
    if (const std::optional<HistoryEntry> entry = selected())
        m_store.setStarred(!entry->starred, entry->id);
}
