#pragma once

#include "HistoryBrowser/HistoryFilter.h"

#include <functional>
#include <memory>
#include <QPixmap>
#include <QWidget>

class HistoryBrowserModel;
class HistoryGridView;
class QScreen;

// The browser's window on one screen: a full-screen window the window manager keeps above the
// others and focused, dimming the desktop. The window on the pointer's screen shows the captures.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(const std::shared_ptr<HistoryBrowserModel> &model, QScreen *screen, bool isMain,
                  std::function<void()> onBackdrop);

    bool isMain() const { return m_grid != nullptr; }
    HistoryGridView *grid() const { return m_grid; }
    // The layout whose view this window shows: the grid, until the carousel has its own view.
    HistoryLayout shownLayout() const { return HistoryLayout::grid; }
    // Whether fades can show: only with a compositing manager.
    static bool translucent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    HistoryGridView *m_grid = nullptr;
    QPixmap m_desktop; // without a compositor: the desktop as it was, dimmed under the browser
    std::function<void()> m_onBackdrop;
};
