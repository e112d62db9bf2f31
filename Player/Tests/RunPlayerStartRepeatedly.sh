#!/bin/bash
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

# Seconds a start may take to reach the managed runtime (a loaded machine's start-up can take far longer
# than its usual second to get there), and to end after SIGINT.
START_SECONDS=120
END_SECONDS=20

# read_line FD DEADLINE: reads the next line from FD into $line, waiting until DEADLINE (in $SECONDS) at
# most. Returns 0 for a line (also a last one without its newline), 1 at the end of the output, and 2
# when the deadline passed.
read_line() {
    local left=$(($2 - SECONDS)) status
    [ $left -gt 0 ] || left=1
    IFS= read -r -t $left -u "$1" line && return 0
    status=$?
    [ $status -gt 128 ] && return 2
    [ -n "$line" ] && return 0
    return 1
}

# One start: the player writes to the named pipe $1, which this shell reads with its own read builtin,
# copying each line to $2 (kept for the failure's message). A start thus costs no process beside the
# player: these starts are many, and each helper process a start would spawn costs CPU. Prints nothing
# when it ended with exit code 0.
start_once() {
    local pipe=$1 out=$2 player reader copy deadline result status
    "$SAMPLE/SampleGame" -batchmode -nolog > "$pipe" 2>&1 &
    player=$!
    # Opened after the player's start, so the player does not hold the reading end: the pipe ends when
    # the player has closed its output, that is, when it has ended.
    exec {reader}< "$pipe" {copy}> "$out"
    # The player installs its close-signal handler before it starts the managed runtime; a signal before
    # that is ignored (the shell starts background commands with SIGINT ignored).
    deadline=$((SECONDS + START_SECONDS))
    while read_line $reader $deadline; do
        printf '%s\n' "$line" >&$copy
        [[ $line == *"Mono config path"* ]] && break
    done
    # The close signal is answered from the first loop turn, so it may come at any time after start-up.
    kill -s INT $player 2>/dev/null
    deadline=$((SECONDS + END_SECONDS))
    while :; do
        read_line $reader $deadline
        result=$?
        [ $result -eq 0 ] || break
        printf '%s\n' "$line" >&$copy
    done
    exec {reader}<&- {copy}>&-
    if [ $result -eq 2 ] && kill -s KILL $player 2>/dev/null; then
        wait $player
        echo "a start did not end after SIGINT: $(tail -5 "$out")"
        return
    fi
    wait $player
    status=$?
    [ $status -eq 0 ] || echo "a start ended with exit code $status: $(tail -5 "$out")"
}

# Each worker runs its share of the starts one after the other and writes what failed.
worker() {
    local index=$1 count=$2 i
    mkfifo "$WORK/worker$index.pipe" || exit 1
    for ((i = 0; i < count; i++)); do
        start_once "$WORK/worker$index.pipe" "$WORK/worker$index.out" >> "$WORK/worker$index.failures"
    done
}

began=$SECONDS
for ((w = 0; w < AT_ONCE; w++)); do
    : > "$WORK/worker$w.failures"
    worker $w $(((STARTS + AT_ONCE - 1 - w) / AT_ONCE)) &
done
wait

cat "$WORK"/worker*.failures > "$WORK/failures.txt"
failed=$(grep -c . "$WORK/failures.txt")
echo "player starts: $STARTS in $((SECONDS - began)) s, $AT_ONCE at once, $failed failed"
if [ "$failed" -ne 0 ]; then
    head -20 "$WORK/failures.txt"
    exit 1
fi
