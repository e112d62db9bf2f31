#!/usr/bin/env python3
"""Checks that the engine's includes point down through its layers.

Reads the `#include "..."` and `#include <...>` lines of every C++ source outside tests, fuzzers and
benchmarks, maps each
file to its area (Runtime/<X>, Platform/<X> and External/<X>, else the top folder: Player,
PlatformDependent, Tools) and each area to its layer in the layers file (bottom first, one layer a
line: "name: area area ..."). Fails, naming the file and the include, when an include reaches from a
lower layer into a higher one, and names every area that is in no layer. Circles between the areas of
one layer are allowed; they are listed. The README's table of layers (top first: "| layer | `area`,
... | why |") must place the same areas in the same layers as the layers file.

Usage: check_layers.py [--root ROOT] [--layers FILE] [--readme README]
  ROOT defaults to the project (two folders above this script), FILE to layers.txt beside it, README
  to ROOT/README.md; a README without a table of layers is not compared.
Exit status: 0 when the includes keep the layers, 1 when they do not, 2 on a bad layers file.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
# Test, fuzz and benchmark code may reach anywhere; the rest is data or build scripts.
SKIPPED_FOLDERS = {"build", "Tests", "Fuzz", "Benchmarks", "SampleGame", "Resources", "cmake"}
GROUPING_FOLDERS = ("Runtime", "Platform", "External")
# Both spellings: an angle-bracket include of a project header reaches up just as a quoted one does.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)
README_ROW = re.compile(r"^\|\s*([\w-]+)\s*\|([^|]*)\|")


def bad_layers_file(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def read_layers(path):
    """Returns ([layer name, ...] bottom first, {area: layer index}); exits with status 2 on errors."""
    names, layer_of = [], {}
    with open(path, encoding="utf-8") as layers:
        for number, line in enumerate(layers, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, colon, areas = line.partition(":")
            if not colon or not name.strip():
                bad_layers_file(f"{path}:{number}: expected \"layer: area area ...\"")
            for area in areas.split():
                if area in layer_of:
                    bad_layers_file(f"{path}:{number}: area {area} is already in layer {names[layer_of[area]]}")
                layer_of[area] = len(names)
            names.append(name.strip())
    return names, layer_of


def area_of(relative_path):
    parts = relative_path.split("/")
    if parts[0] in GROUPING_FOLDERS and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def find_sources(root):
    sources = {}
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("."))
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                full = os.path.join(folder, name)
                sources[os.path.relpath(full, root).replace(os.sep, "/")] = full
    return sources


def resolve(include, including_file, sources, by_suffix):
    """The project file an include names: beside the including file, from the root, else the one file
    whose path ends so. None for a file outside the project (a system or package header)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), include)).replace(os.sep, "/")
    if beside in sources:
        return beside
    if include in sources:
        return include
    candidates = by_suffix.get(include, [])
    return candidates[0] if len(candidates) == 1 else None


def read_includes(sources):
    """Yields (file, include as written with its quotes or brackets, included file) for every include
    between two project files."""
    by_suffix = defaultdict(list)
    for path in sources:
        parts = path.split("/")
        for i in range(1, len(parts)):
            by_suffix["/".join(parts[i:])].append(path)
    for path in sorted(sources):
        with open(sources[path], encoding="utf-8", errors="replace") as source:
            text = source.read()
        for quoted, angled in INCLUDE.findall(text):
            target = resolve(quoted or angled, path, sources, by_suffix)
            if target is not None:
                yield path, f'"{quoted}"' if quoted else f"<{angled}>", target


def readme_layer_faults(readme, names, layer_of):
    """The differences between the README's table of layers and the layers file, as fault lines."""
    if not os.path.exists(readme):
        return []
    table = {}
    with open(readme, encoding="utf-8") as text:
        for line in text:
            row = README_ROW.match(line)
            if row and row.group(1) in names:
                table[row.group(1)] = set(re.findall(r"`([^`]+)`", row.group(2)))
    if not table:
        return []
    faults = []
    for index, name in enumerate(names):
        listed = table.get(name)
        placed = {area for area, layer in layer_of.items() if layer == index}
        if listed is None:
            faults.append(f"{readme}: the table of layers has no row for layer {name}")
            continue
        for area in sorted(placed - listed):
            faults.append(f"{readme}: layer {name} leaves out {area}, which the layers file places there")
        for area in sorted(listed - placed):
            faults.append(f"{readme}: layer {name} lists {area}, which the layers file does not place there")
    return faults


def circles(edges):
    """The strongly connected groups of two or more areas (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(area):
        index[area] = low[area] = len(index)
        stack.append(area)
        on_stack.add(area)
        for other in sorted(edges.get(area, ())):
            if other not in index:
                visit(other)
                low[area] = min(low[area], low[other])
            elif other in on_stack:
                low[area] = min(low[area], index[other])
        if low[area] == index[area]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == area:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for area in sorted(set(edges) | {b for targets in edges.values() for b in targets}):
        if area not in index:
            visit(area)
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks that includes point down through the layers.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--readme")
    arguments = parser.parse_args()
    readme = arguments.readme or os.path.join(arguments.root, "README.md")

    names, layer_of = read_layers(arguments.layers)
    sources = find_sources(os.path.abspath(arguments.root))
    faults = []
    unplaced = {}
    for path in sources:
        if area_of(path) not in layer_of:
            unplaced.setdefault(area_of(path), path)

    edges = defaultdict(set)
    for path, include, target in read_includes(sources):
        source_area, target_area = area_of(path), area_of(target)
        if source_area == target_area:
            continue
        edges[source_area].add(target_area)
        if source_area in layer_of and target_area in layer_of and layer_of[target_area] > layer_of[source_area]:
            faults.append(f"{path}: #include {include} reaches up from {source_area} "
                          f"({names[layer_of[source_area]]}) into {target_area} ({names[layer_of[target_area]]})")
    for area in sorted(unplaced):
        faults.append(f"{unplaced[area]}: area {area} is in no layer of {arguments.layers}")
    faults += readme_layer_faults(readme, names, layer_of)

    for group in circles(edges):
        print(f"circle inside layer {names[layer_of[group[0]]]}: {' <-> '.join(group)}"
              if all(a in layer_of and layer_of[a] == layer_of[group[0]] for a in group)
              else f"circle across layers: {' <-> '.join(group)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check failed: {len(faults)} fault(s)")
        return 1
    print(f"layer check passed: {len(sources)} files in {len(set(map(area_of, sources)))} areas")
    return 0


if __name__ == "__main__":
    sys.exit(main())
