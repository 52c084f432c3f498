#!/usr/bin/env python3
"""Checks that every folder includes only the floors below it (docs/architecture.md, "The map").

Each folder of the source tree has a floor; a file may include a header of its own floor or of a
lower one. Folders of one floor may include each other (model/ and database/ form one target).
The programs' folders are leaves: no other folder includes them. Tests and benchmarks may include
anything. Prints each include that reaches up and exits 1, or prints a summary and exits 0.

Usage: check-floors.py [source root]
"""
import os
import re
import sys

# (folder, floor), the longest matching folder wins. Window-free floors come first, then the
# window floors of the main program from the toolkit up to the shell.
FLOORS = [
    ("platform", 0),
    ("core", 1),
    ("analyser", 2),
    ("settings", 3),
    ("model", 4),
    ("database", 4),
    ("instruments", 5),
    ("online", 6),
    ("importexport", 6),
    ("tools", 6),
    # Window floors. platform/ui is the toolkit over Qt Widgets; it uses the GUI helpers of
    # core/gui (posted messages, fonts, the program log), so it stands above them.
    ("core/gui", 10),
    ("platform/ui", 11),
    ("model/gui", 12),
    ("database/gui", 12),
    ("controls", 13),
    ("controls/web", 14),
    # graphs/: the painter and window bases low, the windows and tabs on top.
    ("graphs/common", 20),
    ("graphs/drawing", 21),
    ("graphs/controls", 21),
    ("graphs/tools", 21),
    ("graphs/base", 22),
    ("graphs/overlays", 23),
    ("graphs/data", 24),
    ("graphs/trend", 25),
    ("graphs/painters", 26),
    ("graphs/dialogs", 27),
    ("graphs/cursorbar", 28),
    ("graphs/families", 29),
    ("graphs/labels", 30),
    ("graphs/windows", 31),
    ("graphs/density", 32),
    ("graphs/tabs", 33),
    ("dialogs", 40),
    ("instruments/gui", 50),
    ("online/gui", 50),
    ("importexport/gui", 50),
    ("tools/gui", 50),
    ("reports", 50),
    ("dataviewer", 50),
    ("advisor", 50),
    ("app", 60),
]
# Programs: they may include the floors their target links, and nothing includes them.
LEAVES = {
    "collector": 9,
    "service": 9,
    "tray": 12,
    "tools/makelng": 9,
    "tools/makesampledb": 12,
    "app/main": 61,
}
# Folders that are not part of any program; build trees (build, build-fuzz, build-tsan...) too.
SKIP = ("tests", "bench", "scripts", "docs", "cmake")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path, table):
    best = None
    for name in table:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def place(path):
    """The folder group and floor of a file, and whether it is a leaf."""
    folder = os.path.dirname(path)
    leaf = folder_of(folder, LEAVES)
    floor = folder_of(folder, dict(FLOORS))
    if leaf is not None and (floor is None or len(leaf) >= len(floor)):
        return leaf, LEAVES[leaf], True
    if floor is None:
        return None, None, False
    return floor, dict(FLOORS)[floor], False


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    checked = 0
    for top in sorted(os.listdir(root)):
        if top.startswith((".", "build")) or top in SKIP or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            for name in filenames:
                if not name.endswith((".cpp", ".h")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                group, floor, _ = place(rel)
                if group is None:
                    problems.append(f"{rel}: its folder has no floor in scripts/check-floors.py")
                    continue
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or not os.path.isfile(os.path.join(root, m.group(1))):
                            continue
                        header = m.group(1)
                        hgroup, hfloor, hleaf = place(header)
                        checked += 1
                        if hgroup is None or hgroup == group:
                            continue
                        if hleaf:
                            problems.append(f"{rel}:{number}: includes {header} of the program {hgroup}")
                        elif hfloor > floor:
                            problems.append(
                                f"{rel}:{number}: {group} (floor {floor}) includes {header} of {hgroup} (floor {hfloor})")
    for p in problems:
        print(p)
    if problems:
        print(f"check-floors: {len(problems)} includes reach a higher floor")
        return 1
    print(f"check-floors: {checked} includes checked, none reaches a higher floor")
    return 0


if __name__ == "__main__":
    sys.exit(main())
