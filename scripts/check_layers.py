#!/usr/bin/env python3
"""Include check of the engine's layers: a folder under qb/ includes only itself and folders below it.

The order, ground first, is the table under "Layers" in docs/ARCHITECTURE.md. A folder is named by
its path under qb/; the longest declared prefix of a file's path is its layer ("shell/gui" before
"shell"). Folders in one group (one line of LAYERS) stand side by side and may not include each
other. Test and benchmark sources (a "tests" or "bench" folder) are left out: they may reach any
layer they need to drive.
Usage: check_layers.py [source-root]; exits 1 and names every file and line that includes upward.
"""
import os
import re
import sys

LAYERS = [
    ["console"],                 # ground: console shell, log, paths, expressions, text, dates, messages
    ["kernel"],
    ["layout"],
    ["symfile"],
    ["groups"],
    ["solver"],
    ["script"],
    ["scenario"],
    ["match"],
    ["publish"],
    ["engine"],
    ["display"],
    ["shell/gui"],
    ["dataeditor"],
    ["editors"],
    ["views"],
    ["solverui"],
    ["analysisui"],
    ["tree"],
    ["shell"],                   # program entry and its options: may reach everything
]

RANK = {}
for rank, group in enumerate(LAYERS):
    for name in group:
        RANK[name] = (rank, name)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel_path):
    """The declared layer of a path relative to qb/, longest prefix first; None if undeclared."""
    parts = rel_path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        key = "/".join(parts[:n])
        if key in RANK:
            return key
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    qb = os.path.join(root, "qb")
    failures = []
    for dirpath, dirnames, filenames in os.walk(qb):
        dirnames[:] = sorted(d for d in dirnames if d not in ("tests", "bench"))
        for fname in sorted(filenames):
            if not fname.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(dirpath, fname)
            rel = os.path.relpath(path, qb).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                failures.append(f"qb/{rel}: folder has no place in the layer order (add it to {os.path.basename(__file__)} "
                                "and docs/ARCHITECTURE.md)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = layer_of(m.group(1))
                    if target is None or target == own:
                        continue
                    if RANK[target][0] >= RANK[own][0]:
                        failures.append(f"qb/{rel}:{lineno}: {own} includes \"{m.group(1)}\" of {target}, "
                                        "which is not below it")
    for line in failures:
        print(line)
    if failures:
        print(f"layer check: {len(failures)} include(s) against the order")
        return 1
    print("layer check: every include follows the order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
