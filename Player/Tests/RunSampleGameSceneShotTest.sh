#!/bin/sh
# The sample game's scene shot under Xvfb: with SAMPLE_GAME_SCENE_SHOT=PATH the game writes frame 2 (the
# same moment on every run) to PATH and quits by itself with exit code 0. The same frame through
# the threaded device client (the default), the device called directly (-force-gfx-direct) and the
# thread-less client (-force-gfx-st): how the device is reached must not change a pixel. The OpenGL ES
# 2.0 and 1.1 devices draw OpenGL's frame but for what they draw differently by design, and the figures
# of each comparison are printed (CompareSceneShots.py). None of these devices runs compute kernels: the
# "Compute" quad shows the CPU's 64 doubled values (SampleGameCompute.py), and so it does when the data
# folder is written again with the kernel cut short, play going on. The threaded and the direct runs play
# on to a second shot (SAMPLE_GAME_FIGURE_SHOT), of level 1's Figure idling half a second after it came: the
# threaded client skins it on its worker (SampleGameThreadedSkinningTests.cpp follows its commands), and
# that frame too must equal the direct device's.
#
# usage: RunSampleGameSceneShotTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
# (the sample game's build folder, beside SAMPLE_GAME_FOLDER, holds its kernel and SampleGame.definitions)
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
SAMPLE_BUILD="$SAMPLE/../SampleGame"
HERE=$(dirname "$0")
. "$(dirname "$0")/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_sample_game "$SAMPLE" "$WORK"
start_own_xvfb "$WORK"

# write_data_folder_with_cut_kernel: the copied game's data folder written again by the asset tool from the
# sample's description, its compute kernel cut to its first 100 bytes (of 236).
write_data_folder_with_cut_kernel() {
    head -c 100 "$SAMPLE_BUILD/DoublingKernel.dxbc" > "$WORK/cut-kernel.dxbc"
    set --
    while IFS= read -r definition; do
        case $definition in DOUBLING_KERNEL=*) definition="DOUBLING_KERNEL=$WORK/cut-kernel.dxbc" ;; esac
        set -- "$@" "$definition"
    done < "$SAMPLE_BUILD/SampleGame.definitions"
    "$SAMPLE/assettool" folder "$HERE/../../SampleGame/SampleGame.folder" "$WORK/game/SampleGame_Data" "$@" \
        > "$WORK/assettool.txt" 2>&1 || fail "the data folder with the kernel cut: $(tail -3 "$WORK/assettool.txt")"
}

for mode in threaded -force-gfx-direct -force-gfx-st -force-gles20 -force-gles11 cut-kernel; do
    option=$mode
    [ "$mode" = threaded ] && option=
    if [ "$mode" = cut-kernel ]; then
        option=
        write_data_folder_with_cut_kernel
    fi
    # No preferences left by the run before: the HUD counts the starts, and each picture must show 1.
    rm -rf "$XDG_CONFIG_HOME"
    shot="$WORK/$mode.png"
    log="$WORK/$mode.log"
    # The Figure's runs hold the camera on its first view (the same as frame 2's), where
    # SampleGameFigure.py finds the Figure.
    figure=
    case $mode in threaded | -force-gfx-direct) figure="$WORK/$mode-figure.png" option="$option -hold-camera" ;; esac
    SAMPLE_GAME_SCENE_SHOT="$shot" SAMPLE_GAME_FIGURE_SHOT="$figure" "$WORK/game/SampleGame" -screen-width 640 \
        -screen-height 480 $option -logfile "$log" > "$WORK/$mode.out" 2>&1 &
    pid=$!
    end_within 1800 $pid || fail "$mode: the game did not quit by itself: $(tail -3 "$log")"
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "$mode: exit code $status: $(tail -5 "$WORK/$mode.out")"
    grep -qF "Sample game: scene shot $shot of frame 2" "$log" || fail "$mode: no scene shot line"
    [ -s "$shot" ] || fail "$mode: no scene shot written"
    # Every shader's programs compile on the ES 2.0 device: one that did not would draw the error shader.
    ! grep -qE "GLSL error|GLES20: failed to compile" "$log" || fail "$mode: $(grep -m1 -A3 "GLSL error" "$log")"
    grep -qF "Compute: the device runs no compute kernels; showing the CPU's 64 values" "$log" ||
        fail "$mode: the Compute quad did not say it shows the CPU's values"
    "$PYTHON" "$HERE/SampleGameCompute.py" "$shot" || fail "$mode: the Compute quad"
    if [ -n "$figure" ]; then
        grep -qF "Sample game: Figure shot $figure of frame" "$log" || fail "$mode: no Figure shot line"
        [ -s "$figure" ] || fail "$mode: no Figure shot written"
    fi
done
grep -qF "GfxDevice: creating device client; threaded=1" "$WORK/threaded.log" ||
    fail "threaded: the game did not run behind the threaded client"
kill $server 2>/dev/null
wait $server 2>/dev/null

"$PYTHON" - "$WORK/threaded.png" "$WORK/-force-gfx-direct.png" "$WORK/-force-gfx-st.png" <<'CHECK' || FAILURES=$((FAILURES + 1))
import sys
from PIL import Image, ImageChops
threaded = Image.open(sys.argv[1]).convert("RGB")
failed = False
for other in sys.argv[2:]:
    picture = Image.open(other).convert("RGB")
    box = picture.size == threaded.size and ImageChops.difference(threaded, picture).getbbox()
    if box is None:
        print(f"ok: {other} equals the threaded client's frame")
    else:
        print(f"FAIL: {other} differs from the threaded client's frame ({picture.size}, differing box {box})")
        failed = True
sys.exit(1 if failed else 0)
CHECK

# The Figure's frame: the Figure shows (SampleGameFigure.py's bright pixels), and the threaded client's
# frame equals the direct device's.
"$PYTHON" - "$HERE" "$WORK/threaded-figure.png" "$WORK/-force-gfx-direct-figure.png" <<'CHECK' || FAILURES=$((FAILURES + 1))
import sys
from PIL import Image, ImageChops
sys.path.insert(0, sys.argv[1])
from SampleGameFigure import bright_pixels, region_pixels
threaded, direct = sys.argv[2], sys.argv[3]
shown = len(bright_pixels(region_pixels(threaded)))
box = ImageChops.difference(Image.open(threaded).convert("RGB"), Image.open(direct).convert("RGB")).getbbox()
if shown < 500:
    print(f"FAIL: the Figure's frame shows {shown} bright pixels where it stands, expected at least 500")
if box is not None:
    print(f"FAIL: the direct device's Figure frame differs from the threaded client's (differing box {box})")
sys.exit(1 if shown < 500 or box is not None else 0)
CHECK

for device in gles20 gles11; do
    "$PYTHON" "$(dirname "$0")/CompareSceneShots.py" "$WORK/threaded.png" "$WORK/-force-$device.png" $device ||
        FAILURES=$((FAILURES + 1))
done

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
