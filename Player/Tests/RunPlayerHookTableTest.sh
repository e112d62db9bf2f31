#!/bin/sh
# The player's start-up refuses to run with a hook table left uninstalled, or installed with a member
# left null, and names it: a test build of the player in which nothing installs the unload pass's script
# side and the scripting services lack their level count, on a copy of the sample game, ends with exit
# code 1 naming "UnloadUnusedAssetsScriptingFunctions" and "ScriptingPlayerServices.getLevelCount"
# before any level loads; the real player on the same copy starts and plays its first frame.
#
# usage: RunPlayerHookTableTest.sh TEST_PLAYER SAMPLE_GAME_FOLDER WORKDIR
set -u
TEST_PLAYER=$1
SAMPLE=$2
WORK=$3
. "$(dirname "$0")/PlayerTestFunctions.sh"

lay_out_sample_game "$SAMPLE" "$WORK"
GAME="$WORK/game"
unset DISPLAY

# ---- the test build: exit code 1, the table named, on standard output and on standard error -------------
place_executable "$GAME/SampleGame" "$GAME/RealSampleGame"
place_executable "$TEST_PLAYER" "$GAME/SampleGame"
"$GAME/SampleGame" -batchmode -nolog > "$WORK/uninstalled.txt" 2>&1
[ $? -eq 1 ] || fail "uninstalled table: not exit code 1: $(cat "$WORK/uninstalled.txt")"
grep -qF "Hook tables not installed at start-up: UnloadUnusedAssetsScriptingFunctions, ScriptingPlayerServices.getLevelCount" \
    "$WORK/uninstalled.txt" || fail "uninstalled table: not named: $(cat "$WORK/uninstalled.txt")"
grep -qF "Failed to initialize player" "$WORK/uninstalled.txt" || fail "uninstalled table: no headline"
grep -qF "Sample game: frame 1" "$WORK/uninstalled.txt" && fail "uninstalled table: the game played"

# ---- the real player: every table installed, the first frame plays ---------------------------------------
place_executable "$GAME/RealSampleGame" "$GAME/SampleGame"
"$GAME/SampleGame" -batchmode -nolog > "$WORK/installed.txt" 2>&1 &
pid=$!
wait_for_text "$WORK/installed.txt" "Sample game: frame 1" "$pid" 120 ||
    fail "every table installed: no first frame: $(cat "$WORK/installed.txt")"
kill -s INT "$pid" 2>/dev/null
end_within 1200 "$pid" || fail "every table installed: the player did not end on SIGINT"
grep -qF "Hook tables not installed" "$WORK/installed.txt" && fail "every table installed: a table named missing"

[ "$FAILURES" -eq 0 ] && echo "PASS: player hook table tests"
exit "$FAILURES"
