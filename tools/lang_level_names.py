#!/usr/bin/env python3
"""Adds every level's name and description (data/levels/*.json) to the English table where missing.

The game's own texts are English for these, so each entry is the text itself; an entry a
translator changed is kept. Run after adding or renaming a level:  tools/lang_level_names.py
"""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent / "data"
table_path = root / "lang" / "english.json"
table = json.loads(table_path.read_text())
texts = table["texts"]
added = 0
for level in sorted((root / "levels").glob("*.json")):
    info = json.loads(level.read_text())
    for key in ("name", "description"):
        text = info.get(key)
        if isinstance(text, str) and text and text not in texts:
            texts[text] = text
            added += 1
table["texts"] = dict(sorted(texts.items()))
table_path.write_text(json.dumps(table, indent=2, ensure_ascii=False) + "\n")
print(f"{table_path}: {added} added")
