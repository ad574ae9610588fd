#pragma once

#include "History/HistoryEntry.h"
#include "HistoryBrowser/HistoryItemView.h"
#include "HistoryBrowser/HistoryPress.h"

#include <memory>
#include <optional>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class HistoryBrowserModel;
class HistoryThumbnailLoader;
class QVariantAnimation;

// The carousel's stage: the selected capture large in the middle, up to three neighbours on each
// side, each a step smaller and darker. Moving the selection slides the cards to their new places.
class HistoryStage : public QWidget, public HistoryItemView {
    Q_OBJECT
public:
    struct Placed {
        HistoryEntry entry;
        int distance = 0; // index minus the selected index
        QSizeF size;
        double x = 0; // centre, from the stage's centre
    };
    // The cards around the selection at `selected` of `shown`, selected first, then to its left
    // and to its right; none without a selection or an empty stage.
    static QList<Placed> place(const QList<HistoryEntry> &shown, std::optional<qsizetype> selected, QSizeF stage);

    explicit HistoryStage(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent = nullptr);

    // Where a card is now, in this widget's coordinates; empty when it is not on the stage.
    QRectF cardRect(const QUuid &id) const;
    // The cards from left to right.
    QList<Item> items() const override;
    void pressItem(const QUuid &id) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void replace(bool animated);
    QRectF stageRect() const;
    std::optional<Placed> cardAt(QPointF point) const;
    void reportFrame();

    std::shared_ptr<HistoryBrowserModel> m_keep;
    HistoryBrowserModel &m_model;
    HistoryThumbnailLoader *m_thumbnails;
    QList<Placed> m_placed; // where the cards go
    QHash<QUuid, QRectF> m_from; // where they were when the move began
    double m_progress = 1;
    QVariantAnimation *m_slide;
    HistoryPress m_press;
};
