// Encode time and size of each file format for a screen-sized interface picture and a long capture,
// and the time from a finished selection to the clipboard holding it.
#include "Output/ImageOutput.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A fixed pseudo-random sequence, so every run draws the same picture.
struct Sequence {
    quint32 state;
    quint32 next() { return state = state * 1664525u + 1013904223u; }
    int below(int n) { return int((next() >> 8) % quint32(n)); }
};

// Something like a desktop: a backdrop gradient, windows with title bars, lines of "text" made of
// word-sized blocks, icons, and one photo-like noisy area.
QImage interfacePicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(38, 70, 120));
    sky.setColorAt(1, QColor(170, 110, 150));
    p.fillRect(image.rect(), sky);
    Sequence r{seed};
    const int windows = std::max(3, width * height / 900000);
    for (int w = 0; w < windows; ++w) {
        const QRect frame(r.below(width * 2 / 3), r.below(height * 2 / 3), width / 3 + r.below(width / 3),
                          height / 3 + r.below(height / 3));
        p.fillRect(frame, QColor(246, 246, 246));
        p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 56)), QColor(226, 226, 230));
        for (int c = 0; c < 3; ++c)
            p.fillRect(QRect(frame.x() + 20 + c * 34, frame.y() + 18, 22, 22), QColor::fromHsv(c * 40, 200, 240));
        for (int y = frame.y() + 90; y < frame.bottom() - 30; y += 38) {
            int x = frame.x() + 40;
            while (x < frame.right() - 120) {
                const int word = 20 + r.below(90);
                p.fillRect(QRect(x, y, word, 18), QColor(40, 40, 48));
                x += word + 12;
            }
        }
        p.fillRect(QRect(frame.right() - 260, frame.y() + 80, 200, 200), QColor::fromHsv(r.below(360), 120, 220));
    }
    p.end();
    // A photo: every pixel of its own.
    const QRect photo(width / 10, height / 2, std::min(700, width / 3), std::min(500, height / 3));
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x)
            line[x] = qRgb(r.below(256), (x + y) % 256, r.below(128) + 64);
    }
    return image;
}

// A long capture: a list of rows with text, as a scrolled page gives.
QImage longPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    Sequence r{7};
    for (int y = 0; y < height; y += 120) {
        p.fillRect(QRect(0, y + 119, width, 1), QColor(225, 225, 225));
        p.fillRect(QRect(30, y + 24, 72, 72), QColor::fromHsv(r.below(360), 90, 230));
        for (int line = 0; line < 2; ++line) {
            int x = 130;
            while (x < width - 200) {
                const int word = 24 + r.below(110);
                p.fillRect(QRect(x, y + 32 + line * 36, word, 20), line ? QColor(110, 110, 110) : QColor(20, 20, 20));
                x += word + 14;
            }
        }
    }
    return image;
}

const QImage &picture(int which)
{
    static const QImage screen = interfacePicture(2880, 1800, 42);
    static const QImage tall = longPicture(1600, 20000);
    return which == 0 ? screen : tall;
}

void BM_Encode(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)));
    const auto format = ImageFormat(state.range(1));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // A long capture is too tall for WebP: saving falls back to PNG, as the save does.
        const ImageFormat used = ImageFormats::fits(format, image) ? format : ImageFormat::png;
        bytes = ImageOutput::encode(image, 2, used).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["KiB"] = double(bytes) / 1024;
    state.counters["MPixel/s"] =
        benchmark::Counter(double(image.width()) * image.height() / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    const bool fallsBack = !ImageFormats::fits(format, image);
    state.SetLabel(QStringLiteral("%1x%2 %3%4")
                       .arg(image.width())
                       .arg(image.height())
                       .arg(ImageFormats::title(format), fallsBack ? QStringLiteral(" (saved as PNG)") : QString())
                       .toStdString());
}
BENCHMARK(BM_Encode)
    ->ArgsProduct({{0, 1}, {int(ImageFormat::png), int(ImageFormat::jpeg), int(ImageFormat::webp)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The clipboard's second representation, encoded beside the PNG.
void BM_EncodeTiff(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = ImageOutput::encode(image, 2, ImageOutput::ContentType::tiff).size());
    state.counters["KiB"] = double(bytes) / 1024;
}
BENCHMARK(BM_EncodeTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From a finished selection to the clipboard holding it: the cut from the frozen screen, PNG and
// TIFF side by side, and the clipboard set on the main thread. Range: the selection's side in
// pixels (a quarter of the screen, and the whole screen).
void BM_SelectionToClipboard(benchmark::State &state)
{
    const QImage &screen = picture(0);
    const QRect selection(0, 0, int(state.range(0)), int(state.range(0) * 1800 / 2880));
    for (auto _ : state) {
        const QImage cut = screen.copy(selection);
        QFuture<QByteArray> copying = ImageOutput::copy(cut, 2);
        while (!copying.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->mimeData()->data("image/png").size());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(selection.width()).arg(selection.height()).toStdString());
}
BENCHMARK(BM_SelectionToClipboard)->Arg(1440)->Arg(2880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A save into a folder: encode on the output queue, hidden temporary file, no-replace move.
void BM_SaveToFolder(benchmark::State &state)
{
    QTemporaryDir folder;
    const QImage &screen = picture(0);
    for (auto _ : state) {
        auto saving = ImageOutput::save(screen, 2, folder.path(), false, ImageFormat::png);
        benchmark::DoNotOptimize(saving.result().file);
    }
}
BENCHMARK(BM_SaveToFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
