#!/bin/sh
# End to end: the sample game's sun panel (the director's GUILayout box up left: "Sun" over a slider for
# the sun's intensity, 0.5 at the start) in the real window under Xvfb. The game tells where the slider
# lies; xdotool takes its thumb, in the middle, and drags it past the end: the log says the intensity
# is 1.00, and SampleGameSunPanel.py finds the lit ground of a shot after the drag brightened from the
# one before as the lighting's formula says.
#
# usage: RunSampleGameSunPanelTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
failures=0
start_sample_game_on_xvfb "$SAMPLE" "$WORK"
if [ -z "$window" ]; then
    failures=1
else
    wait_for_text "$log" "HUD: sun slider at" $game 30
    # Level 1, whose steps and pillar shade the ground, is there in both shots.
    wait_for_text "$log" "level 1 added" $game 30
    take_shot before.png
    # "HUD: sun slider at X Y WIDTH HEIGHT", in window pixels: at 0.5 the thumb's middle is the slider's.
    set -- $(grep -aF "HUD: sun slider at" "$log" | head -1 | sed 's/.*HUD: sun slider at //')
    if [ $# -ne 4 ]; then
        echo "FAIL: the slider's place is not logged"
        failures=1
    else
        y=$(awk "BEGIN { print int($2 + $4 / 2) }")
        xdotool mousemove --window "$window" "$(awk "BEGIN { print int($1 + $3 / 2) }")" "$y" mousedown 1
        xdotool mousemove --window "$window" "$(awk "BEGIN { print int($1 + $3 / 2 + 40) }")" "$y"
        xdotool mousemove --window "$window" "$(awk "BEGIN { print int($1 + $3 + 30) }")" "$y" mouseup 1
        wait_for_text "$log" "HUD: sun intensity 1.00" $game 30 ||
            { echo "FAIL: the drag did not end at 1.00: $(grep -aF "HUD: sun intensity" "$log" | tail -3)"; failures=1; }
        take_shot after.png
    fi
fi
stop_sample_game_and_xvfb

if [ $failures -eq 0 ]; then
    "$PYTHON" "$HERE/SampleGameSunPanel.py" "$WORK/before.png" "$WORK/after.png" || failures=1
fi
exit $failures
