#pragma once

#include <QString>
#include <utility>

class QWidget;

// An opt-in trace of the selection overlay's decisions, for diagnosing focus and event problems.
// Switched on by the setting `debugSelection` (read once per run); costs one test when off.
// Lines go to $XDG_STATE_HOME/Mirvelta/selection.log: seconds since 1970 with three decimals, a
// space, the message. The file is private to the user (0600) since it names other windows.
namespace SelectionLog {

bool isEnabled();
QString filePath();

// Appends one line to `path`; never follows a link at the last component, never replaces or
// truncates what is there, and swallows every error (a lost line changes nothing else).
void append(const QString &path, const QString &message);

// Builds the message only when the log is on.
template <typename Message> void write(Message &&message)
{
    if (isEnabled())
        append(filePath(), std::forward<Message>(message)());
}

// The keyboard-focus situation in one line, with the given surface's window when there is one.
QString focus(const QWidget *surface = nullptr);

} // namespace SelectionLog
