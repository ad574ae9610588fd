// Child process of the crash test: owns a history folder and rewrites its whole index without
// pause (starring and unstarring its newest entry) until it is killed.
#include "History/HistoryStore.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    HistoryStore store(30, {QString::fromLocal8Bit(argv[1]),
                            QString::fromLocal8Bit(argv[2]),
                            {},
                            [](const QImage &) { return QtFuture::makeReadyFuture(QString()); },
                            {},
                            {}});
    if (!store.ownsFolder())
        return 3;
    std::puts("ready");
    std::fflush(stdout);
    if (store.entries().isEmpty())
        return 4;
    const QUuid newest = store.entries()[0].id;
    for (bool starred = false;; starred = !starred) {
        store.setStarred(starred, newest);
        QCoreApplication::processEvents();
        store.flush();
    }
}
