#!/bin/sh
# End to end: split screens with shadows on every device. The viewport game (ViewportGame/) draws a
# shadowed scene through a camera into every quarter and half of a render texture and of the screen,
# forward and deferred, and logs for each whether the part is the whole picture scaled into it: in the
# Linux player under Xvfb on OpenGL and OpenGL ES 2.0, and, given the Winelib player, under Wine on
# Direct3D 9 and Direct3D 11.
#
# usage: RunPlayerViewportTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER
#                                 [WINELIB_PLAYER RUN_UNDER_WINE WINE64 WINESERVER XVFB PREFIX]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
shift 5
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ViewportGame/ViewportGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
export XDG_CONFIG_HOME="$WORK/config"

# check_run NAME STATUS DEVICE_LINE: the run's exit code, the line naming its device, and its cases.
check_run() {
    log="$WORK/$1.log"
    [ "$2" -eq 0 ] || fail "$1: exit code $2: $(tail -5 "$WORK/$1.out")"
    grep -qxF "$3" "$log" || fail "$1: no \"$3\" in the log"
    grep -qxF "Viewport: done, 0 mismatches" "$log" ||
        fail "$1: $(grep -F "MISMATCH" "$log" | head -8) $(grep -F "Viewport: done" "$log" || tail -3 "$log")"
}

run_on_devices "$WORK" check_run "opengl - OpenGL:
gles20 -force-gles20 Creating OpenGLES2.0 graphics device" "$@"

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
