#pragma once

#include "HistoryBrowser/HistoryFilter.h"

#include <functional>
#include <memory>
#include <QPixmap>
#include <QWidget>

class HistoryBrowserModel;
class HistoryStage;
class HistoryStrip;
class HistoryFilters;
class HistoryGridView;
class HistoryHints;
class HistoryLayoutPicker;
class HistoryPreview;
class HistorySearchField;
class QLabel;
class QScreen;
class QVBoxLayout;

// The browser's window on one screen: a full-screen window the window manager keeps above the
// others and focused, dimming the desktop. The window on the pointer's screen shows the browser:
// the search and the layout switch, the filter chips, then the grid or the carousel with the key
// hints (or the empty and no-match messages), and the preview above it all.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(std::shared_ptr<HistoryBrowserModel> model, QScreen *screen, bool isMain,
                  std::function<void()> onBackdrop);

    bool isMain() const { return m_grid != nullptr; }
    HistoryGridView *grid() const { return m_grid; }
    HistoryStage *stage() const { return m_stage; }
    HistoryStrip *strip() const { return m_strip; }
    QLabel *details() const { return m_details; }
    HistorySearchField *searchField() const { return m_search; }
    HistoryLayoutPicker *layoutPicker() const { return m_picker; }
    HistoryFilters *filters() const { return m_filters; }
    HistoryHints *hints() const { return m_hints; }
    QLabel *message() const { return m_message; }
    QWidget *emptyState() const { return m_empty; }
    // Whether fades can show: only with a compositing manager.
    static bool translucent();
    // The main column rises by this much and fades in once, as the browser opens.
    static constexpr int riseDistance = 40;
    void appear(bool animated);
    QWidget *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildColumn(QScreen *screen);
    void syncBody();
    void syncDetails();
    void placeColumn();

    std::shared_ptr<HistoryBrowserModel> m_model;
    QWidget *m_column = nullptr; // everything of the main window but the preview
    double m_appearance = 1; // 0 while the column waits to rise, 1 once it is in place
    HistoryGridView *m_grid = nullptr;
    HistoryStage *m_stage = nullptr;
    HistoryStrip *m_strip = nullptr;
    QLabel *m_details = nullptr; // the carousel's line about the selected capture
    HistorySearchField *m_search = nullptr;
    HistoryLayoutPicker *m_picker = nullptr;
    HistoryFilters *m_filters = nullptr;
    HistoryHints *m_hints = nullptr;
    HistoryPreview *m_preview = nullptr;
    QLabel *m_message = nullptr; // no capture matches
    QWidget *m_empty = nullptr; // no capture at all
    QPixmap m_desktop; // without a compositor: the desktop as it was, dimmed under the browser
    std::function<void()> m_onBackdrop;
};
