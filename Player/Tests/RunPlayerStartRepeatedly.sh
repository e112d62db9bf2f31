#!/bin/sh
# Start-up must succeed every time: the batch-mode sample game is started many times (several at once),
# each told to end (SIGINT) as soon as it is past its first start-up lines, and must end with exit code
# 0. A rare fault of the start-up (a race with the managed runtime's own threads) shows only over
# hundreds of starts.
#
# usage: RunPlayerStartRepeatedly.sh SAMPLE_GAME_FOLDER WORKDIR [STARTS] [AT_ONCE]
# (SAMPLE_GAME_FOLDER holds the built SampleGame and SampleGame_Data.)
set -u
SAMPLE=$1
WORK=$2
STARTS=${3:-300}
AT_ONCE=${4:-4}
. "$(dirname "$0")/PlayerTestFunctions.sh"

rm -rf "$WORK"
mkdir -p "$WORK" || exit 1
unset ZELTA_LOG_FILE DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# The player's preferences and download cache of this run only, never the user's or another run's.
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"

# One start: $1 names its output file. Prints nothing when it ended with exit code 0.
start_once() {
    out=$1
    # Emptied here, not by the redirection below, which happens in the child: the marker looked for
    # next must not be an earlier start's. (A signal before the player's handler exists is ignored, as
    # the shell starts background commands with SIGINT ignored.)
    : > "$out"
    "$SAMPLE/SampleGame" -batchmode -nolog >> "$out" 2>&1 &
    pid=$!
    # The close signal is answered from the first loop turn, so it may come at any time after start-up.
    wait_for_start "$out" $pid
    kill -s INT $pid 2>/dev/null
    if ! end_within 200 $pid; then
        wait $pid
        echo "a start did not end after SIGINT: $(tail -5 "$out")"
        return
    fi
    wait $pid
    status=$?
    [ $status -eq 0 ] || echo "a start ended with exit code $status: $(tail -5 "$out")"
}

# Each worker runs its share of the starts one after the other and writes what failed.
worker() {
    index=$1
    count=$2
    i=0
    while [ $i -lt "$count" ]; do
        start_once "$WORK/worker$index.out" >> "$WORK/worker$index.failures"
        i=$((i + 1))
    done
}

began=$(date +%s)
w=0
while [ $w -lt "$AT_ONCE" ]; do
    : > "$WORK/worker$w.failures"
    worker $w $(((STARTS + AT_ONCE - 1 - w) / AT_ONCE)) &
    w=$((w + 1))
done
wait
ended=$(date +%s)

cat "$WORK"/worker*.failures > "$WORK/failures.txt"
failed=$(grep -c . "$WORK/failures.txt")
echo "player starts: $STARTS in $((ended - began)) s, $AT_ONCE at once, $failed failed"
if [ "$failed" -ne 0 ]; then
    head -20 "$WORK/failures.txt"
    exit 1
fi
