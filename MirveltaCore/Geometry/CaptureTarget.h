#pragma once

#include "Localization/UserFacingError.h"

#include <cstdint>
#include <optional>
#include <QRectF>
#include <QString>
#include <variant>

// What every capture call takes: a display (whole, or a rectangle of it in display points) or one
// window by its X window id. Building a target validates nothing; the engine clips and checks.
struct CaptureTarget {
    struct Display {
        uint32_t displayID = 0;
        std::optional<QRectF> rect;
        bool operator==(const Display &) const = default;
    };
    struct Window {
        uint32_t windowID = 0;
        bool operator==(const Window &) const = default;
    };

    std::variant<Display, Window> value;

    static CaptureTarget display(uint32_t id, std::optional<QRectF> rect = std::nullopt) { return {Display{id, rect}}; }
    static CaptureTarget window(uint32_t id) { return {Window{id}}; }

    bool isDisplay() const { return std::holds_alternative<Display>(value); }
    bool isWindow() const { return std::holds_alternative<Window>(value); }
    const Display *asDisplay() const { return std::get_if<Display>(&value); }
    const Window *asWindow() const { return std::get_if<Window>(&value); }
    bool operator==(const CaptureTarget &) const = default;
};

// The app-wide user-facing capture error. The message is looked up each time it is read, so it
// follows the interface language in force when it is shown.
class CaptureFailure : public UserFacingError {
public:
    enum Kind {
        displayGone,
        windowGone,
        emptyFrame,
        imageTooLarge,
        invalidShortcut,
        folderUnavailable,
        clipboardUnavailable,
        encodingFailed,
    };

    CaptureFailure(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString errorDescription() const override;
    const char *what() const noexcept override;
    bool operator==(const CaptureFailure &o) const { return m_kind == o.m_kind; }
    bool operator==(Kind k) const { return m_kind == k; }

    // The Simplified-Chinese key of a kind's message.
    static const char *messageKey(Kind kind);

private:
    Kind m_kind;
};

// One window that the user or a local program may pick. `bounds` are in global logical points.
struct WindowCandidate {
    uint32_t id = 0;
    QString title;
    QRectF bounds;
    QString app;
    std::optional<QString> windowClass;
    double alpha = 1;

    WindowCandidate(uint32_t id, QString title, QRectF bounds, QString app = {},
                    std::optional<QString> windowClass = std::nullopt, double alpha = 1)
        : id(id)
        , title(std::move(title))
        , bounds(bounds)
        , app(std::move(app))
        , windowClass(std::move(windowClass))
        , alpha(alpha)
    {}
    bool operator==(const WindowCandidate &) const = default;
};
