#!/usr/bin/env python3
"""Checks that the engine's includes point down through its layers.

Reads the includes of every C++ source outside tests, fuzzers and benchmarks, and of every file such a
source includes, whatever its ending; maps each file to its area (Runtime/<X>, Platform/<X> and
External/<X>, else the top folder: Player, PlatformDependent, Tools) and each area to its layer in the
layers file (bottom first, one layer a line: "name: area area ..."). Fails, naming the file and the
include, when an include reaches from a lower layer into a higher one, when an include that starts
with a project folder names no file of the project, when engine code includes through a macro, and
names every area that is in no layer. Include paths are normalised before they are looked up
("Runtime/Math/../Serialize/X.h" is "Runtime/Serialize/X.h"), and comments are no part of an include.
Circles between the areas of one layer are allowed; they are listed. The README's table of layers,
under its heading "How the engine fits together" (top first: "| layer | `area`, ... | why |"), must
place the same areas in the same layers, in the same order, as the layers file.

Test code is skipped only where tests live: the folders named Tests or Fuzz inside the areas, and the
top-level folders that hold no engine code (benchmarks, the sample game, build folders and scripts).

Given a configured build folder, it also reads the libraries CMake builds there and what each links
directly (target_link_libraries, any visibility): a library lies in the layers of its sources' areas
(test code left out) and sits in the highest of them. Fails when a library holds folders of two layers,
when it links a library of a higher layer, when libraries link each other in a circle, and when a test
executable (its sources all in test folders) links a library above the layer of the areas it tests, but
for the links tests-above-their-layer.txt lets stand.

Usage: check_layers.py [--root ROOT] [--layers FILE] [--readme README] [--build DIR] [--allowed-test-links FILE]
  ROOT defaults to the project (two folders above this script), FILE to layers.txt beside it, README
  to ROOT/README.md; a tree without a README has no table to compare. DIR is a build folder configured
  from ROOT; without it the links are not checked.
Exit status: 0 when the includes (and links) keep the layers, 1 when they do not, 2 on a bad layers
file or a build folder that gives no link graph.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

from cmake_link_graph import LinkGraphError, read_link_graph

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
# Top-level folders that hold no engine code: benchmarks, the sample game's data and scripts, build
# folders, CMake scripts and the built-in resources' sources.
TOP_LEVEL_SKIPPED = {"build", "Benchmarks", "SampleGame", "Resources", "cmake"}
# Where tests and fuzzers live inside an area; they may reach anywhere.
TEST_FOLDERS = {"Tests", "Fuzz"}
GROUPING_FOLDERS = ("Runtime", "Platform", "External")
# Both spellings: an angle-bracket include of a project header reaches up just as a quoted one does. A
# bare name is a macro: the check cannot follow it. Matched on the text with its comments blanked.
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>|([A-Za-z_]\w*))', re.M)
# What can hold a comment's opening without being a comment, and the two comments.
LEXEMES = re.compile(r'(?P<angled>^[ \t]*#[ \t]*include[ \t]*<[^>\n]*>)'
                     r'|(?P<raw>R"(?P<delimiter>[^(\s"]*)\(.*?\)(?P=delimiter)")'
                     r'|(?P<string>"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\')'
                     r"|(?P<block>/\*.*?(?:\*/|\Z))|(?P<line>//[^\n]*)", re.M | re.S)
README_HEADING = "How the engine fits together"
README_ROW = re.compile(r"^\|([^|]*)\|([^|]*)\|")


def bad_layers_file(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def read_named_lists(path, form):
    """Yields (line number, name, [item, ...]) of each "name: item item ..." line of a listing, comments
    ("#") and blank lines left out; exits with status 2 on a line of another form."""
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, colon, items = line.partition(":")
            if not colon or not name.strip():
                bad_layers_file(f"{path}:{number}: expected \"{form}\"")
            yield number, name.strip(), items.split()


def read_layers(path):
    """Returns ([layer name, ...] bottom first, {area: layer index}); exits with status 2 on errors."""
    names, layer_of = [], {}
    for number, name, areas in read_named_lists(path, "layer: area area ..."):
        for area in areas:
            if area in layer_of:
                bad_layers_file(f"{path}:{number}: area {area} is already in layer {names[layer_of[area]]}")
            layer_of[area] = len(names)
        names.append(name)
    return names, layer_of


def area_of(relative_path):
    parts = relative_path.split("/")
    if parts[0] in GROUPING_FOLDERS and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def is_skipped(relative_path):
    """True for a file of test code or of a top-level folder without engine code."""
    parts = relative_path.split("/")
    return parts[0] in TOP_LEVEL_SKIPPED or any(part in TEST_FOLDERS for part in parts[1:-1])


def find_files(root):
    """Every file of the project by its path from the root (build folders and hidden ones left out)."""
    files = {}
    for folder, subfolders, names in os.walk(root):
        at_top = os.path.samefile(folder, root)
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not (at_top and d == "build"))
        for name in names:
            full = os.path.join(folder, name)
            files[os.path.relpath(full, root).replace(os.sep, "/")] = full
    return files


def blank_comments(text):
    """The text with its comments replaced by spaces (line breaks kept); string literals, raw ones
    included, and the path of an angle-bracket include are left as they are, so that a "/*" or "//"
    inside one starts no comment."""

    def blank(match):
        if match.lastgroup in ("block", "line"):
            return re.sub(r"[^\n]", " ", match.group(0))
        return match.group(0)

    return LEXEMES.sub(blank, text)


def resolve(include, including_file, files, by_suffix):
    """The project file an include names, its path normalised: beside the including file, from the
    root, else the one file whose path ends so. None for a file outside the project (a system or
    package header)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), include)).replace(os.sep, "/")
    if beside in files:
        return beside
    normal = os.path.normpath(include).replace(os.sep, "/")
    if normal in files:
        return normal
    candidates = by_suffix.get(normal, [])
    return candidates[0] if len(candidates) == 1 else None


