#!/usr/bin/env python3
"""A minimal MCP client: reads a client configuration, starts the server it names and prints the
server's answers to initialize and tools/list, one JSON object a line."""
import json
import subprocess
import sys

config = json.load(open(sys.argv[1], encoding="utf-8"))
server = config["mcpServers"]["mirvelta"]
with subprocess.Popen([server["command"], *server["args"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                      text=True) as process:
    def ask(message):
        process.stdin.write(json.dumps(message) + "\n")
        process.stdin.flush()
        if "id" in message:
            print(process.stdout.readline().strip(), flush=True)

    ask({"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"protocolVersion": "2024-11-05", "capabilities": {},
                    "clientInfo": {"name": "test", "version": "1"}}})
    ask({"jsonrpc": "2.0", "method": "notifications/initialized"})
    ask({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
    process.stdin.close()
    sys.exit(process.wait(10))
