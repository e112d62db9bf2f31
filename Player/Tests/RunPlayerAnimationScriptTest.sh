#!/bin/sh
# End to end: a script drives the legacy animation through the player's own loop. The game's script
# (AnimationGame/AnimationGame.cs) makes two clips and an event at run time, attaches them to its
# Animation, reads the states by enumeration and by name, plays one, receives its event, cross-fades to
# the other, samples the first at a time of its choosing and quits.
#
# usage: RunPlayerAnimationScriptTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/AnimationGame/AnimationGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

# The script quits by itself about a second in.
run_until_it_quits "AnimationScripter"

for line in "AnimationScripter: 2 states: ramp lift of length 1" \
    "AnimationScripter: playing ramp True" \
    "AnimationScripter: event at 0.25 from ramp" \
    "AnimationScripter: cross-fading to lift" \
    "AnimationScripter: lift playing True, ramp playing False, lift weight 1" \
    "AnimationScripter: sampled ramp at 0.5: x 0.50"; do
    grep -qF "$line" "$log" || fail "not logged: '$line': $(grep "AnimationScripter" "$log")"
done
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES animation script check(s) failed"
    exit 1
fi
echo "player animation script: all checks passed"
