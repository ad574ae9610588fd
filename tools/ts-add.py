#!/usr/bin/env python3
"""Adds or updates entries of the two translation files.

Usage: tools/ts-add.py TABLE.tsv  -- each line: key<TAB>traditional<TAB>english
The Simplified-Chinese key is the source text; entries are kept sorted by key.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

root = Path(__file__).resolve().parent.parent / "Resources" / "translations"
files = {"zh_Hant": root / "Mirvelta_zh_Hant.ts", "en": root / "Mirvelta_en.ts"}


def load(path, lang):
    if path.exists():
        tree = ET.parse(path)
        entries = {}
        for m in tree.getroot().iter("message"):
            entries[m.findtext("source")] = m.findtext("translation") or ""
        return entries
    return {}


def save(path, lang, entries):
    ts = ET.Element("TS", version="2.1", language=lang, sourcelanguage="zh_CN")
    ctx = ET.SubElement(ts, "context")
    ET.SubElement(ctx, "name").text = "Mirvelta"
    for key in sorted(entries):
        m = ET.SubElement(ctx, "message")
        ET.SubElement(m, "source").text = key
        ET.SubElement(m, "translation").text = entries[key]
    ET.indent(ts)
    path.write_text('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
                    + ET.tostring(ts, encoding="unicode") + "\n", encoding="utf-8")


tables = {lang: load(p, lang) for lang, p in files.items()}
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if not line.strip():
        continue
    key, hant, en = line.split("\t")
    tables["zh_Hant"][key] = hant
    tables["en"][key] = en
for lang, p in files.items():
    save(p, lang, tables[lang])