def read_includes(files, project_folders):
    """Yields (file, include as written, included file or None, fault or None) for every include of
    the engine's sources and of every file they include, whatever its ending."""
    by_suffix = defaultdict(list)
    for path in files:
        parts = path.split("/")
        for i in range(1, len(parts)):
            by_suffix["/".join(parts[i:])].append(path)
    pending = sorted(p for p in files if p.endswith(SOURCE_SUFFIXES) and not is_skipped(p))
    read = set(pending)
    while pending:
        path = pending.pop()
        with open(files[path], encoding="utf-8", errors="replace") as source:
            text = blank_comments(source.read())
        for quoted, angled, macro in INCLUDE.findall(text):
            if macro:
                yield path, macro, None, "is computed from a macro, which the layer check cannot follow: write the path"
                continue
            include = quoted or angled
            written = f'"{quoted}"' if quoted else f"<{angled}>"
            target = resolve(include, path, files, by_suffix)
            if target is None:
                first = os.path.normpath(include).replace(os.sep, "/").split("/")[0]
                if first in project_folders:
                    yield path, written, None, "names no file of the project"
                continue
            yield path, written, target, None
            if target not in read and not is_skipped(target):
                read.add(target)
                pending.append(target)


def readme_table(readme):
    """The README's table of layers under its heading: [(layer name, {area, ...}), ...] top first."""
    rows, under_heading = [], False
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("#"):
                if rows:
                    break
                under_heading = line.lstrip("#").strip() == README_HEADING
                continue
            row = README_ROW.match(line) if under_heading else None
            if row is None:
                continue
            # The layer's name as the table may format it: `core`, **core**, _core_.
            name = row.group(1).strip().strip("`*_ ")
            if name.lower() == "layer" or not name or set(name) <= set("-: "):
                continue
            rows.append((name, set(re.findall(r"`([^`]+)`", row.group(2)))))
    return rows


def readme_layer_faults(readme, names, layer_of):
    """The differences between the README's table of layers and the layers file, as fault lines."""
    if not os.path.exists(readme):
        return []
    rows = readme_table(readme)
    if not rows:
        return [f'{readme}: no table of layers under the heading "{README_HEADING}"']
    faults = [f"{readme}: the table of layers has a row for {name}, which is no layer of the layers file"
              for name, _ in rows if name not in names]
    table = {name: areas for name, areas in rows if name in names}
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
    order = [name for name, _ in rows if name in names]
    expected = [name for name in reversed(names) if name in table]
    if order != expected:
        faults.append(f"{readme}: the table of layers, top first, is in the order {', '.join(order)}; "
                      f"the layers file's is {', '.join(expected)}")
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


def layers_of(paths, layer_of):
    """{layer index: {area, ...}} of the areas that paths lie in; areas in no layer are left out."""
    layers = defaultdict(set)
    for path in paths:
        if area_of(path) in layer_of:
            layers[layer_of[area_of(path)]].add(area_of(path))
    return layers


def is_test_executable(target):
    """An executable whose sources all lie in test folders: it tests the areas those folders are in."""
    return target.kind == "EXECUTABLE" and bool(target.sources) and all(
        "Tests" in path.split("/")[1:-1] for path in target.sources)


