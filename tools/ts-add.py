#!/usr/bin/env python3
"""Fills in translations of keys the code uses.

Usage: tools/ts-add.py TABLE.tsv  -- each line: key<TAB>traditional<TAB>english
The Simplified-Chinese key is the source text. The entries themselves come from the code through
tools/update-translations (run before and after, so the files stay in lupdate's own form); a key
that the code does not use is refused.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

tools = Path(__file__).resolve().parent
root = tools.parent / "Resources" / "translations"
files = {"zh_Hant": root / "Mirvelta_zh_Hant.ts", "en": root / "Mirvelta_en.ts"}


def update():
    subprocess.run([str(tools / "update-translations"), "--quiet"], check=True)


rows = []
for number, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    line = line.rstrip("\n")
    if line.strip():
        fields = line.split("\t")
        if len(fields) != 3:
            sys.exit(f"{sys.argv[1]}:{number}: expected key, traditional and english separated by tabs")
        rows.append(fields)

update()
for column, (lang, path) in enumerate(files.items(), 1):
    tree = ET.parse(path)
    messages = {m.findtext("source"): m for m in tree.getroot().iter("message")}
    for row in rows:
        message = messages.get(row[0])
        if message is None:
            sys.exit(f"not used in the code: {row[0]}")
        translation = message.find("translation")
        translation.text = row[column]
        translation.attrib.pop("type", None)
    tree.write(path, encoding="utf-8", xml_declaration=True)
update()
