#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUuid>

class HistoryStore;

// Thumbnails for the captures a view paints: the store's cached one when it has it, else one loaded
// off the main thread and held while the view keeps painting that capture. A paint pass starts
// with `beginPass()` and ends with `endPass()`, which lets go of what the pass did not ask for.
class HistoryThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit HistoryThumbnailLoader(HistoryStore &store, QObject *parent = nullptr);

    // Null until the thumbnail is there; `loaded` follows when it comes.
    QImage thumbnail(const QUuid &id);
    void beginPass() { m_asked.clear(); }
    void endPass();
    qsizetype held() const { return m_held.size(); }

signals:
    void loaded();

private:
    HistoryStore &m_store;
    QHash<QUuid, QImage> m_held;
    QSet<QUuid> m_loading;
    QSet<QUuid> m_asked;
};
