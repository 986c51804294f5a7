#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, lowest first, are the folders of src/ in the order below; a file may include headers of
its own layer and of the layers before it. `--self-test` plants an upward include in a scratch tree
and checks that it is caught, and that the same tree without it passes.
"""
import os
import re
import sys
import tempfile

LAYERS = ["platform", "platform/ui", "foundation", "analytics", "helperlink", "library",
          "player", "screens", "ads"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    """The layer a path under src/ belongs to: the longest layer folder it starts with."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def violations(src_root):
    found = []
    for folder, _, files in os.walk(src_root):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src_root).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                found.append(f"{rel}: not in any layer folder")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                target = layer_of(header)
                if target is not None and LAYERS.index(target) > LAYERS.index(own):
                    found.append(f"{rel} ({own}) includes {header} ({target})")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        write("platform/Clock.h", "#pragma once\n")
        write("platform/ui/View.h", '#include "platform/Clock.h"\n')
        write("library/movies/Movie.h", '#include "platform/ui/View.h"\n#include "library/server/X.h"\n')
        write("player/vlc/Engine.cpp", '#include "library/movies/Movie.h"\n#include <QWidget>\n')
        if violations(root):
            print("self-test: a clean tree was reported:", violations(root))
            return 1
        write("platform/Paths.cpp", '#include "platform/ui/View.h"\n')
        write("library/movies/Movie.cpp", '  #  include "player/vlc/Engine.h"\n')
        found = violations(root)
        if len(found) != 2:
            print("self-test: expected the two planted upward includes, got:", found)
            return 1
    print("self-test: planted upward includes caught")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    found = violations(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) reach a higher layer")
        return 1
    print("every include stays in its own layer or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
