#pragma once

#include "AppWindows.h"
#include "ButtonGrab.h"
#include "GlobalHotKeys.h"
#include "LivePatch.h"
#include "ScreenRecorder.h"
#include "WindowFocus.h"
#include "WindowListWatcher.h"

#include <memory>
#include <QString>

// Apart: its records share names with the command vocabulary's, and not every user of this wants both.
class WindowServer;

// The desktop the app runs on, one small interface for each thing the features ask of it:
//   WindowServer       displays, the window list, screen pixels, hiding our windows for a capture
//   LivePatch          the screen beneath our own overlay while it shows
//   WindowFocus        which application has the focus, and giving it back
//   AppWindows         hints, shape, place and keyboard grab of our own floating windows
//   GlobalHotKeys      system-wide hot keys (a key that another client holds is refused)
//   ButtonGrab         every pointer press held until we decide on it
//   WindowListWatcher  programs opening and closing windows
//   ScreenRecorder     an area of the screen, the pointer and the sound into a movie
// Feature code reaches the desktop only through these; none of them names a type of the window
// system. The backend is chosen once, when the app starts (Desktop::system()), and only files of
// this library know which it is: X11 is the only one today. Tests put fakes in the place of any
// interface where a real X server would only slow them or cannot show the fault.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual std::shared_ptr<WindowServer> windowServer() = 0;
    virtual WindowFocus &focus() = 0;
    virtual AppWindows &appWindows() = 0;
    // Built and used on the GUI thread, after the application object exists.
    virtual std::unique_ptr<GlobalHotKeys> makeHotKeys() = 0;
    // Null with `error` set when the buttons cannot be had (no display, or another client holds one).
    virtual std::unique_ptr<ButtonGrab> grabButtons(ButtonGrab::Decide decide, ButtonGrab::Lost lost,
                                                    QString *error = nullptr) = 0;
    virtual std::unique_ptr<WindowListWatcher> makeWindowListWatcher() = 0;
    virtual std::shared_ptr<LivePatch> makeLivePatch() = 0;
    virtual std::unique_ptr<ScreenRecorder> makeScreenRecorder(ScreenRecorder::ErrorHandler onError) = 0;

    // The desktop of this session, built on first use and kept for the life of the process.
    static Desktop &system();
};
