#pragma once

#include "Geometry/CaptureTarget.h"
#include "Geometry/RatioFitting.h"
#include "Selection/OverlayWindow.h"
#include "WindowFocus.h"

#include <optional>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>

// What a selection hands on to the capture flow. A cancelled selection hands on no result at all.
struct SelectionResult {
    SelectionResult(CaptureTarget target, QScreen *screen, QRectF region, std::optional<RunningApplication> previousApp,
                    QImage frozen = {}, OverlayWindow *window = nullptr, double windowAlpha = 1,
                    std::optional<AspectRatio> ratio = std::nullopt)
        : target(target)
        , screen(screen)
        , region(region)
        , previousApp(std::move(previousApp))
        , frozen(std::move(frozen))
        , window(window)
        , windowAlpha(windowAlpha)
        , ratio(ratio)
    {}

    CaptureTarget target; // a window, a rectangle of a display (display points), or a whole display
    QPointer<QScreen> screen; // where the selection was made
    QRectF region; // global points: the dragged rectangle, the window's bounds or the screen
    std::optional<RunningApplication> previousApp; // in front when the selection began, never this app
    QImage frozen; // the whole display as frozen when the overlay appeared; null when none
    QPointer<OverlayWindow> window; // the overlay panel left up for the in-place editor
    double windowAlpha = 1; // the picked window's listed alpha; 1 for regions and screens
    std::optional<AspectRatio> ratio; // held while the region was dragged; none when free
};

// What the pointer hovers in the overlay, as its hint names it.
struct SelectionHoverTarget {
    enum Kind { window, screen };
    Kind kind = screen;
    QString title; // the window's title; empty for a screen

    static SelectionHoverTarget windowNamed(const QString &title) { return {window, title}; }
    static SelectionHoverTarget wholeScreen() { return {screen, {}}; }
    bool operator==(const SelectionHoverTarget &o) const
    {
        return kind == o.kind && (kind == screen || title == o.title);
    }
};
