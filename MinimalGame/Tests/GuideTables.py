"""Checks the "Making a game" guide's tables against what the asset tool and the built data folder
really hold: each class ID of "Class IDs" is the class the tool writes under that name; each row of
"Built-in resources" is an object of that path ID, class and name in the built-in resources, and each
shader of "The built-in shaders" a shader of that name at its path ID there; and the axes of "The
default input axes" are those, with those keys, of a description's `InputManager { }`.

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


def class_ids(guide, tool, work):
    rows = [(int(row[0]), row[1].strip("`")) for row in table(guide, "Class IDs")]
    Image.new("RGBA", (1, 1)).save(f"{work}/pixel.png")
    with open(f"{work}/classes.txt", "w", encoding="utf-8") as description:
        for pathID, (_, name) in enumerate(rows, 1):
            description.write(f"object {name} {pathID} {{ {BUILDER_KEYS.get(name, '')} }}\n")
    built = subprocess.run([tool, "build", f"{work}/classes.txt", f"{work}/classes.assets"],
                           capture_output=True, text=True)
    if built.returncode != 0:
        return [f"the asset tool refuses the class table's names: {built.stderr.strip()}"]
    objects = dump(tool, f"{work}/classes.assets")
    return [f"class {name} is {objects[pathID]['classID']}, not {classID}"
            for pathID, (classID, name) in enumerate(rows, 1) if objects[pathID]["classID"] != classID]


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


def main(guide_path, tool, data_folder, work):
    with open(guide_path, encoding="utf-8") as file:
        guide = file.readlines()
    problems = class_ids(guide, tool, work) + builtin_resources(guide, tool, data_folder) + \
        builtin_shaders(guide, tool, data_folder) + input_axes(guide, tool, data_folder)
    for problem in problems:
        print("FAIL: guide:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
