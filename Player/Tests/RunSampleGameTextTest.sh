#!/bin/sh
# End to end: the sample game's title, a TextMesh in the built-in font, drawn by the real OpenGL device
# under Xvfb. The game's F12 screenshot must show text-coloured (white) pixels inside the title's
# projected box and none in a band around it, and the log must hold no font error. A second shot, as the
# crate lands, must show the sun's hard shadow of the crate on the ground as dark as the CPU computes, and
# against a third right after it the terrain's grass must have waved while the sky stayed; a
# shot after D put the camera on the deferred-lighting path must match one just before on the forward
# path; and one after V put it on the vertex-lit path, the lit quad in the fixed-function lighting. The
# crate's resting height on the terrain it lands on, and the terrain without cracks, are checked too.
# Between the first two shots the terrain's near tree sways in the wind while the sky above it stays
# still, and its far trees show as billboards.
#
# usage: RunSampleGameTextTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
# Waits until the crate (put back up every two seconds) lands once more.
wait_for_next_landing() {
    landings=$(grep -cF "Crate: landed" "$log")
    waited=0
    while [ "$(grep -cF "Crate: landed" "$log")" -le "$landings" ] && kill -0 $game 2>/dev/null &&
        [ $waited -lt 600 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
}

start_sample_game_on_xvfb "$SAMPLE" "$WORK"
failures=0
if [ -z "$window" ]; then
    failures=1
else
    # The title is drawn from the first frame; F12 asks the game for a screenshot of its next frame.
    wait_for_text "$log" "Sample game:" $game 30
    take_shot title.png
    # The same run's second shot, as the crate next lands (it is put back up every two seconds): its
    # shadow on the ground beside it.
    wait_for_next_landing
    take_shot crate.png
    # Right after it (a shot takes about half a second), the terrain's grass has waved on.
    take_shot grass.png
    # Once level 1 is added and the crate lands again, the frame on the forward path and, with the crate
    # still at rest, on the deferred-lighting path.
    wait_for_text "$log" "level 1 added" $game 20
    wait_for_next_landing
    take_shot forward.png
    xdotool key --window "$window" d
    wait_for_text "$log" "renders deferred" $game 20
    take_shot deferred.png
    # And on the vertex-lit path: the lit quad in fixed-function lighting.
    xdotool key --window "$window" v
    wait_for_text "$log" "renders vertex-lit" $game 20
    take_shot vertexlit.png
fi
stop_sample_game_and_xvfb

if [ $failures -eq 0 ]; then
    "$PYTHON" "$HERE/SampleGameText.py" "$WORK/title.png" || failures=1
    "$PYTHON" "$HERE/SampleGameLighting.py" "$WORK/crate.png" "$WORK/forward.png" "$WORK/deferred.png" \
        "$WORK/vertexlit.png" "$WORK/grass.png" || failures=1
    "$PYTHON" "$HERE/SampleGameTrees.py" "$WORK/title.png" "$WORK/crate.png" || failures=1
fi
# The crate lands on the terrain: settled, its centre is half its size over the surface, within 2 cm.
settled=$(grep -aF "Crate: settled on the terrain at height" "$log")
[ -n "$settled" ] || { echo "FAIL: the crate never settled on the terrain"; failures=1; }
echo "$settled" | awk '/settled/ { gsub(",", ""); d = $8 - $12 - 0.5; if (d > 0.02 || d < -0.02) bad = 1 }
                       END { exit bad }' || { echo "FAIL: the crate's height on the terrain: $settled"; failures=1; }
for error in "Failed to load font" "Font does not contain font names" "Could not initialize FreeType" \
    "Failed to generate dynamic font texture" "Font size and style overrides" "fallback shader 'VertexLit' not found"; do
    grep -qF "$error" "$log" && { echo "FAIL: the log says: $error"; failures=1; }
done
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
