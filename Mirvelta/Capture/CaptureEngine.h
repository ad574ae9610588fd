#pragma once

#include "Geometry/CaptureTarget.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSize>

class ScreenAccess;
class WindowServer;

// Lists windows and takes single images of a display, a region of a display or a window.
// Failures are thrown, or reach the returned future: CaptureFailure, ScreenCaptureDeclined (see
// isUserDeclined) or WindowServerUnavailable.
//
// The X server shows the app's own windows like any other. A capture started with `capture` takes
// those over the captured area off the screen and puts them back: the GUI thread decides which and
// hides and restores them, the capture pool reads the pixels and never waits for the GUI thread.
// Callers that can capture before showing a window (the selection overlay's frozen screen) should.
namespace CaptureEngine {

// A prepared capture of one target, reusable while the display or window exists.
struct Setup {
    CaptureTarget target;
    QSize size; // pixels of a whole capture of the target
    std::optional<QRect> crop; // the part of that capture to keep; none for the whole
    double scale = 1; // pixels per point
    QSet<uint32_t> keptOwnWindows; // the app's own windows that stay in the picture
};

struct Shot {
    QImage image;
    double scale = 1;
};

// --- windows (any thread) ---

// The windows worth offering for a one-click window capture, front to back.
QList<WindowCandidate> windowCandidates();

// Whether the window is on screen now, no more transparent than when it was listed, and can be
// captured whole: kept by a compositing manager, or uncovered and inside the screen.
bool isFullyShown(uint32_t windowID, double listedAlpha = 1);

// The app's own top-level windows on screen now. GUI thread only.
QSet<uint32_t> ownWindowsShown();

// The app's own windows that captures may include (the settings window while it is open).
QSet<uint32_t> capturableOwnWindows();
void setCapturableOwnWindows(const QSet<uint32_t> &windows);
// One locked read-modify-write, so concurrent changes are never lost.
void modifyCapturableOwnWindows(const std::function<void(QSet<uint32_t> &)> &change);

// --- capture, started on the GUI thread ---
// Captures take turns, so that one's hiding never overlaps another's listing. The futures report
// on the GUI thread; never wait for one off it.

// A window the app has just shown may not be mapped yet: a display setup waits for it a little.
QFuture<Setup> configuration(const CaptureTarget &target, bool showsOwnWindows);
// The setup's target as it is on screen now, without the app's windows it does not keep.
QFuture<Shot> capture(const Setup &setup);
// Always keeps the capturable own windows.
QFuture<Shot> capture(const CaptureTarget &target);
// A rectangle of a whole-display setup, in display points, scaled to
// max(1, round(width × scale)) × max(1, round(height × scale)) pixels.
QFuture<Shot> capture(const Setup &setup, const QRectF &selection);

// --- pixels only (any thread; blocks) ---
// The same reads with the screen as it is, the app's windows included: for callers that have
// taken their windows off the screen already, or show none.
Shot screenshot(const Setup &setup);
Shot screenshot(const Setup &setup, const QRectF &selection);

// The pixels of `rect` (points, top-left origin) of an image at `scale` pixels per point, as an
// image of its own; none when less than one pixel of it lies inside the image.
std::optional<QImage> crop(const QImage &image, const QRectF &rect, double scale);

// Whether the error is the session's refusal to let the app read the screen.
bool isUserDeclined(const std::exception &error);
bool isUserDeclined(const std::exception_ptr &error);

// --- the platform underneath ---

constexpr int ownWindowWaits = 16;
constexpr std::chrono::milliseconds ownWindowWaitStep{25};

// Replaces the window server and screen access (tests); null restores the system's.
void usePlatform(std::shared_ptr<WindowServer> server, std::shared_ptr<ScreenAccess> access);

} // namespace CaptureEngine
