#!/bin/sh
# End to end: the immediate-mode GUI overlay stays at its screen rectangles whatever the camera does.
# A C# game windowed under Xvfb puts its camera through pitches, a camera following a moving player, a
# second camera rendering into a render texture (also alone) and the three rendering paths, and
# screenshots each case; OverlayGame.py finds every label, the box and the button at their rectangles,
# and the deferred camera's scene, with and without an image effect, as the forward one draws it (the
# game lists what the guide lists for the deferred path and image copies; on OpenGL and on ES 2.0, which
# draws it forward), and a GUIText's digits in a bitmap font the tool made where its rectangle says.
# Then batch mode: a batch run stores no window size, so the next windowed run opens at the game's
# 640 x 480, and in batch mode the screen and the main camera agree on one size.
#
# usage: RunPlayerOverlayTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER [PYTHON]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
PYTHON=${6:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/OverlayGame/OverlayGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
log="$data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"

# run_windowed [OPTION...]: the game in its window, with the player's options given, until it quits by itself
# after its last case.
run_windowed() {
    rm -f "$log"
    "$WORK/game/Game" "$@" > "$WORK/out.txt" 2>&1 &
    pid=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid $pid | head -1)
    [ -n "$window" ] || fail "no game window: $(cat "$WORK/out.txt")"
    end_within 1200 $pid || fail "the game did not quit by itself: $(tail -3 "$log")"
    wait $pid
}

start_own_xvfb "$WORK"
run_windowed
grep -qF "OverlayCases: done" "$log" || fail "the game did not get through its cases: $(grep -F "OverlayCases:" "$log")"
"$PYTHON" "$HERE/OverlayGame/OverlayGame.py" "$data" folder pitch0 pitch4 pitch8 pitch15 pitch90 follow followback \
    followforward rendertexture offscreenonly deferred deferredeffect vertexlit || fail "the overlay is not where OnGUI drew it"
# The cases compared again on OpenGL ES 2.0, where the light pass cannot read the scene's depth: the deferred
# camera draws with the forward path, the same picture.
export OVERLAY_CASES="follow deferred deferredeffect"
run_windowed -force-gles20
unset OVERLAY_CASES
grep -qF "OverlayCases: done" "$log" || fail "gles20: the game did not get through its cases"
"$PYTHON" "$HERE/OverlayGame/OverlayGame.py" "$data" follow deferred deferredeffect ||
    fail "gles20: the overlay or the deferred camera's scene is wrong"

# Batch mode: screen and camera agree, and nothing a window reads is stored.
rm -f "$log"
"$WORK/game/Game" -batchmode > "$WORK/out.txt" 2>&1 &
pid=$!
end_within 1200 $pid || fail "the batch-mode game did not quit by itself"
wait $pid
grep -qF "OverlayCases: done" "$log" || fail "the batch-mode game did not get through its cases"
screen=$(sed -n 's/^OverlayCases: screen //p' "$log")
camera=$(sed -n 's/^OverlayCases: camera //p' "$log")
[ -n "$screen" ] && [ "$screen" = "$camera" ] || fail "in batch mode the screen is $screen, the camera $camera"
run_windowed
grep -qxF "OverlayCases: screen 640x480" "$log" ||
    fail "after a batch run the window opened at $(grep -F "OverlayCases: screen" "$log")"

kill $server 2>/dev/null
wait $server 2>/dev/null
if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES overlay check(s) failed"
    exit 1
fi
echo "player overlay: all checks passed"
