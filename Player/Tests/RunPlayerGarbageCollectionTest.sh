#!/bin/sh
# End to end: garbage collections during play. The game's script (GarbageGame/GarbageGame.cs) makes
# about a megabyte of garbage a frame, collects every 20 frames and loads a level every 100 frames,
# while the loading thread stays attached to the managed runtime. The player must run hundreds of
# frames and then quit through its normal quit path with exit code 0 when told to end, by SIGINT as
# by SIGTERM.
#
# usage: RunPlayerGarbageCollectionTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/GarbageGame/GarbageGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

# run_until FRAME SIGNAL: runs the game in batch mode until it has logged FRAME, sends SIGNAL and checks
# that it quits through its normal path with exit code 0.
run_until() {
    # The previous run's log would answer the wait for a frame before this run has started.
    rm -f "$log"
    : > "$WORK/out.txt"
    "$WORK/game/Game" -batchmode >> "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
    wait_for_text "$log" "GarbageMaker: frame $1 " $pid 60
    grep -qF "GarbageMaker: frame $1 " "$log" ||
        fail "SIG$2: frame $1 was never logged: $(grep "GarbageMaker" "$log" | tail -1)"
    kill -s "$2" $pid 2>/dev/null
    end_within $QUIT_TENTHS $pid || fail "the game did not end after SIG$2"
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "SIG$2: exit code $status: $(tail -5 "$WORK/out.txt")"
    grep -q "GarbageMaker: quitting after [0-9]* frames" "$log" || fail "SIG$2: the game did not quit through its quit path"
    cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
    grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
        fail "SIG$2: $(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"
}

# Hundreds of frames, each with a megabyte of garbage: 15 explicit collections, two levels loaded at
# once and one on the loading thread.
run_until 300 INT
line=$(grep -F "GarbageMaker: frame 300 " "$log")
collections=$(echo "$line" | sed -n 's/.* collections \([0-9]*\) .*/\1/p')
loads=$(echo "$line" | sed -n 's/.* level loads \([0-9]*\) .*/\1/p')
[ "${collections:-0}" -ge 15 ] || fail "fewer collections than asked for: $line"
[ "${loads:-0}" -ge 3 ] || fail "the levels did not load: $line"

# Told to end by SIGTERM after the first level load and a few collections (not worth waiting for when
# the long run failed already).
[ $FAILURES -eq 0 ] && run_until 60 TERM

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES garbage collection check(s) failed"
    exit 1
fi
echo "player garbage collection: all checks passed"
