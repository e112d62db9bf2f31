#!/bin/sh
# The Winelib player (SampleGame.exe.so) on the sample game under Wine: with SAMPLE_GAME_SCENE_SHOT=PATH the
# game writes frame 2 (the same moment on every run) to PATH and quits by itself with exit code 0,
# through the player's whole quit path. Direct3D 9 and Direct3D 11, each through the threaded device
# client (the default), called directly (-force-gfx-direct) and through the client without a thread
# (-force-gfx-st), Direct3D 11 at feature level 10.0, and Direct3D 11 asked for level 9.3, whose programs
# Wine runs without their constant buffers, so that the level is refused with its line and the game draws
# level 11.0's very frame: each run logs the forced device, the "Direct3D:" block of its version and level,
# and the Compute quad's line (the GPU's values at level 11.0, the CPU's elsewhere); each frame is compared
# with the Linux player's OpenGL frame of the same moment (the figures printed, CompareSceneShots.py), and
# each threaded and thread-less frame equals the direct one of its device. Without Wine's Direct3D
# libraries start-up fails with the error text and exit code 1. Then input through Wine's X11 window
# (xdotool), the camera held on its first view: W held makes the Figure walk, a click on the HUD's "Paint"
# button reaches OnGUI once, "zelta" typed into its text field reaches OnGUI, F12 writes the script's
# 640 x 480 screenshot and, once the window is resized, an 800 x 600 one, Alt+F4 quits with exit code 0; and starts ended by SIGINT (Direct3D 9) and by SIGTERM (Direct3D 11,
# after an F12 screenshot) exit with 0 too. The F12 screenshots show the background exactly as each
# device converts the clear colour and the lit quad as the lighting's formula says
# (CheckScreenshotColours.py).
#
# usage: RunWinelibPlayerSceneShotTest.sh SAMPLE_GAME_FOLDER WORKDIR PYTHON RUN_UNDER_WINE WINE64 WINESERVER
#                                         XVFB PREFIX
set -u
SAMPLE=$1
WORK=$2
PYTHON=$3
shift 3
. "$(dirname "$0")/PlayerTestFunctions.sh"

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

