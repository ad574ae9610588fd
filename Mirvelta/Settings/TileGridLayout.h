#pragma once

#include <QLayout>
#include <QList>

// Picture tiles in as many equal columns as fit at `minWidth` or wider, each tile as wide as its
// column at a fixed aspect ratio, filled row by row.
class TileGridLayout : public QLayout {
public:
    TileGridLayout(int minWidth, double aspect, int spacing, QWidget *parent = nullptr);
    ~TileGridLayout() override;

    // Columns and tile size for a width.
    static int columns(int width, int minWidth, int spacing);
    static QSize tileSize(int width, int minWidth, int spacing, double aspect);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int m_minWidth;
    double m_aspect;
    int m_spacing;
    QList<QLayoutItem *> m_items;
};
