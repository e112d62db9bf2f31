#!/bin/sh
# End to end: the engine assembly's value types and Mathf, checked by a game's script in the player
# (MathsGame/MathsGame.cs) against what the engine computes for the same values and against closed
# forms. The script logs a line per failed check and a closing count; the game runs under a German
# locale, whose decimal comma the value types' text must not take.
#
# usage: RunPlayerMathsTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/MathsGame/MathsGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

export LANG=de_DE.UTF-8
run_until_it_quits "MathsChecker"

grep "MathsChecker: FAIL" "$log" | while read -r line; do echo "$line"; done
grep -q "MathsChecker: FAIL" "$log" && fail "$(grep -c "MathsChecker: FAIL" "$log") maths check(s) failed"
grep -q "MathsChecker: [0-9]* checks, 0 failed" "$log" ||
    fail "no clean closing count: $(grep "MathsChecker: [0-9]* checks" "$log")"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES maths game check(s) failed"
    exit 1
fi
echo "player maths: $(grep -o "[0-9]* checks" "$log") passed"
