#!/usr/bin/env python3
"""Checks the layer order of src/: a file may include only its own folder and the folders below it.

Usage: check_layers.py SOURCE_DIR         check SOURCE_DIR/src, print every upward include
       check_layers.py --self-test        show that the checker catches an upward include

The order, from the bottom, is the one docs/ARCHITECTURE.md describes. A folder of src/ that is
not in the order is an error too, so that a new subsystem is placed in it deliberately.
"""
import os
import re
import sys
import tempfile

LAYERS = [
    "base", "platform", "file", "script", "graphics", "anim", "display",
    "text", "sound", "video", "net", "lua",
    "engine", "tags", "app",
]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
SOURCE_SUFFIXES = (".h", ".cpp", ".inl")


def check(src_dir):
    """Returns the list of problems found under src_dir (a folder laid out like src/)."""
    problems = []
    for entry in sorted(os.listdir(src_dir)):
        if os.path.isdir(os.path.join(src_dir, entry)) and entry not in RANK:
            problems.append(f"src/{entry}/: folder is not in the layer order")
    for root, _, files in os.walk(src_dir):
        relative = os.path.relpath(root, src_dir)
        layer = relative.split(os.sep)[0]
        if layer not in RANK:
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target in RANK and RANK[target] > RANK[layer]:
                        shown = os.path.relpath(path, os.path.dirname(src_dir))
                        problems.append(f"{shown}:{number}: {layer}/ includes {target}/, "
                                        f"which is above it: {line.strip()}")
    return problems


def self_test():
    """An upward include and an unknown folder must be reported; a downward include must not."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(os.path.join(src, "display"))
        os.makedirs(os.path.join(src, "graphics"))
        with open(os.path.join(src, "display", "Good.cpp"), "w") as f:
            f.write('#include "graphics/Surface.h"\n#include "display/Good.h"\n')
        if check(src):
            print("self-test: a downward include was reported")
            return 1
        with open(os.path.join(src, "graphics", "Bad.cpp"), "w") as f:
            f.write('// an upward include\n#include "display/Layer.h"\n')
        os.makedirs(os.path.join(src, "misc"))
        found = check(src)
        expected = ["src/misc/: folder is not in the layer order",
                    "src/graphics/Bad.cpp:2: graphics/ includes display/, which is above it: "
                    '#include "display/Layer.h"']
        if found != expected:
            print("self-test: expected", expected, "but got", found)
            return 1
    print("self-test: upward include and unknown folder reported")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(os.path.join(argv[1], "src"))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layer order: " + " < ".join(LAYERS))
        return 1
    print("layer order kept: " + " < ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
