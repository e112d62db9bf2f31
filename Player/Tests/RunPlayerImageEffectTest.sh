#!/bin/sh
# End to end: a camera's OnRenderImage in the player's window under Xvfb. A C# game tints its camera's
# image from a script on the camera: the effect runs once a frame while enabled and not at all while
# disabled, and the screenshots show the tint's formula applied, then the plain clear colour.
#
# usage: RunPlayerImageEffectTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER [PYTHON]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
PYTHON=${6:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ImageEffectGame/ImageEffectGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
log="$data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"

# Windowed (batch mode has no device to render with); it quits by itself, often before a window search
# would find its window.
start_own_xvfb "$WORK"
"$WORK/game/Game" > "$WORK/out.txt" 2>&1 &
pid=$!
end_within $QUIT_TENTHS $pid || fail "the game did not quit by itself: $(tail -3 "$log")"
wait $pid || fail "the game exited with $?: $(tail -3 "$WORK/out.txt")"

grep -qF "ImageEffectCases: done" "$log" || fail "the game did not get through its cases: $(grep -F "ImageEffectCases:" "$log")"
grep -qxF "ImageEffectCases: enabled 30 calls in 30 frames" "$log" ||
    fail "the enabled effect: $(grep -F "ImageEffectCases: enabled" "$log")"
grep -qxF "ImageEffectCases: disabled 0 calls in 30 frames" "$log" ||
    fail "the disabled effect: $(grep -F "ImageEffectCases: disabled" "$log")"
"$PYTHON" "$HERE/ImageEffectGame/ImageEffectGame.py" "$data" || fail "the screenshots do not show the tint as its formula says"

kill $server 2>/dev/null
wait $server 2>/dev/null
if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES image effect check(s) failed"
    exit 1
fi
echo "player image effect: all checks passed"
