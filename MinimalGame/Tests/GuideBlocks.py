"""Reads the "Making a game" guide's code blocks, so that the test runs and compares exactly what the
guide shows.

usage: GuideBlocks.py steps GUIDE HEADING   prints the ```sh blocks of the section HEADING ("## HEADING"),
                                           in order, to be run as one script
       GuideBlocks.py files GUIDE FOLDER    checks that every block after a "<!-- file: NAME -->" line
                                           holds FOLDER/NAME byte for byte
"""
import re
import sys


def blocks(lines):
    """(heading, info string, the line before the fence, text) of every fenced block."""
    heading = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            heading = line[3:].strip()
        fence = re.match(r"^```(\w*)\s*$", line)
        if fence:
            end = i + 1
            while end < len(lines) and lines[end].rstrip() != "```":
                end += 1
            if end == len(lines):
                raise SystemExit(f"FAIL: the block at line {i + 1} is not closed")
            before = lines[i - 1] if i > 0 else ""
            yield heading, fence.group(1), before, "".join(lines[i + 1:end])
            i = end
        i += 1


def steps(guide, heading):
    found = [text for section, info, _, text in blocks(guide) if section == heading and info == "sh"]
    if not found:
        raise SystemExit(f"FAIL: the guide has no sh block under '## {heading}'")
    sys.stdout.write("".join(found))
    return 0


def files(guide, folder):
    failures = 0
    shown = 0
    for _, _, before, text in blocks(guide):
        name = re.match(r"^<!-- file: (\S+) -->\s*$", before)
        if not name:
            continue
        shown += 1
        with open(f"{folder}/{name.group(1)}", encoding="utf-8") as file:
            if file.read() != text:
                print(f"FAIL: the guide's {name.group(1)} differs from the file beside it")
                failures += 1
    if shown == 0:
        print("FAIL: the guide shows none of its files")
        failures += 1
    return 1 if failures else 0


def main(arguments):
    command, guide_path, argument = arguments
    with open(guide_path, encoding="utf-8") as file:
        guide = file.readlines()
    return steps(guide, argument) if command == "steps" else files(guide, argument)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
