#!/usr/bin/env python3
"""The damaged-data campaign: the sample game played on damaged copies of its data folder.

Each run damages one serialized file of a copy of SampleGame_Data (mainData, the levels, the shared
assets, the resources file) with one structure-aware mutation of `damagefile` (exchanged object-table
entries, a retargeted reference, a truncation, flipped bytes, a renumbered or duplicated object-table
entry, a renamed or resized type-tree field, a changed array or string length, a reference that closes a
loop), plays the game in batch mode for a few seconds from its first frame, sends SIGINT and sorts the run into one of:

  crash     ended by a signal, a crash report or a sanitizer report
  hang      still running some seconds after SIGINT (then killed)
  refused   ended by itself before SIGINT, with a non-zero exit code and a message
  reported  played until SIGINT and ended with 0, its log holding lines an undamaged run's does not
  silent    played until SIGINT and ended with 0, its log an undamaged run's
  odd       none of these (an end without a message or with 0 before SIGINT, a non-zero exit after it)

Run n uses seed SEED+n: its kind is the n-th of the nine in turn, and the seed picks the file and the
mutation, so `--only N` plays run N again as it was. The campaign writes a line of JSON a run to
WORK/results.jsonl, keeps the folders of the runs that crashed, hung or were odd, and prints the counts
per kind. A test tool, not part of the test command: 1,000 runs take some 20 minutes on four cores.

usage: RunDamagedDataCampaign.py GAME_FOLDER DAMAGEFILE WORK [--runs N] [--seed SEED] [--jobs J]
                                 [--start SECONDS] [--play SECONDS] [--grace SECONDS] [--only N ...]
GAME_FOLDER holds the built SampleGame and SampleGame_Data.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

KINDS = ["exchange", "retarget", "truncate", "flip", "renumber", "duplicate", "typetree", "length", "cycle"]
CLASSES = ["crash", "hang", "refused", "reported", "silent", "odd"]
FIRST_FRAME = "Sample game: frame 1 time"
CRASH_SIGNALS = {signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP}
CRASH_TEXTS = ["The game crashed", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
               "UndefinedBehaviorSanitizer", "ThreadSanitizer"]
# Whole files of the object model: the data folder's serialized files and the built-in resources file
# below it. The rest of the data folder (managed runtime, assemblies, the bundle) is the undamaged game's.
SERIALIZED_FILE = re.compile(r"^(mainData|level\d+|.*\.assets|Resources/zelta default resources)$")


def damageable_files(data_folder):
    names = []
    for folder, _, entries in os.walk(data_folder):
        for entry in entries:
            name = os.path.relpath(os.path.join(folder, entry), data_folder)
            if SERIALIZED_FILE.match(name):
                names.append(name)
    return sorted(names)


def normalised(line):
    """A log line with its run's folder and its numbers blanked, so that paths, frame counts and timings
    do not make it new."""
    line = re.sub(r"/\S*/(run-\d+|undamaged-\d+)/", "<run>/", line)
    return re.sub(r"0x[0-9a-fA-F]+|\d+(\.\d+)?", "#", line.strip())


def lay_out_game(args, run_folder):
    """A game folder whose data folder links every entry of the built one; the caller replaces one."""
    game = os.path.join(run_folder, "game")
    data = os.path.join(game, "SampleGame_Data")
    os.makedirs(data)
    built = os.path.join(args.game_folder, "SampleGame")
    try:
        os.link(built, os.path.join(game, "SampleGame"))
    except OSError:
        shutil.copy2(built, os.path.join(game, "SampleGame"))
    built_data = os.path.join(args.game_folder, "SampleGame_Data")
    for name in os.listdir(built_data):
        os.symlink(os.path.join(os.path.abspath(built_data), name), os.path.join(data, name))
    return game, data


def linked_entry(args, data, name):
    """Makes NAME in the laid-out data folder a link to the built one's, the folders above it real."""
    target = os.path.join(data, name)
    folder = os.path.dirname(target)
    if os.path.islink(folder):
        built_folder = os.readlink(folder)
        os.unlink(folder)
        os.makedirs(folder)
        for entry in os.listdir(built_folder):
            os.symlink(os.path.join(built_folder, entry), os.path.join(folder, entry))
    if os.path.lexists(target):
        os.unlink(target)
    os.symlink(os.path.join(os.path.abspath(args.game_folder), "SampleGame_Data", name), target)
    return target


def damage(args, data, files, kind, seed):
    """Replaces one file of the laid-out data folder by a damaged copy: the seed's file, or the next one
    the kind applies to. Answers (file, what was changed), or (None, reason)."""
    for step in range(len(files)):
        name = files[(seed + step) % len(files)]
        target = linked_entry(args, data, name)
        os.unlink(target)
        shutil.copyfile(os.path.join(args.game_folder, "SampleGame_Data", name), target)
        result = subprocess.run([args.damagefile, kind, str(seed), target], capture_output=True, text=True)
        if result.returncode == 0:
            return name, result.stdout.strip().split(": ", 1)[-1]
        linked_entry(args, data, name)
        if result.returncode != 2:
            return None, result.stderr.strip()
    return None, "no file the mutation applies to"


