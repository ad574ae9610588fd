#pragma once

#include "History/HistoryEntry.h"
#include "HistoryBrowser/HistoryItemView.h"
#include "HistoryBrowser/HistoryPress.h"

#include <memory>
#include <optional>
#include <QList>
#include <QWidget>

class HistoryBrowserModel;
class HistoryThumbnailLoader;
class QVariantAnimation;

// The carousel's strip: one small cell per shown capture, oldest on the left, with a day title over
// the first cell of each day. It keeps the selected cell in the middle.
class HistoryStrip : public QWidget, public HistoryItemView {
    Q_OBJECT
public:
    static constexpr int height = 136;
    // A cell's size: 60 high, 88 when selected, as wide as its picture's proportions allow
    // between 0.6 and 2.2 times the height.
    static QSizeF cellSize(const HistoryEntry &entry, bool selected);

    explicit HistoryStrip(std::shared_ptr<HistoryBrowserModel> model, QWidget *parent = nullptr);

    // A cell where it is now, in this widget's coordinates; empty when the capture is not shown.
    QRectF cellRect(const QUuid &id) const;
    QList<Item> items() const override;
    void pressItem(const QUuid &id) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void relayout();
    void centreSelection(bool animated);
    QRectF cellAt(qsizetype index) const;
    std::optional<qsizetype> indexAt(QPointF point) const;

    std::shared_ptr<HistoryBrowserModel> m_keep;
    HistoryBrowserModel &m_model;
    HistoryThumbnailLoader *m_thumbnails;
    QList<double> m_lefts; // each cell's left edge in the content
    QList<double> m_widths;
    double m_offset = 0; // content x at the widget's left edge
    QVariantAnimation *m_scroll;
    HistoryPress m_press;
};