# RUN_UNDER_WINE brings the X server, the Wine prefix and the wineserver. A run's name is its device and its
# options; the threaded client is the default.
for run in d3d9 d3d9-force-gfx-direct d3d9-force-gfx-st d3d11 d3d11-force-gfx-direct d3d11-force-gfx-st \
    d3d11-force-feature-level-10-0 d3d11-force-feature-level-9-3; do
    device=${run%%-*}
    option=${run#"$device"}
    kind=1 version="Direct3D 9" compute="the device runs no compute kernels; showing the CPU's 64 values"
    if [ $device = d3d11 ]; then
        kind=2 version="Direct3D 11.0 [level 11.0" compute="64 values from the GPU equal the CPU's"
        [ "$option" = -force-feature-level-10-0 ] && version="Direct3D 11.0 [level 10.0" &&
            compute="the device runs no compute kernels; showing the CPU's 64 values"
    fi
    rm -rf "$XDG_CONFIG_HOME"
    shot="$WORK/$run.png"
    log="$WORK/$run.log"
    SAMPLE_GAME_SCENE_SHOT="$shot" "$@" "$WORK/game/SampleGame.exe.so" -force-$device $option \
        -screen-width 640 -screen-height 480 -logfile "$log" > "$WORK/$run.out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "$run: exit code $status: $(tail -5 "$WORK/$run.out")"
    grep -qx "Forcing GfxDevice: $kind" "$log" || fail "$run: no \"Forcing GfxDevice: $kind\""
    grep -qx "Direct3D:" "$log" && grep -qF "    Version:  $version" "$log" || fail "$run: no $version block"
    ! grep -q "initialization failed, trying OpenGL" "$log" || fail "$run: fell back"
    grep -qxF "Compute: $compute" "$log" || fail "$run: no \"Compute: $compute\""
    if [ "$option" = -force-feature-level-9-3 ]; then
        grep -qxF "d3d11: feature level 9.3 cannot run level-9 programs here; not used" "$log" ||
            fail "$run: level 9.3 was not refused"
    fi
    grep -qF "Sample game: scene shot $shot of frame 2" "$log" || fail "$run: no scene shot line"
    if [ -s "$shot" ]; then
        "$PYTHON" "$(dirname "$0")/CompareSceneShots.py" "$WORK/opengl.png" "$shot" $device ||
            FAILURES=$((FAILURES + 1))
    else
        fail "$run: no scene shot written"
    fi
done

# Without Wine's Direct3D libraries: Direct3D 9 fails, OpenGL (which this player lacks) too, and start-up
# ends with the error text for the dialog, which -no-dialogs leaves unshown, and exit code 1.
RUN_UNDER_WINE_DLL_OVERRIDES="d3d9,d3d11=" "$@" "$WORK/game/SampleGame.exe.so" -no-dialogs -screen-width 640 \
    -screen-height 480 -logfile "$WORK/no-direct3d.log" > "$WORK/no-direct3d.out" 2>&1
status=$?
[ $status -eq 1 ] || fail "no Direct3D: exit code $status, not 1: $(tail -3 "$WORK/no-direct3d.out")"
for line in "d3d: no D3D9 installed" "D3D9 initialization failed, trying OpenGL" \
    "Failed to initialize Direct3D 9." "InitializeEngineGraphics failed"; do
    # The dialog's text breaks its lines with CR LF.
    tr -d '\r' < "$WORK/no-direct3d.log" | grep -qxF "$line" || fail "no Direct3D: no \"$line\""
done

# start_wine_game NAME DEVICE: the game on DEVICE (d3d9, d3d11) on this script's X server, its camera held
# on its first view, its pid (wine64's, once its window shows) in $game and its window in $window.
start_wine_game() {
    rm -rf "$XDG_CONFIG_HOME"
    log="$WORK/$1.log"
    # A failure that would wait in an error dialog ends the game at once instead.
    RUN_UNDER_WINE_DISPLAY=$DISPLAY $WINE_RUN "$WORK/game/SampleGame.exe.so" -force-$2 -no-dialogs -hold-camera \
        -screen-width 640 -screen-height 480 -logfile "$log" > "$WORK/$1.out" 2>&1 &
    runner=$!
    # Wine on a loaded machine may take minutes to show the window: wait while the game runs, at most
    # 240 s (the runner ends it at 290 s).
    window=""
    for _ in $(seq 480); do
        window=$(xdotool search --onlyvisible --name "^Sample" 2>/dev/null | head -1)
        [ -n "$window" ] || ! kill -0 $runner 2>/dev/null && break
        sleep 0.5
    done
    game=$(xdotool getwindowpid "$window" 2>/dev/null)
    [ -n "$game" ] && return
    # What there was instead, and no game left running that nobody will end.
    state="the game had ended"
    kill -0 $runner 2>/dev/null && state="the game was still running"
    seen=$(xdotool search --name "." getwindowname %@ 2>/dev/null | sort -u | tr '\n' ';')
    fail "$1: no game window within 240 s; $state; windows on the display: ${seen:-none};" \
        "output: $(tail -3 "$WORK/$1.out"); log: $(tail -3 "$log" 2>/dev/null)"
    kill -s TERM $runner 2>/dev/null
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
screenshot="$WORK/game/SampleGame_Data/shot.png"
rm -f "$screenshot"
start_wine_game input d3d9
if [ -n "$game" ]; then
    wait_for_text "$log" "Radio:" $game 180 || fail "input: level 1 did not load"
    xdotool keydown --window "$window" w
    wait_for_text "$log" "Figure: walking" $game 60 || fail "input: W held did not make the Figure walk"
    xdotool keyup --window "$window" w
    # The HUD's "Paint" button lies at (20, 380, 140, 30) of the window, its text field at (20, 420, 140, 24).
    xdotool mousemove --window "$window" 90 395 click 1
    wait_for_text "$log" "Sample game: Paint clicked" $game 30 || fail "input: the click did not reach OnGUI"
    xdotool mousemove --window "$window" 90 432 click 1
    xdotool type --window "$window" --delay 40 zelta
    wait_for_text "$log" "Sample game: typed zelta" $game 30 || fail "input: the typed text did not reach OnGUI"
    # F12: the script's screenshot, which the writer thread saves after the frame that took it.
    xdotool key --window "$window" F12
    wait_for_text "$log" "Sample game: F12 pressed, screenshot shot.png" $game 30 ||
        fail "input: F12 did not reach the script"
    wait_for_screenshot "$screenshot" $game 20
    mv "$screenshot" "$WORK/input-640x480.png" 2>/dev/null
    # A resize of the window: the next screenshot has the new size.
    xdotool windowsize --sync "$window" 800 600
    sleep 1
    xdotool key --window "$window" F12
    wait_for_text "$log" "Sample game: F12 pressed, screenshot shot.png" $game 30 2 ||
        fail "input: F12 after the resize did not reach the script"
    wait_for_screenshot "$screenshot" $game 20
    mv "$screenshot" "$WORK/input-800x600.png" 2>/dev/null
    xdotool key --window "$window" alt+F4
fi
end_wine_game input
clicks=$(grep -cxF "Sample game: Paint clicked" "$WORK/input.log")
[ "$clicks" -eq 1 ] || fail "input: $clicks Paint clicks logged for one click"
size_code='import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size, sep="x")'
for size in 640x480 800x600; do
    shot_size=$("$PYTHON" -c "$size_code" "$WORK/input-$size.png" 2>/dev/null)
    [ "$shot_size" = $size ] || fail "input: F12 wrote no $size screenshot (${shot_size:-none})"
done
for signal in INT:d3d9 TERM:d3d11; do
    start_wine_game "sig${signal%:*}" "${signal#*:}"
    if [ -n "$game" ]; then
        wait_for_text "$log" "Sample game:" $game 180
        # The Direct3D 11 game's F12 screenshot, for its colours.
        if [ "${signal#*:}" = d3d11 ]; then
            rm -f "$screenshot"
            xdotool key --window "$window" F12
            wait_for_text "$log" "Sample game: F12 pressed, screenshot shot.png" $game 30 ||
                fail "d3d11: F12 did not reach the script"
            wait_for_screenshot "$screenshot" $game 20
            mv "$screenshot" "$WORK/input-d3d11.png" 2>/dev/null
        fi
        kill -s "${signal%:*}" $game
    fi
    end_wine_game "sig${signal%:*}"
done
kill $server 2>/dev/null
wait $server 2>/dev/null
# The F12 screenshots' background and lit quad, as each device makes them.
"$PYTHON" "$(dirname "$0")/CheckScreenshotColours.py" d3d9:"$WORK/input-640x480.png" \
    d3d9:"$WORK/input-800x600.png" d3d11:"$WORK/input-d3d11.png" || FAILURES=$((FAILURES + 1))

"$PYTHON" - "$WORK" <<'CHECK' || FAILURES=$((FAILURES + 1))
import sys
from PIL import Image, ImageChops
failed = False
# Each run's frame against the frame it must equal: the threaded and the thread-less client's against the
# device called directly, the refused level 9.3's against level 11.0's.
for run, reference, what in (("d3d9", "d3d9-force-gfx-direct", "the direct device's frame"),
                             ("d3d9-force-gfx-st", "d3d9-force-gfx-direct", "the direct device's frame"),
                             ("d3d11", "d3d11-force-gfx-direct", "the direct device's frame"),
                             ("d3d11-force-gfx-st", "d3d11-force-gfx-direct", "the direct device's frame"),
                             ("d3d11-force-feature-level-9-3", "d3d11", "the level 11.0 frame")):
    paths = [f"{sys.argv[1]}/{name}.png" for name in (reference, run)]
    try:
        expected, other = (Image.open(path).convert("RGB") for path in paths)
    except OSError as error:
        print(f"FAIL: {error}")
        failed = True
        continue
    box = other.size == expected.size and ImageChops.difference(expected, other).getbbox()
    print(f"ok: {paths[1]} equals {what}" if box is None else
          f"FAIL: {paths[1]} differs from {what} (differing box {box})")
    failed = failed or box is not None
sys.exit(1 if failed else 0)
CHECK

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
