/*
 * Builds the configuration text by placing the tool's path, escaped as a JSON string, into a fixed
 * layout.
 */
#include "Commands/McpConfiguration.h"

#include <nlohmann/json.hpp>

namespace MCPConfiguration {

QString text(const QString &commandToolPath)
{
    // A string's escaping is the standard one; the layout around it is ours.
    const std::string path =
        nlohmann::json(commandToolPath.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // `path` already carries its own quotes, so none are added around it. The dump keeps non-ASCII
    // characters as they are and replaces invalid UTF-8 instead of throwing.
    return QString::fromStdString("{\n"
                                  "  \"mcpServers\" : {\n"
                                  "    \"mirvelta\" : {\n"
                                  "      \"args\" : [\n"
                                  "        \"mcp\"\n"
                                  "      ],\n"
                                  "      \"command\" : "
                                  + path
                                  + "\n"
                                    "    }\n"
                                    "  }\n"
                                    "}");
}

} // namespace MCPConfiguration
