#pragma once

#include "Commands/CommandVocabulary.h"

#include <QString>
#include <QStringList>

// The verbs of the `mirvelta` tool. Each returns the process's exit status: 0 when it worked,
// 1 when Mirvelta refused or could not be reached, 2 for a mistake in the arguments.
namespace Tool {

int runCommand(const QString &verb, const QStringList &arguments);
int runMCP();
QString usage();

// The reply without its image bytes, as the JSON that the tool prints and MCP returns as text.
QByteArray summary(const CommandResponse &response, bool indented);

} // namespace Tool
