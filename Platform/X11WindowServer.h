#pragma once

#include "WindowServer.h"

#include <memory>

// The window server of an X11 session: RandR monitors, the EWMH window list, MIT-SHM reads of the
// root and Composite pixmaps of covered windows.
std::shared_ptr<WindowServer> makeX11WindowServer();
