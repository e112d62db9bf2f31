#!/bin/sh
# End to end: the built-in shaders a game draws with, each found by name (Shader.Find) and by a stored
# reference into the built-in resources file, drawn as their names say. The built-in shaders game
# (BuiltinShadersGame/) draws one cube per shader over the skyboxes and takes a screenshot on the
# forward, the deferred and the vertex-lit rendering paths, one of the specular highlight, one of the
# parallax offset, and three of cut-out squares' shadows (the sun's, a spot light's, a point light's), then
# quits: in the Linux player under Xvfb on OpenGL and OpenGL ES 2.0 (which draws deferred cameras
# forward), and, given the Winelib player, under Wine on Direct3D 9 and Direct3D 11.
# BuiltinShadersGame.py checks each screenshot's colours.
#
# usage: RunPlayerBuiltinShadersTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER PYTHON
#                                       [WINELIB_PLAYER RUN_UNDER_WINE WINE64 WINESERVER XVFB PREFIX]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
PYTHON=$6
shift 6
HERE=$(dirname "$0")
GAME="$HERE/BuiltinShadersGame"
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$GAME/BuiltinShadersGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
export XDG_CONFIG_HOME="$WORK/config"

# A fallen-back device, a shader that cannot run, a resource that cannot be loaded, a sanitizer's report.
REFUSED="trying OpenGL\|Unsupported:\|could not be loaded\|not found\|Sanitizer\|runtime error:"

# check_run NAME STATUS DEVICE_LINE: the run's exit code, the line naming its device, and its screenshots.
check_run() {
    log="$WORK/$1.log"
    [ "$2" -eq 0 ] || fail "$1: exit code $2: $(tail -5 "$WORK/$1.out")"
    grep -qxF "$3" "$log" || fail "$1: no \"$3\" in the log"
    ! grep -q "$REFUSED" "$log" "$WORK/$1.out" || fail "$1: $(grep -h "$REFUSED" "$log" "$WORK/$1.out" | head -3)"
    for path in forward deferred vertexlit specular parallax cutoutshadow cutoutspotshadow cutoutpointshadow; do
        if grep -qxF "BuiltinShaders: shot $path" "$log" && [ -f "$data/$path.png" ]; then
            mv "$data/$path.png" "$WORK/$1-$path.png"
            "$PYTHON" "$GAME/BuiltinShadersGame.py" "$WORK/$1-$path.png" "$log" "$1 $path" || FAILURES=$((FAILURES + 1))
        else
            fail "$1: no $path screenshot: $(tail -3 "$log")"
        fi
    done
}

# The game's own window size.
DEVICE_RUN_OPTIONS=""
# Each run: its name, its option ("-" for none) and the line its device logs.
run_on_devices "$WORK" check_run "opengl - OpenGL:
gles20 -force-gles20 Creating OpenGLES2.0 graphics device" "$@"

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