def wait_for_first_frame(process, log, seconds):
    """Waits until the log reports the game's first frame, the player ends or `seconds` pass: a loaded
    machine can take seconds to start the game, which are no part of its play."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        if FIRST_FRAME in read_text(log):
            return
        time.sleep(0.1)


def play(args, game, run_folder):
    """Plays the game for args.play seconds from its first frame, then SIGINT; answers (exit code or None
    for a hang, seconds from SIGINT to its end)."""
    env = dict(os.environ)
    for name in ["DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZELTA_LOG_FILE"]:
        env.pop(name, None)
    for name in ["XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"]:
        env[name] = os.path.join(run_folder, name.lower())
    log = os.path.join(run_folder, "player.log")
    with open(os.path.join(run_folder, "out.txt"), "wb") as out:
        process = subprocess.Popen([os.path.join(game, "SampleGame"), "-batchmode", "-logfile", log],
                                   stdout=out, stderr=subprocess.STDOUT, env=env)
        wait_for_first_frame(process, log, args.start)
        try:
            return process.wait(timeout=args.play), None
        except subprocess.TimeoutExpired:
            pass
        process.send_signal(signal.SIGINT)
        started = time.monotonic()
        try:
            return process.wait(timeout=args.grace), time.monotonic() - started
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return None, None


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def new_lines(text, baseline):
    return [line.strip() for line in text.splitlines() if line.strip() and normalised(line) not in baseline]


def classify(status, signalled, text, baseline, game):
    """`signalled`: the player was still running when SIGINT came, so it played (a game whose scripts
    were lost plays without the sample's frame reports)."""
    if any(marker in text for marker in CRASH_TEXTS) or any(n.lower().startswith("crash_") for n in os.listdir(game)):
        return "crash"
    if status is None:
        return "hang"
    if status < 0 and -status in CRASH_SIGNALS:
        return "crash"
    lines = new_lines(text, baseline)
    if not signalled:
        return "refused" if status != 0 and lines else "odd"
    if status != 0:
        return "odd"
    return "reported" if lines else "silent"


def run_one(args, files, baseline, number):
    seed = args.seed + number
    kind = KINDS[number % len(KINDS)]
    run_folder = os.path.join(args.work, "run-%04d" % number)
    shutil.rmtree(run_folder, ignore_errors=True)
    game, data = lay_out_game(args, run_folder)
    name, change = damage(args, data, files, kind, seed)
    if name is None:
        shutil.rmtree(run_folder, ignore_errors=True)
        return {"run": number, "seed": seed, "kind": kind, "class": "skipped", "why": change}
    status, ending = play(args, game, run_folder)
    text = read_text(os.path.join(run_folder, "player.log")) + read_text(os.path.join(run_folder, "out.txt"))
    result = {"run": number, "seed": seed, "kind": kind, "file": name, "change": change, "exit": status,
              "ending": ending, "first_frame": FIRST_FRAME in text,
              "class": classify(status, ending is not None or status is None, text, baseline, game),
              "new_lines": new_lines(text, baseline)[:12]}
    if result["class"] not in ("crash", "hang", "odd") and not args.keep:
        shutil.rmtree(run_folder, ignore_errors=True)
    return result


def undamaged_lines(args, runs=3):
    """The normalised lines of a few undamaged runs' logs, which a damaged run's lines are held against.
    They play twice as long, so that what the game logs now and then (a step, a sound's filter) is in."""
    lines = set()
    longer = argparse.Namespace(**vars(args))
    longer.play = 2 * args.play
    for number in range(runs):
        run_folder = os.path.join(args.work, "undamaged-%d" % number)
        shutil.rmtree(run_folder, ignore_errors=True)
        game, _ = lay_out_game(args, run_folder)
        status, _ = play(longer, game, run_folder)
        text = read_text(os.path.join(run_folder, "player.log")) + read_text(os.path.join(run_folder, "out.txt"))
        if status != 0 or FIRST_FRAME not in text:
            sys.exit("the undamaged game did not play and end with 0 (exit %s); see %s" % (status, run_folder))
        lines.update(normalised(line) for line in text.splitlines())
    return lines


def print_counts(results):
    counts = collections.defaultdict(collections.Counter)
    for result in results:
        counts[result["kind"]][result["class"]] += 1
        counts["all"][result["class"]] += 1
    columns = CLASSES + ["skipped"]
    print("%-10s" % "kind" + "".join("%9s" % c for c in columns))
    for kind in KINDS + ["all"]:
        print("%-10s" % kind + "".join("%9d" % counts[kind][c] for c in columns))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("game_folder")
    parser.add_argument("damagefile")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=101000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--start", type=float, default=20.0, help="seconds the first frame may take")
    parser.add_argument("--play", type=float, default=3.0, help="seconds of play before SIGINT")
    parser.add_argument("--grace", type=float, default=5.0, help="seconds from SIGINT to a hang")
    parser.add_argument("--only", type=int, nargs="*", help="run numbers to play (again)")
    parser.add_argument("--keep", action="store_true", help="keep every run's folder")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    files = damageable_files(os.path.join(args.game_folder, "SampleGame_Data"))
    print("files:", " ".join(files), flush=True)
    baseline = undamaged_lines(args)
    numbers = args.only if args.only else range(args.runs)
    results = []
    with open(os.path.join(args.work, "results.jsonl"), "a") as log, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(lambda n: run_one(args, files, baseline, n), numbers):
            results.append(result)
            log.write(json.dumps(result) + "\n")
            log.flush()
            if result["class"] in ("crash", "hang", "odd"):
                print("run %d (seed %d, %s of %s): %s: %s" % (result["run"], result["seed"], result["kind"],
                                                              result.get("file"), result["class"],
                                                              result.get("change")), flush=True)
    print_counts(results)


if __name__ == "__main__":
    main()
