#!/bin/sh
# End to end: every texture format the asset tool writes, and a non-readable mesh of vertex colours whose
# shader binds texture coordinates it lacks, drawn alike by all five devices. The texture formats game
# (TextureFormatsGame/) shows each format's colours and alphas and the mesh, takes one screenshot and
# quits: in the Linux player under Xvfb on OpenGL, OpenGL ES 2.0 and OpenGL ES 1.1, and, given the Winelib
# player, under Wine on Direct3D 9 and Direct3D 11. Each screenshot's cells are checked against the
# picture's colours (TextureFormatsGame.py); no run may log that a texture could not be uploaded.
#
# usage: RunPlayerTextureFormatsTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER PICTURE
#                                       PYTHON [WINELIB_PLAYER RUN_UNDER_WINE WINE64 WINESERVER XVFB PREFIX]
# (PICTURE: the PNG Quadrants.py draws)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
PICTURE=$6
PYTHON=$7
shift 7
HERE=$(dirname "$0")
GAME="$HERE/TextureFormatsGame"
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$GAME/TextureFormatsGame.folder" QUADRANTS="$PICTURE"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
export XDG_CONFIG_HOME="$WORK/config"

# The devices' lines for a texture they do not upload, a fallen-back device and a sanitizer's report.
REFUSED="cannot be uploaded\|no decoder for texture format\|Format not supported\|trying OpenGL"
REFUSED="$REFUSED\|Sanitizer\|runtime error:"

# check_run NAME STATUS DEVICE_LINE: the run's exit code, the line naming its device, and its screenshot.
check_run() {
    log="$WORK/$1.log"
    [ "$2" -eq 0 ] || fail "$1: exit code $2: $(tail -5 "$WORK/$1.out")"
    grep -qxF "$3" "$log" || fail "$1: no \"$3\" in the log"
    ! grep -q "$REFUSED" "$log" "$WORK/$1.out" || fail "$1: $(grep -h "$REFUSED" "$log" "$WORK/$1.out" | head -3)"
    if grep -qF "TextureFormats: shot" "$log" && [ -f "$data/formats.png" ]; then
        mv "$data/formats.png" "$WORK/$1.png"
        "$PYTHON" "$GAME/TextureFormatsGame.py" "$WORK/$1.png" "$log" "$1" || FAILURES=$((FAILURES + 1))
    else
        fail "$1: no screenshot: $(tail -3 "$log")"
    fi
}

run_on_devices "$WORK" check_run "opengl - OpenGL:
gles20 -force-gles20 Creating OpenGLES2.0 graphics device
gles11 -force-gles11 Creating OpenGLES1.x graphics device" "$@"

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
