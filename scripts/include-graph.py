#!/usr/bin/env python3
"""Prints which core subsystem includes which, and fails on an include that
runs against the layers below (a lower layer never includes a higher one, and
subsystems of one layer never include each other):

    app  <-  imaging, html, registry, addressbook, convert  <-  mail

The files directly in src/core (result.h, version.h) sit under every layer.
The core includes nothing from the GUI or the command-line front end.

    scripts/include-graph.py [source dir]
"""
import collections
import pathlib
import re
import sys

LAYERS = [["app"], ["imaging", "html", "registry", "addressbook", "convert"], ["mail"]]
RANK = {name: rank for rank, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:core|gui|cli)/[^"]+)"', re.M)


def subsystem(path):
    """'core/mail/x.h' -> 'mail'; 'core/result.h' -> '' (the base)."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else ""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    core = root / "src" / "core"
    edges = collections.Counter()
    faults = []
    for source in sorted(core.rglob("*")):
        if source.suffix not in (".h", ".cpp", ".c"):
            continue
        origin = subsystem(source.relative_to(root / "src").as_posix())
        if origin and origin not in RANK:
            faults.append(f"{source.relative_to(root)}: subsystem '{origin}' has no layer")
            continue
        for target in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
            where = f"{source.relative_to(root)} includes \"{target}\""
            if not target.startswith("core/"):
                faults.append(f"{where}: the core includes no front end")
                continue
            dest = subsystem(target)
            if dest == origin:
                continue
            edges[(origin or "core", dest or "core")] += 1
            if dest and (dest not in RANK or not origin or RANK[dest] >= RANK[origin]):
                faults.append(f"{where}: against the layers")

    print("layers: " + "  <-  ".join(", ".join(names) for names in LAYERS))
    for (origin, dest), count in sorted(edges.items()):
        print(f"  {origin:12} -> {dest:12} {count:3} include(s)")
    for fault in faults:
        print("back edge: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
