#!/bin/sh
# End to end: a humanoid made by the asset tool, played through the player's own loop. The game's script
# (HumanoidGame/HumanoidGame.cs) builds its figures at run time and checks them a few frames in: the same
# IK goals in the figure's own frame bend the knees and elbows the same way at every heading and put the
# ends on them; with every muscle 0 and no IK each bone keeps its length, and out of reach no limb
# stretches past its 5 %; a clip whose root rotation is (0, 0, 0, 0) leaves the Transform finite, saying
# so; a state answers to its own and its layer-qualified name; the curve helpers follow their formulas.
#
# usage: RunPlayerHumanoidTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/HumanoidGame/HumanoidGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

run_until_it_quits "Humanoid:"

for check in "knees and elbows at every heading" "bone lengths without IK" "bone lengths out of reach" \
    "a zero root rotation leaves the Transform finite" "IsName takes the state's own and its layer-qualified name" \
    "AnimationCurve.Linear and EaseInOut"; do
    grep -qF "Humanoid: $check: ok" "$log" || fail "$(grep -F "Humanoid: $check:" "$log" || echo "not checked: $check")"
done
grep -qF "rotation (0, 0, 0, 0)" "$log" || fail "the zero root rotation was not reported"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -v "rotation (0, 0, 0, 0)" "$WORK/all.txt" | grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" &&
    fail "$(grep -v "rotation (0, 0, 0, 0)" "$WORK/all.txt" | grep -i "error\|exception\|Sanitizer\|Crash" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES humanoid check(s) failed"
    exit 1
fi
echo "player humanoid: all checks passed"
