/*
 * Binds the session to one X11 backend and its window server.
 */
#include "Desktop.h"

#include "WindowServer.h"
#include "X11Desktop.h"

Desktop &Desktop::system()
{
    static X11Desktop desktop;
    return desktop;
}

std::shared_ptr<WindowServer> WindowServer::system() { return Desktop::system().windowServer(); }
