#include "HistoryBrowser/HistoryWindow.h"

#include "HistoryBrowser/HistoryGridView.h"
#include "X11Focus.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(const std::shared_ptr<HistoryBrowserModel> &model, QScreen *screen, bool isMain,
                             std::function<void()> onBackdrop)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_onBackdrop(std::move(onBackdrop))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (translucent())
        setAttribute(Qt::WA_TranslucentBackground);
    else if (screen)
        m_desktop = screen->grabWindow(0);
    setWindowTitle(QStringLiteral("Mirvelta"));
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    if (isMain) {
        auto *layout = new QVBoxLayout(this);
        // Room above and below for the search bar and the hints.
        layout->setContentsMargins(0, 84, 0, 48);
        m_grid = new HistoryGridView(model, this);
        layout->addWidget(m_grid);
    }
}

bool HistoryWindow::translucent()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && X11Focus::compositorRunning();
}

void HistoryWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_desktop.isNull())
        painter.drawPixmap(rect(), m_desktop);
    else if (!testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
}

void HistoryWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onBackdrop)
        m_onBackdrop();
}
