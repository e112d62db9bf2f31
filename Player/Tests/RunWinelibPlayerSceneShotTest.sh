#!/bin/sh
# The Winelib player (SampleGame.exe.so) on the sample game under Wine: with SAMPLE_GAME_SCENE_SHOT=PATH the
# game plays at a fixed 30 frames a second, writes frame 2 to PATH and quits by itself with exit code 0,
# through the player's whole quit path. Direct3D 9 through the threaded device client (the default) and
# through the client without a thread (-force-gfx-st): each run logs the forced device and the
# "Direct3D:" block, each frame is compared with the Linux player's OpenGL frame of the same moment (the
# figures printed, CompareSceneShots.py), and the thread-less frame equals the threaded one. Then input
# through Wine's X11 window (xdotool): W held makes the Figure walk, "zelta" typed into the HUD's text
# field reaches OnGUI, Alt+F4 quits with exit code 0; and a start ended by SIGINT exits with 0 too.
#
# usage: RunWinelibPlayerSceneShotTest.sh SAMPLE_GAME_FOLDER WORKDIR PYTHON RUN_UNDER_WINE WINE64 WINESERVER
#                                         XVFB PREFIX
set -u
SAMPLE=$1
WORK=$2
PYTHON=$3
shift 3
FAILURES=0
. "$(dirname "$0")/PlayerTestFunctions.sh"

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

lay_out_sample_game "$SAMPLE" "$WORK"
place_executable "$SAMPLE/SampleGame.exe.so" "$WORK/game/SampleGame.exe.so"

# The OpenGL frame of the Linux player.
start_own_xvfb "$WORK"
SAMPLE_GAME_SCENE_SHOT="$WORK/opengl.png" "$WORK/game/SampleGame" -screen-width 640 -screen-height 480 \
    -logfile "$WORK/opengl.log" > "$WORK/opengl.out" 2>&1 &
pid=$!
end_within 1800 $pid || fail "OpenGL: the game did not quit by itself: $(tail -3 "$WORK/opengl.log")"
wait $pid || fail "OpenGL: exit code $?"
kill $server 2>/dev/null
wait $server 2>/dev/null
[ -s "$WORK/opengl.png" ] || { echo "FAIL: no OpenGL scene shot"; exit 1; }

# RUN_UNDER_WINE brings the X server, the Wine prefix and the wineserver.
for mode in threaded -force-gfx-st; do
    option=$mode
    [ "$mode" = threaded ] && option=
    rm -rf "$XDG_CONFIG_HOME"
    shot="$WORK/d3d9$mode.png"
    log="$WORK/d3d9$mode.log"
    SAMPLE_GAME_SCENE_SHOT="$shot" "$@" "$WORK/game/SampleGame.exe.so" -force-d3d9 $option -screen-width 640 \
        -screen-height 480 -logfile "$log" > "$WORK/d3d9$mode.out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "d3d9 $mode: exit code $status: $(tail -5 "$WORK/d3d9$mode.out")"
    grep -qx "Forcing GfxDevice: 1" "$log" || fail "d3d9 $mode: no \"Forcing GfxDevice: 1\""
    grep -qx "Direct3D:" "$log" && grep -q "^    Version:  Direct3D 9" "$log" ||
        fail "d3d9 $mode: no Direct3D 9 block"
    ! grep -q "D3D9 initialization failed, trying OpenGL" "$log" || fail "d3d9 $mode: fell back"
    grep -qF "Sample game: scene shot $shot of frame 2" "$log" || fail "d3d9 $mode: no scene shot line"
    if [ -s "$shot" ]; then
        "$PYTHON" "$(dirname "$0")/CompareSceneShots.py" "$WORK/opengl.png" "$shot" d3d9 || FAILURES=$((FAILURES + 1))
    else
        fail "d3d9 $mode: no scene shot written"
    fi
done

# start_wine_game NAME: the game on Direct3D 9 on this script's X server, its pid (wine64's, once its
# window shows) in $game and its window in $window.
start_wine_game() {
    rm -rf "$XDG_CONFIG_HOME"
    log="$WORK/$1.log"
    RUN_UNDER_WINE_DISPLAY=$DISPLAY $WINE_RUN "$WORK/game/SampleGame.exe.so" -force-d3d9 -screen-width 640 \
        -screen-height 480 -logfile "$log" > "$WORK/$1.out" 2>&1 &
    runner=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Sample" | head -1)
    game=$(xdotool getwindowpid "$window" 2>/dev/null)
    [ -n "$game" ] || fail "$1: no game window: $(tail -3 "$WORK/$1.out")"
}
# end_wine_game NAME: waits for the game's runner and checks its exit code.
end_wine_game() {
    end_within $QUIT_TENTHS $runner || fail "$1: the game did not end"
    wait $runner
    status=$?
    [ $status -eq 0 ] || fail "$1: exit code $status"
}
start_own_xvfb "$WORK"
WINE_RUN="$*"
start_wine_game input
if [ -n "$game" ]; then
    wait_for_text "$log" "Radio:" $game 180 || fail "input: level 1 did not load"
    xdotool keydown --window "$window" w
    wait_for_text "$log" "Figure: walking" $game 60 || fail "input: W held did not make the Figure walk"
    xdotool keyup --window "$window" w
    # The HUD's text field lies at (20, 420, 140, 24) of the window.
    xdotool mousemove --window "$window" 90 432 click 1
    xdotool type --window "$window" --delay 40 zelta
    wait_for_text "$log" "Sample game: typed zelta" $game 30 || fail "input: the typed text did not reach OnGUI"
    xdotool key --window "$window" alt+F4
fi
end_wine_game input
start_wine_game sigint
if [ -n "$game" ]; then
    wait_for_text "$log" "Sample game:" $game 60
    kill -s INT $game
fi
end_wine_game sigint
kill $server 2>/dev/null
wait $server 2>/dev/null

"$PYTHON" - "$WORK/d3d9threaded.png" "$WORK/d3d9-force-gfx-st.png" <<'CHECK' || FAILURES=$((FAILURES + 1))
import sys
from PIL import Image, ImageChops
threaded, other = (Image.open(path).convert("RGB") for path in sys.argv[1:3])
box = other.size == threaded.size and ImageChops.difference(threaded, other).getbbox()
print(f"ok: {sys.argv[2]} equals the threaded client's frame" if box is None else
      f"FAIL: {sys.argv[2]} differs from the threaded client's frame (differing box {box})")
sys.exit(0 if box is None else 1)
CHECK

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
