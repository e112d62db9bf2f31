#!/usr/bin/env python3
"""Damages one byte of a serialized file as a bad disk block does: the first byte of the path ID in the
object-table entry of a game object's Transform. The Transform's data then sits under a path ID its game
object does not list (or another object's), and the game object lists a path no object has.

usage: DamageTransformEntry.py ASSETTOOL FILE GAMEOBJECT BYTE
Prints the old and the new path ID.
"""
import json
import struct
import subprocess
import sys

HEADER_SIZE = 20


def transform_path_id(assettool, path, name):
    dump = json.loads(subprocess.run([assettool, "dump", "--json", path], check=True, capture_output=True,
                                     text=True).stdout)
    for entry in dump["objects"]:
        fields = entry["fields"]
        if entry["classID"] == 1 and fields.get("m_Name") == name:
            for pair in fields["m_Component"]:
                if pair["first"] == 4:
                    return pair["second"]["m_PathID"]
    sys.exit("no game object '%s' with a Transform in %s" % (name, path))


def entry_path_id_offset(data, path_id):
    """The offset of the path ID's first byte in the object table (the low byte: entries are written in
    the file's byte order)."""
    order = "<" if data[16] == 0 else ">"
    at = data.index(b"\0", HEADER_SIZE) + 1  # the engine's version text
    at += 4  # the target platform

    def skip_node(at):
        at = data.index(b"\0", at) + 1  # type
        at = data.index(b"\0", at) + 1  # name
        children = struct.unpack_from(order + "6i", data, at)[5]
        at += 24
        for _ in range(children):
            at = skip_node(at)
        return at

    (types,) = struct.unpack_from(order + "i", data, at)
    at += 4
    for _ in range(types):
        at = skip_node(at + 4)
    long_ids, objects = struct.unpack_from(order + "2i", data, at)
    at += 8
    width = 8 if long_ids else 4
    for _ in range(objects):
        if struct.unpack_from(order + ("q" if long_ids else "i"), data, at)[0] == path_id:
            return at if order == "<" else at + width - 1
        at += width + 16
    sys.exit("path ID %d is not in the object table" % path_id)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: DamageTransformEntry.py ASSETTOOL FILE GAMEOBJECT BYTE")
    assettool, path, name, value = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    path_id = transform_path_id(assettool, path, name)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    offset = entry_path_id_offset(data, path_id)
    data[offset] = value
    with open(path, "wb") as f:
        f.write(data)
    print("path ID %d became %d" % (path_id, (path_id & ~0xFF) | value))


if __name__ == "__main__":
    main()
