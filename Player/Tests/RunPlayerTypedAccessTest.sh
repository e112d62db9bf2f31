#!/bin/sh
# End to end: the engine assembly's typed access and application helpers, checked by a game's script in
# the player (TypedAccessGame/TypedAccessGame.cs): components by type and in children, the typed
# shortcuts, messages without options, finding and cloning, the transform's helpers, and additive level
# loads of the game's second level. The script logs a line per failed check and a closing count.
#
# usage: RunPlayerTypedAccessTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/TypedAccessGame/TypedAccessGame.folder"
log="$WORK/game/Game_Data/output_log.txt"
run_until_it_quits "TypedAccessChecker"

grep "TypedAccessChecker: FAIL" "$log"
grep -q "TypedAccessChecker: FAIL" "$log" &&
    fail "$(grep -c "TypedAccessChecker: FAIL" "$log") typed access check(s) failed"
grep -q "TypedAccessChecker: [0-9]* checks, 0 failed" "$log" ||
    fail "no clean closing count: $(grep "TypedAccessChecker: [0-9]* checks" "$log")"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES typed access game check(s) failed"
    exit 1
fi
echo "player typed access: $(grep -o "[0-9]* checks" "$log") passed"
