#pragma once

#include "HistoryBrowser/HistoryFilter.h"

#include <QWidget>

class HistoryBrowserModel;
class QToolButton;

// The two-way switch between the carousel and the grid. Its buttons never take the focus, which
// stays in the search field.
class HistoryLayoutPicker : public QWidget {
    Q_OBJECT
public:
    explicit HistoryLayoutPicker(HistoryBrowserModel &model, QWidget *parent = nullptr);

    QToolButton *option(HistoryLayout layout) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    HistoryBrowserModel &m_model;
    QToolButton *m_carousel;
    QToolButton *m_grid;
};
