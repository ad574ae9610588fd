/*
 * Runs the Qt event loop, which survives closing the last window, and returns its exit code.
 */
#include "AppMain.h"

#include "Localization.h"

#include <QApplication>

int runMirvelta(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mirvelta"));
    app.setQuitOnLastWindowClosed(false);
    AppLanguage::install();
    return app.exec();
}
