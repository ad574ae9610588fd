#pragma once

#include "Recording/CanvasLayout.h"
#include "Recording/RecordingLook.h"

#include <QImage>
#include <QPainterPath>

// The layers of a rendered recording that no frame changes, made once per layout and look: the
// backdrop with its blur and the content's shadow, and the content's rounded outline. Without a
// backdrop both are empty and the video fills the canvas over black.
struct RecordingScene {
    // What a scene depends on: a holder rebuilds its scene only when the key changes.
    struct Key {
        CanvasLayout layout;
        QString background;
        double cornerRadius = 0;
        bool shadow = false;
        double blur = 0;
        bool operator==(const Key &) const = default;
        static Key make(const CanvasLayout &layout, const RecordingLook &look);
    };

    CanvasLayout layout;
    QImage backdrop; // canvas-sized, opaque; null without a backdrop or when it cannot be made
    QPainterPath contentShape; // empty without a backdrop
    double cornerRadius = 0; // of `contentShape`

    bool hasBackdrop() const { return !backdrop.isNull(); }

    // Never fails: a layer that cannot be made is left out.
    static RecordingScene make(const CanvasLayout &layout, const RecordingLook &look);
};
