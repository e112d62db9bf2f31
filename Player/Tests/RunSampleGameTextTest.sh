#!/bin/sh
# End to end: the sample game's title, a TextMesh in the built-in font, drawn by the real OpenGL device
# under Xvfb. The game's F12 screenshot must show text-coloured (white) pixels inside the title's
# projected box and none in a band around it, and the log must hold no font error.
#
# usage: RunSampleGameTextTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
lay_out_sample_game "$SAMPLE" "$WORK"
rm -f "$WORK/game/SampleGame_Data/shot.png"

start_own_xvfb "$WORK"

log="$WORK/game.log"
"$WORK/game/SampleGame" -screen-width 640 -screen-height 480 -logfile "$log" > "$WORK/out.txt" 2>&1 &
game=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid $game | head -1)
failures=0
if [ -z "$window" ]; then
    echo "FAIL: no game window: $(cat "$WORK/out.txt")"
    failures=1
else
    # The title is drawn from the first frame; F12 asks the game for a screenshot of its next frame.
    wait_for_text "$log" "Sample game:" $game 30
    xdotool key --window "$window" F12
    wait_for_text "$log" "screenshot shot.png" $game 20
    # The file is written after the frame that took it.
    waited=0
    while [ ! -s "$WORK/game/SampleGame_Data/shot.png" ] && kill -0 $game 2>/dev/null && [ $waited -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    sleep 0.5
fi
kill -INT $game 2>/dev/null
end_within 200 $game
wait $game
kill $server 2>/dev/null
wait $server 2>/dev/null

if [ $failures -eq 0 ]; then
    "$PYTHON" "$HERE/SampleGameText.py" "$WORK/game/SampleGame_Data/shot.png" || failures=1
fi
for error in "Failed to load font" "Font does not contain font names" "Could not initialize FreeType" \
    "Failed to generate dynamic font texture" "Font size and style overrides"; do
    grep -qF "$error" "$log" && { echo "FAIL: the log says: $error"; failures=1; }
done
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
