// A full-display capture through CaptureEngine beside the floor: one bare MIT-SHM GetImage of
// the same area into a segment attached beforehand. Run it through bench/capture/run, which
// starts an X server of each size.
#include "Capture/CaptureEngine.h"
#include "WindowServer.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <QFuture>
#include <QGuiApplication>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace {

void floorShmGetImage(benchmark::State &state)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint16_t w = screen->width_in_pixels, h = screen->height_in_pixels;
    const int shmid = shmget(IPC_PRIVATE, size_t(w) * h * 4, IPC_CREAT | 0600);
    void *address = shmat(shmid, nullptr, 0);
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    free(xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(shmid), 0)));
    shmctl(shmid, IPC_RMID, nullptr);
    for (auto _ : state) {
        xcb_shm_get_image_reply_t *r = xcb_shm_get_image_reply(
            c, xcb_shm_get_image(c, screen->root, 0, 0, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0), nullptr);
        if (!r)
            state.SkipWithError("GetImage failed");
        free(r);
        benchmark::DoNotOptimize(address);
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
    xcb_shm_detach(c, seg);
    shmdt(address);
    xcb_disconnect(c);
}

// The future's result with the GUI thread's loop running, as the app gets it.
template <typename T> T awaited(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return future.result();
}

std::string sizeLabel(const DisplayInfo &display)
{
    return std::to_string(display.pixels.width()) + "x" + std::to_string(display.pixels.height());
}

// Started on the GUI thread, read on the capture pool, reported back on the GUI thread.
void captureEngineDisplay(benchmark::State &state)
{
    const DisplayInfo display = WindowServer::system()->displays().first();
    const CaptureTarget target = CaptureTarget::display(display.id);
    for (auto _ : state) {
        const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(target));
        benchmark::DoNotOptimize(shot.image.constBits());
    }
    state.SetLabel(sizeLabel(display));
}

// The pixel read alone, on the calling thread, from a setup made once.
void captureEnginePixelsOnly(benchmark::State &state)
{
    const DisplayInfo display = WindowServer::system()->displays().first();
    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(display.id), true));
    for (auto _ : state) {
        const CaptureEngine::Shot shot = CaptureEngine::screenshot(setup);
        benchmark::DoNotOptimize(shot.image.constBits());
    }
    state.SetLabel(sizeLabel(display));
}

BENCHMARK(floorShmGetImage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(captureEngineDisplay)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(captureEnginePixelsOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
