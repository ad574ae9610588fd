// mirvelta: drives the running Mirvelta app from a terminal, or from an AI agent over MCP.
#include "Tool.h"

#include <csignal>
#include <cstdio>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    // A reader that has gone away is an ordinary write error, never a signal.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs(Tool::usage().toUtf8().constData(), stderr);
        return 2;
    }
    const QString verb = arguments.takeFirst();
    if (verb == QLatin1String("help") || verb == QLatin1String("--help") || verb == QLatin1String("-h")) {
        std::fputs(Tool::usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (verb == QLatin1String("mcp")) {
        if (!arguments.isEmpty()) {
            std::fputs("mirvelta mcp takes no arguments.\n", stderr);
            return 2;
        }
        return Tool::runMCP();
    }
    return Tool::runCommand(verb, arguments);
}
