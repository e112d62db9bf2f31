#!/bin/sh
# End to end: GUI.DrawTexture's scale modes, given aspect, blending and clipping, checked by pixels. A C#
# game windowed under Xvfb draws its cases from OnGUI and takes one screenshot; DrawTextureGame.py finds
# every case's colours at their rectangles.
#
# usage: RunPlayerDrawTextureTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER [PYTHON]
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
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/DrawTextureGame/DrawTextureGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
log="$data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"

start_own_xvfb "$WORK"
failures=0
"$WORK/game/Game" > "$WORK/out.txt" 2>&1 &
pid=$!
# No wait for its window: the game takes its shot in its first frames and quits, often before a search
# for the window would see it; the screenshot shows what the window drew.
end_within 1200 $pid || { echo "FAIL: the game did not quit by itself: $(tail -3 "$log")"; failures=1; }
wait $pid
if grep -qF "DrawTextureCases: shot" "$log" && [ -f "$data/drawtexture.png" ]; then
    "$PYTHON" "$HERE/DrawTextureGame/DrawTextureGame.py" "$data/drawtexture.png" || failures=1
else
    echo "FAIL: no screenshot: $(tail -3 "$log")"
    failures=1
fi
kill $server 2>/dev/null
wait $server 2>/dev/null
[ $failures -eq 0 ] || exit 1
echo "player draw texture: all checks passed"
