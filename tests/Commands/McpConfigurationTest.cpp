/*
 * Checks the configuration text for one executable path exactly, down to its spacing and key
 * order.
 */
#include "Commands/McpConfiguration.h"

#include <gtest/gtest.h>

TEST(MCPConfiguration, TextByteForByte)
{
    EXPECT_EQ(MCPConfiguration::text("/opt/Mirvelta/libexec/mirvelta"),
              "{\n"
              "  \"mcpServers\" : {\n"
              "    \"mirvelta\" : {\n"
              "      \"args\" : [\n"
              "        \"mcp\"\n"
              "      ],\n"
              "      \"command\" : \"/opt/Mirvelta/libexec/mirvelta\"\n"
              "    }\n"
              "  }\n"
              "}");
}

TEST(MCPConfiguration, PathIsEscapedAsAJsonString)
{
    // Quotes and backslashes in the path must be escaped, while the apostrophe and the Chinese
    // characters stay as they are.
    const QString text = MCPConfiguration::text("/home/o'k \"q\"\\截图/mirvelta");
    EXPECT_TRUE(text.contains("\"command\" : \"/home/o'k \\\"q\\\"\\\\截图/mirvelta\"\n")) << text.toStdString();
}
