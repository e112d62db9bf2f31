"""Waits until a screenshot is whole: the game's writer thread writes the PNG file in place, so a file that
is there may still be growing; a whole one ends with the IEND chunk. Gives up after SECONDS, or once the
process PID (the game) has ended; the exit code tells which.

usage: WaitForScreenshot.py PNG PID SECONDS

One look every 10 ms costs a few system calls: far less than a shell loop's process for each look.
"""
import os
import sys
import time

IEND = b"\0\0\0\0IEND\xaeB`\x82"


def whole(path):
    try:
        with open(path, "rb") as png:
            png.seek(0, os.SEEK_END)
            if png.tell() < len(IEND):
                return False
            png.seek(-len(IEND), os.SEEK_END)
            return png.read() == IEND
    except OSError:
        return False


def running(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def main():
    path, pid, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + seconds
    while not whole(path):
        if time.monotonic() > deadline or not running(pid):
            return 1
        time.sleep(0.01)
    return 0


if __name__ == "__main__":
    sys.exit(main())
