"""The project's targets and their direct links, as CMake itself reports them for a configured build folder.

CMake is run once more on the folder (its cache keeps the options it was configured with), asked for two
outputs: the File API's code model (every target's type and sources) and the Graphviz graph of
target_link_libraries (every direct link, of any visibility; a link to an interface library, which the
code model does not list, counts as links to what it links). The code model alone does not give a
static library's links: its "dependencies" are the build order, from which CMake drops the edges of a
circle of static libraries.
"""
import glob
import json
import os
import re
import subprocess

QUERY_CLIENT = "client-layercheck"
GRAPH_FILE = "layercheck-links.dot"
# CMake reads these from the build folder, else from the project's own file, which could leave targets
# out of the graph or name its nodes otherwise: every setting that shapes the graph is given here. Custom
# targets link nothing.
GRAPH_OPTIONS = """set(GRAPHVIZ_NODE_PREFIX "node")
set(GRAPHVIZ_GRAPH_HEADER "")
set(GRAPHVIZ_IGNORE_TARGETS "")
foreach(kind EXECUTABLES STATIC_LIBS SHARED_LIBS MODULE_LIBS INTERFACE_LIBS OBJECT_LIBS UNKNOWN_LIBS EXTERNAL_LIBS)
    set(GRAPHVIZ_${kind} TRUE)
endforeach()
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
"""
GRAPH_NODE = re.compile(r'^\s*"(node\d+)" \[ label = "((?:[^"\\]|\\.)*)"', re.M)
GRAPH_EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.M)


class LinkGraphError(Exception):
    """The build folder cannot give the link graph (not configured, CMake failed, an unreadable reply)."""


class Target:
    def __init__(self, kind, sources):
        self.kind = kind  # the File API's type: STATIC_LIBRARY, EXECUTABLE, ...
        self.sources = sources  # paths from the project's root; generated files left out

    @property
    def is_library(self):
        return self.kind.endswith("_LIBRARY")


def read_link_graph(build, root):
    """({target name: Target}, {target name: {linked target name, ...}}) for the project configured in
    the folder build from the sources in root. Links to anything but a target of the project (system
    libraries, imported targets) are left out."""
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        raise LinkGraphError(f"{build} is no configured CMake build folder (no CMakeCache.txt)")
    query = os.path.join(build, ".cmake", "api", "v1", "query", QUERY_CLIENT)
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "w", encoding="utf-8").close()
    with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w", encoding="utf-8") as options:
        options.write(GRAPH_OPTIONS)
    graph = os.path.join(build, GRAPH_FILE)
    if os.path.exists(graph):
        os.remove(graph)
    try:
        result = subprocess.run(["cmake", "-S", root, "-B", build, f"--graphviz={graph}"],
                                capture_output=True, text=True, check=False)
    except OSError as error:
        raise LinkGraphError(f"cannot run cmake: {error}") from error
    if result.returncode != 0:
        raise LinkGraphError(f"cmake could not configure {build}:\n{result.stdout}{result.stderr}")
    try:
        targets = read_code_model(build, root)
    except (KeyError, IndexError, TypeError) as error:
        raise LinkGraphError(f"CMake's code model in {build} lacks {error}") from error
    return targets, read_graphviz_links(graph, targets)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as reply:
            return json.load(reply)
    except (OSError, ValueError) as error:
        raise LinkGraphError(f"cannot read CMake's reply {path}: {error}") from error


def read_code_model(build, root):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        raise LinkGraphError(f"CMake wrote no File API reply in {reply}")
    answer = read_json(indexes[-1]).get("reply", {}).get(QUERY_CLIENT, {}).get("codemodel-v2", {})
    if "jsonFile" not in answer:
        raise LinkGraphError(f"CMake's reply in {reply} holds no code model: {answer.get('error', 'no answer')}")
    model = read_json(os.path.join(reply, answer["jsonFile"]))
    if os.path.realpath(model["paths"]["source"]) != os.path.realpath(root):
        raise LinkGraphError(f"{build} is configured from {model['paths']['source']}, not from {root}")
    # Paths inside the source tree are relative to it, those of a build folder inside it too: the jumbo
    # build's files and the precompiled headers, which CMake does not mark as generated.
    build_folder = os.path.relpath(os.path.realpath(build), os.path.realpath(root)) + "/"
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        target = read_json(os.path.join(reply, entry["jsonFile"]))
        sources = [source["path"] for source in target.get("sources", ())
                   if not source.get("isGenerated") and not os.path.isabs(source["path"])
                   and not source["path"].startswith(build_folder)]
        targets[target["name"]] = Target(target["type"], sources)
    return targets


def read_graphviz_links(graph, targets):
    try:
        with open(graph, encoding="utf-8") as dot:
            text = dot.read()
    except OSError as error:
        raise LinkGraphError(f"CMake wrote no link graph: {error}") from error
    names = {node: label.replace('\\"', '"') for node, label in GRAPH_NODE.findall(text)}
    if targets and not names:
        raise LinkGraphError(f"CMake's link graph {graph} names no target")
    edges = {}
    for start, end in GRAPH_EDGE.findall(text):
        edges.setdefault(names.get(start), set()).add(names.get(end))
    return {name: linked_targets(name, edges, targets) for name in targets}


def linked_targets(name, edges, targets):
    """The targets name links, looking through what the code model does not list: interface libraries
    (which only pass their links on) and imported targets."""
    found, seen, pending = set(), set(), list(edges.get(name, ()))
    while pending:
        linked = pending.pop()
        if linked in seen:
            continue
        seen.add(linked)
        if linked in targets:
            found.add(linked)
        else:
            pending += edges.get(linked, ())
    return found
