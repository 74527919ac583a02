"""The engine knows no game content: no string in the code of engine/render, engine/audio or
engine/ui names a scene object, a scene, a material or a profile key (a path counts by each of
its parts).
The names come from the scenes folder and game/profile/, so a new object or key is checked too.

Usage: check_engine_content.py SOURCE_ROOT
"""

import glob
import json
import os
import re
import sys

ENGINE_FOLDERS = ["engine/render", "engine/audio", "engine/ui"]

# Words of the engine's own that happen to be spelled like a piece of content.
ENGINE_WORDS = {
    "Attack": "an animator state the renderer picks a clip by (also a profile key)",
    "Frame": "the shaders' uniform block (also a menu object)",
}

# Content still named in the engine, each waiting for the change that removes it: the check
# fails when one is found no more, so the list only shrinks.
WAITING = {
    ("engine/render/renderer_instancing.cpp", "pine"): "the land's trees (a terrain component)",
}

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
WORD = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")


def scene_content(root):
    """Every object name and material of every scene file, and the scene names of the index."""
    names = set()

    def walk(node):
        if isinstance(node, dict):
            for field in ("name", "material"):
                if isinstance(node.get(field), str):
                    names.add(node[field])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    files = glob.glob(os.path.join(root, "scenes", "**", "*.json"), recursive=True)
    assert files, f"no scene files under {root}/scenes"
    for path in files:
        with open(path, encoding="utf-8") as f:
            walk(json.load(f))
    return names


def profile_keys(root):
    """The key names game/profile/ declares: its one-word strings (messages hold spaces)."""
    keys = set()
    for path in glob.glob(os.path.join(root, "game", "profile", "*.h")):
        with open(path, encoding="utf-8") as f:
            keys |= {s for s in LITERAL.findall(f.read()) if WORD.match(s)}
    assert "Sound" in keys and "Cash" in keys, f"the profile's keys were not found: {keys}"
    return keys


def strings_in_code(path):
    """(line number, string) of each string literal outside comments and #include lines."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            if line.lstrip().startswith("#include"):
                continue
            for s in LITERAL.findall(line.split("//")[0]):
                yield number, s


def main(root):
    content = scene_content(root) | profile_keys(root)
    content -= set(ENGINE_WORDS)
    found, waiting_seen = [], set()
    for folder in ENGINE_FOLDERS:
        sources = glob.glob(os.path.join(root, folder, "**", "*.*"), recursive=True)
        assert sources, f"no sources in {folder}"
        for path in sorted(sources):
            rel = os.path.relpath(path, root)
            for number, s in strings_in_code(path):
                for name in sorted(({s} | set(s.split("/"))) & content):
                    if (rel, name) in WAITING:
                        waiting_seen.add((rel, name))
                    else:
                        found.append(f'{rel}:{number}: "{s}" names the content "{name}"')
    gone = sorted(set(WAITING) - waiting_seen)
    for line in found:
        print(line)
    for rel, name in gone:
        print(f'{rel}: "{name}" is no longer named there; take it off the waiting list')
    if found or gone:
        return 1
    print(f"{len(content)} names of scene objects, scenes, materials and profile keys; none in "
          f"{', '.join(ENGINE_FOLDERS)} ({len(WAITING)} waiting)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
