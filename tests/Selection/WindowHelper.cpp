// A plain window of another process for the overlay's display tests: shows a window of the given
// geometry, title and colour, prints its id once shown, takes a new colour (RRGGBB) from each line
// of its standard input, and quits when that closes.
//
//   selection_window_helper WxH+X+Y TITLE RRGGBB
#include <cstdio>
#include <QApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const auto m = QRegularExpression(QStringLiteral(R"((\d+)x(\d+)\+(\d+)\+(\d+))")).match(QString::fromUtf8(argv[1]));
    if (!m.hasMatch())
        return 2;
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[2]));
    window.setStyleSheet(QStringLiteral("background: #%1;").arg(QString::fromLatin1(argv[3])));
    window.setGeometry(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    window.show();
    QTimer::singleShot(300, [&] {
        printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        const QString colour = QString::fromLatin1(buffer, n).trimmed().split(QLatin1Char('\n')).last();
        window.setStyleSheet(QStringLiteral("background: #%1;").arg(colour));
        window.repaint();
    });
    return app.exec();
}
