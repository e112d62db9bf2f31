#!/bin/sh
# End to end: wrong values and a broken assembly, as a game hands them to the player, each answered by
# its line in the game's log, and the game still quits through its normal path.
#
# usage: RunPlayerScriptMendsTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
FAILURES=0
. "$HERE/PlayerTestFunctions.sh"

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ScriptMendsGame/ScriptMendsGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

# run_game TEXT: runs the game in batch mode until it has logged TEXT, then ends it with SIGINT.
run_game() {
    rm -f "$log"
    : > "$WORK/out.txt"
    "$WORK/game/Game" -batchmode >> "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
    wait_for_text "$log" "$1" $pid 60 || fail "never logged \"$1\""
    kill -s INT $pid 2>/dev/null
    end_within 200 $pid || fail "the game did not end after SIGINT"
    wait $pid
}

# count TEXT: how many lines of the log hold TEXT.
count() {
    grep -cF -- "$1" "$log"
}

# A script that sets a time scale that is not a number keeps the old one and hears why.
run_game "ScriptMends: quitting"
[ "$(count "Time.timeScale is out of range. Needs to be between 0.01 and 100.")" -eq 2 ] ||
    fail "the refused time scale was not logged for each behaviour: $(grep -F timeScale "$log")"
[ "$(count "ScriptMends: timeScale 1")" -eq 2 ] || fail "the time scale changed: $(grep -F "ScriptMends:" "$log")"

# An assembly that is not one: the failed assembly is named once for its script, not each behaviour's
# file name blamed.
head -c 4096 /dev/urandom > "$WORK/game/Game_Data/Managed/Assembly-CSharp.dll"
run_game "Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!"
sleep 1
[ "$(count "The script 'ScriptMends' cannot run: its assembly \"Managed/Assembly-CSharp.dll\" failed to load.")" -eq 1 ] ||
    fail "the failed assembly was not named once: $(grep -F "ScriptMends" "$log")"
[ "$(count "does not match the file name")" -eq 0 ] || fail "the behaviours were blamed: $(grep -F "does not match" "$log")"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES script mend check(s) failed"
    exit 1
fi
echo "player script mends: all checks passed"
