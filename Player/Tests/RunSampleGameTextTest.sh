#!/bin/sh
# End to end: the sample game's title, a TextMesh in the built-in font, drawn by the real OpenGL device
# under Xvfb. The game's F12 screenshot must show text-coloured (white) pixels inside the title's
# projected box and none in a band around it, and the log must hold no font error. A second shot, once the
# crate has settled after its first fall (the game takes it in that frame, before level 1 comes, when C
# came in time: a run in which it did not is played again), must show the sun's hard shadow of the crate
# on the ground as dark as the CPU computes; between the title's shot and one right after it the
# terrain's grass must have waved while the sky stayed; a
# shot after D put the camera on the deferred-lighting path must match one just before on the forward
# path; and one after V put it on the vertex-lit path, the lit quad in the fixed-function lighting. The
# spot lamp's cone and its cube's shadow on the stage are checked in the forward and the deferred shot. The
# crate's resting height on the terrain it lands on, and the terrain without cracks, are checked too.
# Between the first two shots the terrain's near tree sways in the wind while the sky above it stays
# still, and its far trees show as billboards. A last shot, half a second or more after the vertex-lit
# one, shows level 1's flag waving: its pixels differ between the two.
#
# usage: RunSampleGameTextTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
# Waits until the log holds more than COUNT lines with TEXT (at most 30 s, or until the game ends).
wait_for_more_lines() {
    wait_for_text "$log" "$1" $game 30 $(($2 + 1))
}

# Waits until the crate (put back up every two seconds) lands once more.
wait_for_next_landing() {
    wait_for_more_lines "Crate: landed" "$(grep -caF "Crate: landed" "$log")"
}

# request KEY TEXT: presses KEY and waits until the game has taken it: one more line with TEXT in its log.
request() {
    before=$(grep -caF "$2" "$log")
    xdotool key --window "$window" "$1"
    wait_for_more_lines "$2" "$before" || { echo "FAIL: the game never took $1"; failures=1; }
}

# collect FILE NAME: waits until the game has written the whole PNG FILE of its data folder and moves it
# to WORK/NAME.
collect() {
    wait_for_screenshot "$DATA/$1" $game 30
    mv "$DATA/$1" "$WORK/$2" 2>/dev/null || { echo "FAIL: the game wrote no $2"; failures=1; }
}

# Whether C reached the game before the crate first landed (on the terrain).
armed_in_time() {
    wait_for_more_lines "Crate: landed" 0
    sed '/Crate: landed/q' "$log" | grep -qF "Sample game: C pressed"
}

# Whether the game's clock moved half a second or more between the last two F12 shots.
half_a_second_between_the_last_shots() {
    grep -aF "Sample game: F12 pressed" "$log" | tail -2 | sed 's/.* at time //' |
        awk 'NR == 1 { first = $1 } NR == 2 { exit !($1 - first >= 0.5) } END { if (NR < 2) exit 1 }'
}

# play_and_shoot: one run of the game and its five shots; `late` when C came too late for the crate's
# first landing, or the crate's shot or the grass's was lost (the rest of the run is then skipped).
play_and_shoot() {
    late=0
    start_sample_game_on_xvfb "$SAMPLE" "$WORK"
    DATA="$WORK/game/SampleGame_Data"
    if [ -z "$window" ]; then
        failures=1
    else
        # The title is drawn from the first frame; F12 asks the game for a screenshot of its next frame.
        # C asks for one of the frame in which the crate first settles on the terrain, before level 1,
        # whose steps and pillar shade the ground around it, is added: its shadow on the ground beside it.
        wait_for_text "$log" "Sample game:" $game 30
        rm -f "$DATA/shot.png"
        request F12 "Sample game: F12 pressed"
        request c "Sample game: C pressed"
        collect shot.png title.png
        # Right after it (a shot takes about half a second), before level 1 comes, the grass has waved on:
        # by the game's clock, which a loaded machine advances by a frame or two in that time (another
        # shot then, until half a second of the game lies between them).
        rm -f "$WORK/grass.png"
        take_shot grass.png
        for _ in 1 2 3; do
            half_a_second_between_the_last_shots && break
            take_shot grass.png
        done
        # The game keeps one pending shot: when the crate settles in the frame the grass's shot was asked
        # for, one of the two replaces the other.
        armed_in_time && [ -f "$WORK/grass.png" ] || late=1
    fi
    if [ $late -eq 0 ] && [ $failures -eq 0 ]; then
        wait_for_text "$log" "Crate: screenshot crate.png" $game 30
        wait_for_screenshot "$DATA/crate.png" $game 30
        mv "$DATA/crate.png" "$WORK/crate.png" 2>/dev/null || late=1
    fi
    if [ $late -eq 0 ] && [ $failures -eq 0 ]; then
        # Once level 1 is added and the crate lands again, the frame on the forward path and, with the
        # crate still at rest, on the deferred-lighting path.
        wait_for_text "$log" "level 1 added" $game 20
        wait_for_next_landing
        take_shot forward.png
        xdotool key --window "$window" d
        wait_for_text "$log" "renders deferred" $game 20
        take_shot deferred.png
        # And on the vertex-lit path: the lit quad in fixed-function lighting.
        xdotool key --window "$window" v
        wait_for_text "$log" "renders vertex-lit" $game 20
        asked=$(date +%s%N)
        take_shot vertexlit.png
        # Level 1's flag waves: a shot asked for at least 0.6 s after that one shows it elsewhere.
        while [ $(($(date +%s%N) - asked)) -lt 600000000 ]; do sleep 0.05; done
        take_shot flag.png
    fi
    stop_sample_game_and_xvfb
}

failures=0
# A run in which C came after the crate's first landing, or the crate settled in the frame of the grass's
# shot, is played again, up to three times.
for attempt in 1 2 3; do
    play_and_shoot
    [ $late -eq 1 ] || break
    echo "C came after the crate first landed, or it settled in the frame of the grass's shot (run $attempt)"
done
[ $late -eq 0 ] || { echo "FAIL: in three runs C came too late for the crate's first landing, or a shot was lost"; failures=1; }

if [ $failures -eq 0 ]; then
    "$PYTHON" "$HERE/SampleGameText.py" "$WORK/title.png" || failures=1
    "$PYTHON" "$HERE/SampleGameLighting.py" "$WORK/crate.png" "$WORK/forward.png" "$WORK/deferred.png" \
        "$WORK/vertexlit.png" "$WORK/title.png" "$WORK/grass.png" "$WORK/flag.png" || failures=1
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
