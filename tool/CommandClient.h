#pragma once

#include "Commands/CommandLink.h"
#include "Commands/CommandVocabulary.h"

#include <QString>

// The tool's end of the command link: finds the app's socket, makes sure the folder and the
// program answering are this user's own before the token leaves, sends one request and reads
// the reply. Every failure throws CommandToolError with exit status 1.
namespace CommandClient {

inline constexpr double replyTimeout = CommandLink::replyTimeout;
// A full PNG of a very large screen, in Base64.
inline constexpr qsizetype replyLimit = qsizetype(256) * 1024 * 1024;

CommandResponse send(CommandRequest request, double timeout = replyTimeout);

// The text that tells the user to start the app and let it take commands.
QString notRunningMessage();
// A connection Mirvelta reset: a tool it does not accept, or too many clients at once.
QString refusedMessage();

} // namespace CommandClient
