#pragma once

#include "Commands/CommandMark.h"
#include "Commands/CommandRect.h"
#include "Recognition/TextLine.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

// The records of the command protocol: one request from the tool on a fresh connection, one
// reply back. Each message is one JSON object; absent optional fields are left out.
struct CommandRequest {
    enum class Command { capture, ocr, windows, view, edit };

    Command command = Command::capture;
    std::optional<QString> token;
    std::optional<QString> app;
    std::optional<QString> window;
    std::optional<int64_t> display;
    std::optional<CommandRect> region;
    std::optional<QString> imagePath;
    std::optional<bool> frame;
    std::optional<bool> background;
    std::optional<bool> save;
    std::optional<bool> copy;
    std::optional<bool> image;
    std::optional<int64_t> preview;
    std::optional<bool> withText;
    std::optional<std::vector<CommandMark>> marks;
    std::optional<CommandRect> crop;
    std::optional<bool> pin;
    std::optional<bool> history;
    std::optional<bool> openEditor;
    std::optional<double> pixelsPerPoint;

    CommandRequest() = default;
    explicit CommandRequest(Command command) : command(command) {}
    bool operator==(const CommandRequest &) const = default;
};

inline std::span<const char *const> wireNames(CommandRequest::Command)
{
    static constexpr std::array<const char *, 5> names{"capture", "ocr", "windows", "view", "edit"};
    return names;
}

struct WindowInfo {
    uint32_t id = 0;
    QString app;
    std::optional<QString> bundleID; // the window class, under the name the tool and its peers read
    QString title;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<int64_t> display;
    bool operator==(const WindowInfo &) const = default;
};

struct DisplayInfo {
    int64_t index = 0;
    uint32_t id = 0;
    QString name;
    double width = 0;
    double height = 0;
    double scale = 0;
    bool main = false;
    bool operator==(const DisplayInfo &) const = default;
};

struct CommandResponse {
    std::optional<QString> error;
    std::optional<QByteArray> png;
    std::optional<QByteArray> preview;
    std::optional<QString> previewType;
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<double> scale;
    std::optional<QString> path;
    std::optional<QString> name;
    std::optional<QString> text;
    std::optional<WindowInfo> window;
    std::optional<DisplayInfo> display;
    std::optional<std::vector<WindowInfo>> windows;
    std::optional<std::vector<DisplayInfo>> displays;
    std::optional<std::vector<TextLine>> lines;
    std::optional<double> pixelsPerPoint;

    // A reply whose only field is `error`.
    static CommandResponse failure(const QString &message)
    {
        CommandResponse reply;
        reply.error = message;
        return reply;
    }
    bool operator==(const CommandResponse &) const = default;
};

// Whole messages. Decoding gives nothing for bytes that are not one fitting JSON object; encoding
// gives nothing when a number is not finite.
namespace CommandWire {
std::optional<CommandRequest> decodeRequest(const QByteArray &bytes);
std::optional<CommandResponse> decodeResponse(const QByteArray &bytes);
std::optional<QByteArray> encode(const CommandRequest &request);
std::optional<QByteArray> encode(const CommandResponse &response);
} // namespace CommandWire

void to_json(nlohmann::json &out, const CommandRequest &request);
void from_json(const nlohmann::json &in, CommandRequest &request);
void to_json(nlohmann::json &out, const WindowInfo &window);
void from_json(const nlohmann::json &in, WindowInfo &window);
void to_json(nlohmann::json &out, const DisplayInfo &display);
void from_json(const nlohmann::json &in, DisplayInfo &display);
void to_json(nlohmann::json &out, const CommandResponse &response);
void from_json(const nlohmann::json &in, CommandResponse &response);