def read_allowed_test_links(path):
    """{test: {library, ...}}: the upward links of tests that the check lets stand (empty without the file)."""
    if not os.path.exists(path):
        return {}
    return {test: set(libraries) for _, test, libraries in read_named_lists(path, "test: library library ...")}


def link_faults(targets, links, names, layer_of, allowed_test_links=None):
    """The libraries that span layers, link upward or in a circle, and the tests that link above what
    they test, as fault lines. A library sits in the highest layer of its engine sources' areas."""
    libraries = {name: target for name, target in targets.items() if target.is_library}
    layers = {name: layers_of([path for path in target.sources if not is_skipped(path)], layer_of)
              for name, target in libraries.items()}
    top = {name: max(found) for name, found in layers.items() if found}
    faults = [f"library {name} holds folders of {len(found)} layers: "
              + ", ".join(f"{names[layer]} ({', '.join(sorted(areas))})" for layer, areas in sorted(found.items()))
              for name, found in sorted(layers.items()) if len(found) > 1]
    for name in sorted(top):
        for linked in sorted(links[name]):
            if linked in top and top[linked] > top[name]:
                faults.append(f"library {name} ({names[top[name]]}) links {linked} ({names[top[linked]]}), "
                              "a library of a higher layer")
    library_links = {name: links[name] & libraries.keys() for name in libraries}
    faults += [f"circle of {len(group)} libraries: {', '.join(group)}" for group in circles(library_links)]
    for name, target in sorted(targets.items()):
        tested = layers_of(target.sources, layer_of) if is_test_executable(target) else None
        if not tested:
            continue
        highest, areas = max(tested), ", ".join(sorted(set().union(*tested.values())))
        for linked in sorted(links[name] - (allowed_test_links or {}).get(name, set())):
            if linked in top and top[linked] > highest:
                faults.append(f"test {name} ({names[highest]}, testing {areas}) links {linked} "
                              f"({names[top[linked]]}), a library above what it tests")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks that includes point down through the layers.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--readme")
    parser.add_argument("--build", help="a build folder configured from ROOT, whose library links are checked too")
    parser.add_argument("--allowed-test-links", default=os.path.join(here, "tests-above-their-layer.txt"),
                        help="the upward links of tests let stand, \"test: library ...\" a line")
    arguments = parser.parse_args()
    readme = arguments.readme or os.path.join(arguments.root, "README.md")

    names, layer_of = read_layers(arguments.layers)
    root = os.path.abspath(arguments.root)
    files = find_files(root)
    project_folders = {path.split("/")[0] for path in files if "/" in path}
    faults = []
    unplaced = {}
    checked = set()

    edges = defaultdict(set)
    for path, include, target, fault in read_includes(files, project_folders):
        checked.add(path)
        if area_of(path) not in layer_of:
            unplaced.setdefault(area_of(path), path)
        if fault is not None:
            faults.append(f"{path}: #include {include} {fault}")
            continue
        source_area, target_area = area_of(path), area_of(target)
        if source_area == target_area:
            continue
        edges[source_area].add(target_area)
        if source_area in layer_of and target_area in layer_of and layer_of[target_area] > layer_of[source_area]:
            faults.append(f"{path}: #include {include} reaches up from {source_area} "
                          f"({names[layer_of[source_area]]}) into {target_area} ({names[layer_of[target_area]]})")
    for path in files:
        if path.endswith(SOURCE_SUFFIXES) and not is_skipped(path):
            checked.add(path)
            if area_of(path) not in layer_of:
                unplaced.setdefault(area_of(path), path)
    for area in sorted(unplaced):
        faults.append(f"{unplaced[area]}: area {area} is in no layer of {arguments.layers}")
    faults += readme_layer_faults(readme, names, layer_of)
    if arguments.build:
        try:
            targets, links = read_link_graph(arguments.build, root)
        except LinkGraphError as error:
            print(f"layer check: {error}", file=sys.stderr)
            return 2
        faults += link_faults(targets, links, names, layer_of, read_allowed_test_links(arguments.allowed_test_links))
        linked = f" and {sum(target.is_library for target in targets.values())} libraries' links"
    else:
        linked = ""

    for group in circles(edges):
        print(f"circle inside layer {names[layer_of[group[0]]]}: {' <-> '.join(group)}"
              if all(a in layer_of and layer_of[a] == layer_of[group[0]] for a in group)
              else f"circle across layers: {' <-> '.join(group)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check failed: {len(faults)} fault(s)")
        return 1
    print(f"layer check passed: {len(checked)} files in {len(set(map(area_of, checked)))} areas{linked}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
