#pragma once

#include "Geometry/CanvasRatio.h"
#include "Recording/CursorLook.h"
#include "Recording/ExportResolution.h"
#include "Recording/RecordingBackground.h"
#include "Recording/ValueRange.h"
#include "Recording/ZoomSettings.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <QString>
#include <QStringList>

// How recordings are rendered: backdrop, padding, corners, shadow, backdrop blur, canvas ratio,
// export size, automatic zoom and cursor. Persisted as JSON.
struct RecordingLook {
    static constexpr ValueRange paddingRange{0.02, 0.2};
    static constexpr ValueRange cornerRange{0, 0.08};
    static constexpr ValueRange blurRange{0, 1};
    // The first built-in backdrop picture.
    static QString defaultBackground() { return QStringLiteral("image:photo.01-light-sky"); }

    QString background = defaultBackground(); // stored form of a RecordingBackground
    double padding = 0.08; // of the canvas's short side
    double cornerRadius = 0.025; // of the content's short side
    bool shadow = true;
    double blur = 0;
    CanvasRatio ratio = CanvasRatio::automatic;
    ExportResolution resolution = ExportResolution::uhd;
    ZoomSettings zoom;
    CursorLook cursor;

    RecordingBackground backgroundChoice() const { return RecordingBackground::fromStored(background); }
    void setBackgroundChoice(const RecordingBackground &b) { background = b.stored(); }

    bool operator==(const RecordingLook &o) const;

    // Nothing only when `j` is not an object. Every member is taken on its own: absent, null or
    // unusable gives that member's default (the keys are named in `repaired`, when given); numbers
    // are clamped into their ranges. A zoom object missing a member is replaced as a whole.
    static std::optional<RecordingLook> fromJson(const nlohmann::json &j, QStringList *repaired = nullptr);
    // All nine keys, in declaration order.
    nlohmann::ordered_json toJson() const;
};
