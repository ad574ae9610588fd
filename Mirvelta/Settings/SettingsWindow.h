#pragma once

#include "Settings/SettingsPage.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class SettingsHost;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QGridLayout;
class QPainter;
class SettingsController;

// The settings window: a sidebar of pages with the app's name, the clear-pins and quit buttons,
// and the selected page under its fixed title. The page follows the controller's settingsPage;
// each switch builds the page afresh, scrolled to the top.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 210;
    static constexpr int pageInset = 28;
    static constexpr int titleBand = 54;
    static constexpr QSize minimumWindowSize{780, 420};

    SettingsWindow(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // The frame the window had when last closed, when there is one.
    void restoreFrame();

    SettingsPage page() const;
    QWidget *pageWidget() const { return m_page; }
    // The scroll view of the page; null on the beautify page, which scrolls on its own.
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *titleLabel() const { return m_title; }
    QAbstractButton *pageButton(SettingsPage page) const { return m_pageButtons.value(int(page)); }
    QPushButton *clearPinsButton() const { return m_clearPins; }

    // The window's background, in window coordinates.
    void paintBackdrop(QPainter &painter) const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildSidebar();
    void showPage();
    void updatePins();
    bool isDark() const;

    SettingsHost &m_host;
    SettingsController &m_settings;
    QList<QAbstractButton *> m_pageButtons;
    QPushButton *m_clearPins = nullptr;
    QGridLayout *m_detail = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_band = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QScrollArea> m_scroll;
    int m_shownPage = -1;
};
