#include "Settings/TileGridLayout.h"

#include <algorithm>
#include <cmath>

TileGridLayout::TileGridLayout(int minWidth, double aspect, int spacing, QWidget *parent)
    : QLayout(parent), m_minWidth(minWidth), m_aspect(aspect), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int TileGridLayout::columns(int width, int minWidth, int spacing)
{
    return std::max(1, (width + spacing) / (minWidth + spacing));
}

QSize TileGridLayout::tileSize(int width, int minWidth, int spacing, double aspect)
{
    const int n = columns(width, minWidth, spacing);
    const int w = std::max(minWidth, (width - spacing * (n - 1)) / n);
    return {w, int(std::lround(w / aspect))};
}

void TileGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *TileGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TileGridLayout::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    const int n = columns(width, m_minWidth, m_spacing);
    const int rows = int((m_items.size() + n - 1) / n);
    return rows * tileSize(width, m_minWidth, m_spacing, m_aspect).height() + (rows - 1) * m_spacing;
}

QSize TileGridLayout::sizeHint() const { return minimumSize(); }

// One row at the narrowest tile: the least the grid needs at any width. The height at the width
// it gets comes from heightForWidth; a minimum taken at the narrowest width (one column) would hold
// the page that tall at every width.
QSize TileGridLayout::minimumSize() const
{
    return {m_minWidth, m_items.isEmpty() ? 0 : tileSize(m_minWidth, m_minWidth, m_spacing, m_aspect).height()};
}

void TileGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int n = columns(rect.width(), m_minWidth, m_spacing);
    const QSize tile = tileSize(rect.width(), m_minWidth, m_spacing, m_aspect);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect(rect.left() + (i % n) * (tile.width() + m_spacing),
                                      rect.top() + (i / n) * (tile.height() + m_spacing), tile.width(), tile.height()));
}
