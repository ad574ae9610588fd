#!/usr/bin/env python3
"""Moves classes between the app's folders and makes every include line follow.

Usage: tools/move-sources.py OLD=NEW...   e.g. Shell/Toast=Glass/Toast
Moves OLD.h and OLD.cpp under Mirvelta/ with git mv, then rewrites "OLD.h" to "NEW.h" in every
source of the tree and sorts the quoted include block it sits in (a source's own header stays
first). A pair whose files have already moved only rewrites include lines, so running it again
after a merge brings back lines that still name the old place.
"""
import re
import subprocess
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
app = root / "Mirvelta"
renames = {}
for pair in sys.argv[1:]:
    old, new = pair.split("=")
    for suffix in (".h", ".cpp"):
        source, target = app / (old + suffix), app / (new + suffix)
        if source.exists():
            target.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(["git", "mv", str(source), str(target)], cwd=root, check=True)
    if (app / (new + ".h")).exists():
        renames[old + ".h"] = new + ".h"

include = re.compile(r'(\s*#\s*include\s+")([^"]+)(".*)')
for top in ("Mirvelta", "MirveltaCore", "Platform", "tool", "tests", "bench"):
    for path in sorted((root / top).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        lines = path.read_text(encoding="utf-8").split("\n")
        touched = set()
        for i, line in enumerate(lines):
            m = include.fullmatch(line)
            if m and m.group(2) in renames:
                lines[i] = m.group(1) + renames[m.group(2)] + m.group(3)
                touched.add(i)
        if not touched:
            continue
        own = None
        if path.suffix == ".cpp" and app in path.parents:
            own = str(path.relative_to(app).with_suffix(".h"))
        i = 0
        while i < len(lines):
            if not include.fullmatch(lines[i]):
                i += 1
                continue
            j = i
            while j < len(lines) and include.fullmatch(lines[j]):
                j += 1
            if touched & set(range(i, j)):
                block = lines[i:j]
                head = [b for b in block[:1] if own and include.fullmatch(b).group(2) == own]
                rest = sorted(set(block) - set(head), key=lambda b: include.fullmatch(b).group(2))
                lines[i:j] = head + rest
            i = j
        path.write_text("\n".join(lines), encoding="utf-8")
