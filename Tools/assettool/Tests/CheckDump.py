#!/usr/bin/env python3
"""Checks the JSON dump of the file built from the end-to-end description (see RunAssetToolTests.sh).

usage: CheckDump.py DUMP.json FILE VERSION little|big yes|no
"""
import json
import struct
import sys


def fail(what):
    sys.exit("CheckDump: " + what)


def expect(actual, expected, what):
    if actual != expected:
        fail("%s: expected %r, got %r" % (what, expected, actual))


def main():
    dump_path, file_path, version, order, trees = sys.argv[1:6]
    version = int(version)
    with open(dump_path) as stream:
        dump = json.load(stream)
    with open(file_path, "rb") as stream:
        data = stream.read()

    header = dump["header"]
    expect(header["version"], version, "header version")
    expect(header["byteOrder"], order, "byte order")
    expect(header["fileSize"], len(data), "file size")
    expect(header["hasTypeTrees"], trees == "yes", "type trees flag")
    if version >= 7:
        expect(header["engineVersion"], "4.1.3f3", "engine version text")
    if version >= 8:
        expect(header["targetPlatform"], 5, "target platform")

    type_ids = sorted(t["classID"] for t in dump["types"])
    expect(type_ids, [1, 4] if trees == "yes" else [], "stored type trees")
    for stored in dump["types"]:
        expect(stored["tree"]["name"], "Base", "root name of a stored tree")

    expect(dump["externals"], [{"pathName": "library/other.assets", "type": 3,
                                "guid": "0123456789abcdef0123456789abcdef"}], "externals")

    objects = {o["pathID"]: o for o in dump["objects"]}
    expect(sorted(objects), [1, 2, 3], "path IDs")
    for path_id, class_id in ((1, 1), (2, 4), (3, 4)):
        o = objects[path_id]
        expect((o["classID"], o["typeID"], o["destroyed"]), (class_id, class_id, False), "object %d" % path_id)
        if o["byteStart"] % 4 != 0 or o["byteStart"] + o["byteSize"] > len(data):
            fail("object %d lies at %d + %d" % (path_id, o["byteStart"], o["byteSize"]))

    game_object = objects[1]["fields"]
    expect(game_object["m_Name"], 'Player "one"\n', "game object name")
    expect(game_object["m_Layer"], 8, "layer")
    expect(game_object["m_Tag"], 65535, "tag")
    expect(game_object["m_IsActive"], True, "active flag")
    expect(game_object["m_Component"], [{"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}}], "components")

    transform = objects[2]["fields"]
    expect(transform["m_GameObject"], {"m_FileID": 0, "m_PathID": 1}, "transform's game object")
    expect(transform["m_LocalPosition"], {"x": 1.5, "y": -2, "z": 300}, "local position")
    # Fields not named keep the class's own defaults: unit scale, identity rotation.
    expect(transform["m_LocalScale"], {"x": 1, "y": 0.25, "z": 1}, "local scale")
    expect(transform["m_LocalRotation"], {"x": 0, "y": 0, "z": 0, "w": 1}, "local rotation")
    expect(transform["m_Children"], [{"m_FileID": 0, "m_PathID": 3}], "children")
    expect(transform["m_Father"], {"m_FileID": 1, "m_PathID": 7}, "father")
    expect(objects[3]["fields"]["m_Father"], {"m_FileID": 0, "m_PathID": 2}, "child's father")

    # The bytes themselves: the name's length word in the file's byte order, right before the text.
    name = b'Player "one"\n'
    at = data.find(name)
    if at < 4:
        fail("the name's bytes are not in the file")
    expect(struct.unpack((">" if order == "big" else "<") + "i", data[at - 4:at])[0], len(name), "name length word")


main()
