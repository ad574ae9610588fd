#pragma once

#include "History/HistoryEntry.h"
#include "HistoryBrowser/HistoryFilter.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

class HistoryBrowser;
class HistoryStore;
class QSettings;

// What an open history browser shows: the captures that pass the search and the filter, their day
// sections and strip cells, the app choices, the selection and its full-size image. One model per
// opening; only the layout outlives it (in the settings). Main thread only.
class HistoryBrowserModel : public QObject {
    Q_OBJECT

public:
    struct AppChoice {
        QString key;
        QString name;
        std::optional<QString> bundleID;
        int count = 0;
        bool operator==(const AppChoice &) const = default;
    };
    struct Day {
        QDate id;
        QString title;
        QList<HistoryEntry> entries; // newest first
    };
    struct Cell {
        HistoryEntry entry;
        std::optional<QString> dayTitle; // on the first cell of every day
        bool isFirst = false;
    };
    struct SelectedImage {
        QUuid id;
        // At most as large as the views draw it; its device pixel ratio makes its size in points
        // the capture's.
        QImage image;
    };
    // What the model asks of the world; empty fields take the store's and the system's.
    struct Environment {
        std::function<QFuture<QImage>(const QUuid &)> loadImage;
        // The store's image is fitted into this many device pixels: no view draws it larger than
        // the screen. Empty: the full image.
        QSize imageFitting;
        std::function<QDate()> today;
        std::function<QIcon(const QString &bundleID)> findIcon;
    };

    HistoryBrowserModel(HistoryStore &store, QSettings &settings, Environment environment = {},
                        QObject *parent = nullptr);

    HistoryStore &store() const { return m_store; }
    QPointer<HistoryBrowser> browser;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    HistoryLayout layout() const { return m_layout; }
    void setLayout(HistoryLayout layout);
    HistoryFilter filter() const { return m_filter; }
    void setFilter(const HistoryFilter &filter);

    const QList<HistoryEntry> &shown() const { return m_shown; } // oldest first
    const QList<Day> &gridSections() const { return m_gridSections; }
    const QList<Cell> &cells() const { return m_cells; }
    const QList<AppChoice> &appChoices() const { return m_appChoices; }
    bool isEmpty() const;
    bool hasStarred() const;

    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(std::optional<QUuid> id);
    std::optional<HistoryEntry> selected() const;
    std::optional<qsizetype> selectedIndex() const;
    bool previewing() const { return m_previewing; }
    void setPreviewing(bool on);
    std::optional<QUuid> hover() const { return m_hover; }
    void setHover(std::optional<QUuid> id);
    const std::optional<SelectedImage> &selectedImage() const { return m_selectedImage; }

    // The picture to draw for a capture now: its full image once loaded, else its thumbnail when in
    // memory, else nothing.
    QImage image(const HistoryEntry &entry) const;
    QIcon appIcon(const std::optional<QString> &bundleID);
    void cancelLoads();
    void deleteSelected();
    void toggleStar();

    // Selection moves: along `shown` (the carousel), in the grid's reading order, and by grid rows.
    void move(int step);
    void moveInGrid(int step);
    void moveInGridRows(int direction);
    int gridColumns = 1;

    // Where the views last drew each capture's card, and the carousel's large card, in their
    // window's coordinates: the copy flight starts there.
    struct StageFrame {
        QUuid id;
        QRectF rect;
    };
    QHash<QUuid, QRectF> cardFrames;
    std::optional<StageFrame> stageFrame;

    static QString dayTitle(QDate day, QDate today);
    static QString timeTitle(const QDateTime &time);

signals:
    void shownChanged();
    void selectionChanged();
    void selectedImageChanged();
    void previewingChanged();
    void hoverChanged();
    void layoutChanged();
    void filterChanged();

private:
    void refresh();
    QList<AppChoice> computeAppChoices() const;
    // `days`: the local calendar day of each shown capture.
    QList<Day> computeGridSections(const QList<HistoryEntry> &shown, const QList<QDate> &days) const;
    QList<Cell> computeCells(const QList<HistoryEntry> &shown, const QList<QDate> &days) const;
    void loadSelectedImage();
    // Where the capture with `id` is in `list`; none without an id or when it is not there.
    static std::optional<qsizetype> positionOf(const QList<HistoryEntry> &list, const std::optional<QUuid> &id);
    QDate today() const;

    HistoryStore &m_store;
    QSettings &m_settings;
    Environment m_environment;
    QString m_query;
    HistoryLayout m_layout;
    HistoryFilter m_filter;
    QList<HistoryEntry> m_shown;
    QList<Day> m_gridSections;
    QList<Cell> m_cells;
    QList<AppChoice> m_appChoices;
    std::optional<QUuid> m_selectedID;
    std::optional<QUuid> m_hover;
    std::optional<SelectedImage> m_selectedImage;
    bool m_previewing = false;
    // Bumped by every load start and cancel: a load that finds another number was superseded.
    quint64 m_loadGeneration = 0;
    bool m_refreshQueued = false;
    QHash<QString, QIcon> m_icons;
};
