"""Checks the "Making a game" guide's tables against what the asset tool and the built data folder
really hold: each class ID of "Class IDs" is the class the tool writes under that name; each row of
"Built-in resources" is an object of that path ID, class and name in the built-in resources, and each
shader of "The built-in shaders" a shader of that name at its path ID there; the axes of "The default
input axes" are those, with those keys, of a description's `InputManager { }`; and each default of
"Components' fields and defaults" is the field's value in an object of that class described with `{ }`.

usage: GuideTables.py GUIDE ASSETTOOL DATA_FOLDER WORK
  DATA_FOLDER is the built game's data folder (its "mainData" and built-in resources); WORK a scratch
  folder.
"""
import json
import re
import subprocess
import sys

from PIL import Image

# The classes whose builders need more than `{ }` to write an object.
BUILDER_KEYS = {
    "Texture2D": 'png = "pixel.png"',
    "Avatar": 'nodes = [ { path = "", parent = -1 } ]',
    "Cubemap": 'faces = [ "pixel.png" "pixel.png" "pixel.png" "pixel.png" "pixel.png" "pixel.png" ]',
}


def table(guide, heading):
    """The rows under '## heading', each a list of cells."""
    rows = []
    inside = False
    for line in guide:
        if line.startswith("## "):
            inside = line[3:].strip() == heading
        elif inside and line.startswith("|") and not line.startswith("|---"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    if len(rows) < 2:
        raise SystemExit(f"FAIL: the guide has no table under '## {heading}'")
    return rows[1:]  # without the header


def dump(tool, path):
    result = subprocess.run([tool, "dump", "--json", path], capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"FAIL: assettool dump {path}: {result.stderr.decode(errors='replace')}")
    # Strings of binary data (a font's file) are dumped as their bytes.
    return {o["pathID"]: o for o in json.loads(result.stdout.decode(errors="replace"))["objects"]}


def build(tool, work, stem, objects):
    """Writes the description of the `object` lines given and builds it: the built file's objects by path
    ID, or the tool's complaint."""
    with open(f"{work}/{stem}.txt", "w", encoding="utf-8") as description:
        description.write("".join(line + "\n" for line in objects))
    built = subprocess.run([tool, "build", f"{work}/{stem}.txt", f"{work}/{stem}.assets"],
                           capture_output=True, text=True)
    if built.returncode != 0:
        return None, built.stderr.strip()
    return dump(tool, f"{work}/{stem}.assets"), None


def class_ids(guide, tool, work):
    """Each row holds pairs of a class ID and a class, "(base)" after a base class's name: a class the
    tool writes objects of under its name, or, for a base class, a name the tool knows."""
    pairs = [(int(row[i]), row[i + 1]) for row in table(guide, "Class IDs") for i in range(0, len(row) - 1, 2)
             if row[i]]
    rows = [(classID, cell.strip("`")) for classID, cell in pairs if not cell.endswith("(base)")]
    bases = [(classID, cell[:-len("(base)")].strip().strip("`")) for classID, cell in pairs if cell.endswith("(base)")]
    Image.new("RGBA", (1, 1)).save(f"{work}/pixel.png")
    objects, refusal = build(tool, work, "classes", [f"object {name} {pathID} {{ {BUILDER_KEYS.get(name, '')} }}"
                                                     for pathID, (_, name) in enumerate(rows, 1)])
    if refusal:
        return [f"the asset tool refuses the class table's names: {refusal}"]
    problems = [f"class {name} is {objects[pathID]['classID']}, not {classID}"
                for pathID, (classID, name) in enumerate(rows, 1) if objects[pathID]["classID"] != classID]
    # A base class has no objects, but its name is known: as a game object's component class it is
    # written as its ID.
    pairs = ", ".join(f"{{ first = {name}, second = @0 }}" for _, name in bases)
    objects, refusal = build(tool, work, "bases", [f"object GameObject 1 {{ m_Component = [ {pairs} ] }}"])
    if refusal:
        return problems + [f"the asset tool refuses the base classes' names: {refusal}"]
    written = [pair["first"] for pair in objects[1]["fields"]["m_Component"]]
    problems += [f"base class {name} is {found}, not {classID}"
                 for (classID, name), found in zip(bases, written) if found != classID]
    return problems


def object_name(found):
    if found["className"] == "Shader":
        name = re.search(r'^Shader\s+"([^"]*)"', found["fields"]["m_Script"], re.MULTILINE)
        return name.group(1) if name else None
    return found["fields"].get("m_Name")


def builtin_resources(guide, tool, data_folder):
    objects = dump(tool, f"{data_folder}/Resources/zelta default resources")
    problems = []
    for row in table(guide, "Built-in resources"):
        className = row[1].strip("`")
        # The row's object, and those its text names as "the same" by path ID.
        named = [(int(row[0]), re.match(r'"([^"]+)"', row[2]).group(1))]
        named += [(int(p), n) for p, n in re.findall(r'(\d+) "([^"]+)" is the same', row[2])]
        for pathID, name in named:
            found = objects.get(pathID)
            if found is None:
                problems.append(f"no built-in resource at path ID {pathID}")
            elif found["className"] != className or object_name(found) != name:
                problems.append(f"path ID {pathID} is {found['className']} '{object_name(found)}', "
                                f"not {className} '{name}'")
    return problems


def builtin_shaders(guide, tool, data_folder):
    objects = dump(tool, f"{data_folder}/Resources/zelta default resources")
    problems = []
    for row in table(guide, "The built-in shaders"):
        for name, pathID in re.findall(r'"([^"]+)" (\d+)', row[1]):
            found = objects.get(int(pathID))
            if found is None or found["className"] != "Shader" or object_name(found) != name:
                problems.append(f"path ID {pathID} is not the shader '{name}'")
    return problems


def input_axes(guide, tool, data_folder):
    managers = [o for o in dump(tool, f"{data_folder}/mainData").values() if o["className"] == "InputManager"]
    axes = managers[0]["fields"]["m_Axes"]
    buttons = ("positiveButton", "negativeButton", "altPositiveButton", "altNegativeButton")
    problems = []
    listed = set()
    for row in table(guide, "The default input axes"):
        names = re.findall(r'"([^"]+)"', row[0])
        listed.update(names)
        keys = set(re.findall(r'"([^"]+)"', " ".join(row[1:])))
        actual = {axis[b] for axis in axes if axis["m_Name"] in names for b in buttons if axis[b]}
        if keys != actual:
            problems.append(f"axes {names} have the keys {sorted(actual)}, not {sorted(keys)}")
    actual_names = {axis["m_Name"] for axis in axes}
    if listed != actual_names:
        problems.append(f"the default axes are {sorted(actual_names)}, not {sorted(listed)}")
    return problems


def written_default(text):
    """The value a cell of the defaults table means: a number, true, false, inf, none (a null reference)
    or a record "(x, y, z)"."""
    text = text.strip()
    if text == "none":
        return {"m_FileID": 0, "m_PathID": 0}
    if text in ("true", "false"):
        return text == "true"
    if text.startswith("("):
        return [float(part) for part in text.strip("()").split(",")]
    return float(text)


def same_value(written, found):
    if isinstance(written, dict):
        return found == written
    if isinstance(written, bool):
        return found in (written, int(written))
    if isinstance(written, list):
        found = [found[key] for key in ("x", "y", "z", "w") if key in found] if isinstance(found, dict) else None
        return found is not None and len(found) == len(written) and \
            all(abs(a - b) <= 1e-5 for a, b in zip(written, found))
    if found == "inf":
        return written == float("inf")
    return isinstance(found, (int, float)) and not isinstance(found, bool) and abs(found - written) <= 1e-5


def component_defaults(guide, tool, work):
    rows = [(row[0].strip("`"), row[1].strip("`"), row[2]) for row in table(guide, "Components' fields and defaults")]
    classes = list(dict.fromkeys(name for name, _, _ in rows))
    objects, refusal = build(tool, work, "defaults", [f"object {name} {pathID} {{ }}"
                                                      for pathID, name in enumerate(classes, 1)])
    if refusal:
        return [f"the asset tool refuses the defaults table's classes: {refusal}"]
    problems = []
    for name, path, default in rows:
        found = objects[classes.index(name) + 1]["fields"]
        for part in path.split("."):
            found = found.get(part) if isinstance(found, dict) else None
        if found is None:
            problems.append(f"{name} has no field {path}")
        elif not same_value(written_default(default), found):
            problems.append(f"{name}'s {path} starts at {found}, not {default}")
    return problems


def main(guide_path, tool, data_folder, work):
    with open(guide_path, encoding="utf-8") as file:
        guide = file.readlines()
    problems = class_ids(guide, tool, work) + builtin_resources(guide, tool, data_folder) + \
        builtin_shaders(guide, tool, data_folder) + input_axes(guide, tool, data_folder) + \
        component_defaults(guide, tool, work)
    for problem in problems:
        print("FAIL: guide:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
