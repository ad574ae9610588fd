#!/usr/bin/env python3
"""Shows how the app's feature folders depend on each other, read off their #include lines.

Usage: tools/folder-cycles.py [-v FOLDER...]
Prints the groups of folders that reach each other (a cycle), and which folders include Shell/ and
Capture/. With -v, every include line that reaches one of the named folders. Only headers of the
app itself count: MirveltaCore has folders of the same names.
"""
import collections
import re
import sys
from pathlib import Path

app = Path(__file__).resolve().parent.parent / "Mirvelta"
folders = sorted(d.name for d in app.iterdir() if d.is_dir())
include = re.compile(r'\s*#\s*include\s+"(([^/"]+)/[^"]+)"')
edges = collections.defaultdict(lambda: collections.defaultdict(list))
for folder in folders:
    for source in sorted((app / folder).rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        for line in source.read_text(encoding="utf-8").splitlines():
            m = include.match(line)
            if m and m.group(2) != folder and m.group(2) in folders and (app / m.group(1)).exists():
                edges[folder][m.group(2)].append(f"{source.relative_to(app)} -> {m.group(1)}")

# Tarjan's strongly connected components.
index, low, stack, on_stack, groups = {}, {}, [], set(), []


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in edges[v]:
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        group = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            group.append(w)
            if w == v:
                break
        groups.append(sorted(group))


for folder in folders:
    if folder not in index:
        visit(folder)
cycles = [g for g in groups if len(g) > 1]
print(f"folders: {len(folders)}; cycles: {len(cycles)}")
for g in cycles:
    print(f"  {len(g)} folders: {' '.join(g)}")
for target in ("Shell", "Capture"):
    users = [f for f in folders if target in edges[f]]
    print(f"including {target}/ ({len(users)}): {' '.join(users)}")
if "-v" in sys.argv:
    for target in sys.argv[sys.argv.index("-v") + 1:]:
        for folder in folders:
            for line in edges[folder].get(target, []):
                print("   ", line)
