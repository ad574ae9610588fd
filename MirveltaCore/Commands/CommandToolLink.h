#pragma once

#include <optional>
#include <QString>

// The link that puts the command-line tool on the user's PATH: ~/.local/bin/mirvelta, a symbolic
// link to the tool beside the app, made as the user. A system-wide link is never made here (no
// root shell); the user is given a command to run instead.
namespace CommandToolLink {

// ~/.local/bin/mirvelta; "mirvelta-dev" in a development build.
QString userLinkPath();
// The system-wide link the manual command makes.
QString systemLinkPath();

// The destination of the symbolic link at `linkPath`, read without further resolution; nothing
// when there is no link there.
std::optional<QString> destination(const QString &linkPath);
// Whether `linkPath` is a symbolic link whose destination is `toolPath`, compared as strings.
bool pointsAt(const QString &linkPath, const QString &toolPath);

// What is at the link's path, seen from this app.
enum class Found {
    nothing,
    ours, // a link to this app's tool
    copyOfApp, // a link to the tool of another copy of the app (a `Mirvelta` beside it)
    foreign, // a file, or a link to anything else, dangling links included
    folder,
    unreadable, // logged
};
Found inspect(const QString &linkPath, const QString &toolPath);

enum class Outcome {
    linked, // made or repointed now
    alreadyLinked, // it pointed at the tool already
    foreign, // a file or link of another program: left alone
    folderInTheWay,
    failed, // logged
};
// Makes `linkPath` point at `toolPath` when nothing is there, when it is a link to a copy of the
// app, or, with `replaceForeign`, when it is another program's file or link. A folder is never
// touched. What is there is replaced by renaming a new link over it, so the name never goes missing.
Outcome install(const QString &linkPath, const QString &toolPath, bool replaceForeign = false);

// A single-quoted shell word: each ' becomes '\''.
QString quoted(const QString &path);
// "sudo mkdir -p <folder> && sudo ln -sfn -- '<tool>' <link>" for the user to paste into a
// terminal; nothing when the tool's path holds a control character, which a pasted line would
// break on.
std::optional<QString> manualCommand(const QString &toolPath, const QString &linkPath = systemLinkPath());

} // namespace CommandToolLink
