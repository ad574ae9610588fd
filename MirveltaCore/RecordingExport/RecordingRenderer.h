#pragma once

#include "Recording/ZoomCamera.h"
#include "RecordingExport/CursorOverlay.h"
#include "RecordingExport/MotionSmear.h"
#include "RecordingExport/RecordingScene.h"

#include <memory>
#include <optional>
#include <QImage>
#include <QTransform>

// Turns one frame of the raw recording into one frame of the styled movie: the video on the
// backdrop inside the rounded content, the zoom camera over both, and motion blur while the camera
// moves. An immutable value: the preview and every export hold their own.
class RecordingRenderer {
public:
    // The shutter is open for half a frame at 60 frames per second, centred on the frame's time.
    static constexpr double exposureHalf = 1.0 / 240;
    static constexpr int marginLimit = 160;
    // Pixels travelling this far during the shutter are smeared at half resolution along the travel:
    // on a screen of small text they differ from the full smear by under 2 levels on average.
    static constexpr double coarseTravel = 8;

    struct Exposure {
        QTransform open; // a point of the current frame -> where it was when the shutter opened
        QTransform close; // ... and where it is when it closes
        double travel = 0; // farthest a canvas corner moves, output pixels
        int margin = 0; // how far beyond the canvas the taps reach, whole pixels
    };

    RecordingRenderer(std::shared_ptr<const RecordingScene> scene, ZoomCamera camera,
                      std::shared_ptr<const CursorOverlay> cursor = {}, double timeOffset = 0);

    const RecordingScene &scene() const { return *m_scene; }
    QSize canvasSize() const { return m_scene->layout.canvas.toSize(); }
    // Added to every movie time to give the clip time (the start of an exported range).
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double t) { m_timeOffset = t; }

    // Canvas -> zoomed output at a clip time; the identity without zoom.
    QTransform cameraTransform(double clipTime) const;
    // Nothing while no canvas corner moves more than 1.5 pixels during the shutter.
    std::optional<Exposure> exposure(double movieTime) const;
    // The size a source frame is best handed over in for the frame at this time: its own, unless
    // the zoomed content shrinks it below 0.9 of its width; then the zoomed content's size.
    QSize workingSize(QSize source, double movieTime) const;

    // What the frame at this time smears, with its sharp frame drawn; nothing while the camera is still.
    std::optional<MotionSmear::Input> smearInput(const QImage &source, double movieTime) const;
    // A null source shows the backdrop (or black) alone.
    QImage renderFrame(const QImage &source, double movieTime) const;
    // Without motion blur, over `area` of the output (which may reach beyond the canvas: edge
    // pixels repeat outwards there).
    QImage renderSharp(const QImage &source, double movieTime, const QRect &area) const;

private:
    std::shared_ptr<const RecordingScene> m_scene;
    ZoomCamera m_camera;
    std::shared_ptr<const CursorOverlay> m_cursor;
    double m_timeOffset = 0;
};
