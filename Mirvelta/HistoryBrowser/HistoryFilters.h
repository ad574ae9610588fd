#pragma once

#include "HistoryBrowser/HistoryBrowserModel.h"

#include <QList>
#include <QWidget>

class HistoryChip;

// The filter chips under the search field: all, starred (while anything is starred) and the most
// used apps. On one line: when the apps do not fit, only the first four, then two, then none, but
// always the app being filtered on. Absent when there is nothing to choose.
class HistoryFilters : public QWidget {
    Q_OBJECT
public:
    explicit HistoryFilters(HistoryBrowserModel &model, QWidget *parent = nullptr);

    // The numbers of app chips to try, most first: n, 4, 2 and 0, none above n, none twice.
    static QList<int> appCounts(int n);
    // The apps of the row that shows `k`: the first k, and the filtered one when it is not among them.
    static QList<HistoryBrowserModel::AppChoice> rowApps(const QList<HistoryBrowserModel::AppChoice> &choices, int k,
                                                         const HistoryFilter &filter);

    // The chips shown now, left to right.
    QList<HistoryChip *> shownChips() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fit();
    void choose(const HistoryFilter &filter);

    HistoryBrowserModel &m_model;
    HistoryChip *m_all = nullptr;
    HistoryChip *m_starred = nullptr;
    QList<HistoryChip *> m_apps; // one per app choice, in the model's order
    QList<HistoryBrowserModel::AppChoice> m_choices;
    bool m_hadStarred = false;
};
