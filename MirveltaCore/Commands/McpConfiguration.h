#pragma once

#include <QString>

// The MCP client configuration that starts the tool in its MCP mode, as copied for the user:
// two-space indentation, " : " between key and value, sorted keys, plain slashes, no final line feed.
namespace MCPConfiguration {

QString text(const QString &commandToolPath);

} // namespace MCPConfiguration
