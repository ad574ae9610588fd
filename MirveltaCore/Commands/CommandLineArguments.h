#pragma once

#include "Commands/CommandError.h"
#include "Commands/CommandVocabulary.h"

#include <optional>
#include <QStringList>

// Optional sign and ASCII digits only, within the signed 64-bit range.
std::optional<int64_t> decimalInteger(const QString &text);

// The options of the `mirvelta` tool: the capture target and switches go into a request, the rest
// are the tool's own. The caller hands over a run of arguments and sets the command itself.
// Every problem throws CommandToolError with exit status 2.
struct CLIArguments {
    CommandRequest request{CommandRequest::Command::capture};
    std::optional<QString> output;
    bool json = false;
    bool positions = false;
    QStringList files;

    CLIArguments() = default;
    explicit CLIArguments(const QStringList &arguments);

    bool hasTarget() const;
    bool hasCaptureOnlyOptions() const;
};
