// A tall deterministic page in a scroll area, for a scrolling capture to read: the window's
// content starts at the position given, each wheel step scrolls 60 pixels, and every button press
// that reaches the page is written to stdout.
#include "SyntheticPage.h"

#include <cstdio>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

class Page : public QLabel {
protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        std::printf("press %d\n", int(event->button()));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int x = args.value(1, "100").toInt(), y = args.value(2, "100").toInt();
    const int width = args.value(3, "600").toInt(), height = args.value(4, "500").toInt();
    const int pageHeight = args.value(5, "4000").toInt();

    QScrollArea area;
    area.setWindowFlags(Qt::FramelessWindowHint);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.verticalScrollBar()->setSingleStep(20);
    auto *page = new Page;
    page->setPixmap(QPixmap::fromImage(SyntheticPage::page(width, pageHeight)));
    page->setFixedSize(width, pageHeight);
    area.setWidget(page);
    area.setGeometry(x, y, width, height);
    area.show();
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
