#!/usr/bin/env python3
"""Writes content/Fonts/TextDataja.json and TextDataen.json.

The game's own texts come first, in the order of tools/text/game_texts.tsv.
Screen labels follow, sorted by key: those already in the tables are kept and
the key lists given on the command line (files or folders of
{"Key": {"ja": ..., "en": ...}}) add to or replace them. tools/text/labels.json
has the same form and fills in keys that nobody has listed yet.

    tools/make_text_tables.py [/tmp/keys ...]
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FONTS = ROOT / "content" / "Fonts"
LANGS = {"ja": "Ja", "en": "En"}


def read_game_texts():
    entries = []
    path = ROOT / "tools" / "text" / "game_texts.tsv"
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) != 3:
            sys.exit(f"{path}:{number}: expected key, ja and en separated by tabs")
        key, ja, en = cols
        entries.append((key, {"ja": ja.replace("\\n", "\n"), "en": en.replace("\\n", "\n")}))
    return entries


def read_existing(game_keys):
    labels = {}
    for code in LANGS:
        path = FONTS / f"TextData{code}.json"
        if not path.exists():
            continue
        for pair in json.loads(path.read_text(encoding="utf-8"))["textPairs"]:
            if pair["key"] not in game_keys:
                labels.setdefault(pair["key"], {})[code] = pair["text"]
    return labels


def read_key_lists(args):
    files = []
    for arg in args:
        p = pathlib.Path(arg)
        files.extend(sorted(p.glob("*.json")) if p.is_dir() else [p])
    labels = {}
    for f in files:
        try:
            data = json.loads(f.read_text(encoding="utf-8"))
        except (OSError, json.JSONDecodeError) as e:
            print(f"skipped {f}: {e}", file=sys.stderr)
            continue
        for key, texts in data.items():
            if not isinstance(texts, dict):
                print(f"skipped {f}: {key} has no ja/en texts", file=sys.stderr)
                continue
            labels[key] = {c: texts[c] for c in LANGS if isinstance(texts.get(c), str)}
    return labels


def main():
    game = read_game_texts()
    game_keys = {k for k, _ in game}
    labels = read_existing(game_keys)
    for key, texts in read_key_lists(sys.argv[1:]).items():
        if key in game_keys:
            print(f"ignored {key}: the game's own text is kept", file=sys.stderr)
            continue
        labels.setdefault(key, {}).update(texts)
    for key, texts in read_key_lists([ROOT / "tools" / "text" / "labels.json"]).items():
        if key not in game_keys:
            current = labels.setdefault(key, {})
            for code, text in texts.items():
                current.setdefault(code, text)
    for code, language in LANGS.items():
        pairs = [{"key": k, "text": t[code]} for k, t in game]
        for key in sorted(labels):
            texts = labels[key]
            # A label without this language falls back to the other one, so
            # that every key resolves in both tables.
            text = texts.get(code) or next(iter(texts.values()), "")
            pairs.append({"key": key, "text": text})
        table = {
            "createSdfFontName": "NotoSansCJKjp-Regular SDF",
            "baseSdf": "NotoSansCJKjp-Regular",
            "language": language,
            "textPairs": pairs,
        }
        out = FONTS / f"TextData{code}.json"
        out.write_text(json.dumps(table, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
        print(f"{out.relative_to(ROOT)}: {len(pairs)} texts")


if __name__ == "__main__":
    main()
