#!/bin/sh
# End to end: the sample game's HUD in the real window under Xvfb, driven by xdotool. A click on the
# C# button "Paint" reaches OnGUI once and repaints the HUD's box; the HUD's label shows the frame count
# in rich-text yellow; "zelta" typed into the text field reaches it character by character; the
# camera's GUI layer draws the caption and the badge, and a click on the badge reaches its script's
# OnMouseDown (the clicks the HUD used do not). All this while the camera sways: two F12 screenshots,
# before and after, both taken mid-sway with the camera turned on between them (as its F12 lines tell), are
# checked by SampleGameHUD.py, which finds every control at its rectangle. The level-of-detail group that
# moves away shows level 0, then level 1, then neither. A second start, with the same preferences and its
# camera held on its first view, counts itself: "Start 2" where the first showed "Start 1"; its
# screenshot, once level 1 came, shows the lens flare where that view puts it.
#
# usage: RunSampleGameHUDTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
lay_out_sample_game "$SAMPLE" "$WORK"
shot="$WORK/game/SampleGame_Data/shot.png"
rm -f "$shot"

start_own_xvfb "$WORK"

log="$WORK/game.log"
# take_screenshot NAME: F12 in the game's window, then the file its script asks for, copied to NAME.
take_screenshot() {
    before=$(grep -cF "screenshot shot.png" "$log")
    rm -f "$shot"
    xdotool key --window "$window" F12
    wait_for_text "$log" "screenshot shot.png" $game 20 $((before + 1))
    # The file is written after the frame that took it.
    wait_for_screenshot "$shot" $game 20
    cp "$shot" "$WORK/$1" 2>/dev/null
}

"$WORK/game/SampleGame" -screen-width 640 -screen-height 480 -logfile "$log" > "$WORK/out.txt" 2>&1 &
game=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
failures=0
if [ -z "$window" ]; then
    echo "FAIL: no game window: $(cat "$WORK/out.txt")"
    failures=1
else
    wait_for_text "$log" "Sample game:" $game 30
    # The camera starts its sway a second in, from rest: a second more and it is well under way.
    wait_for_text "$log" "Camera: swaying" $game 60
    sleep 1
    take_screenshot before.png
    # The button lies at (20, 380, 140, 30) of the window, the text field at (20, 420, 140, 24).
    xdotool mousemove --window "$window" 90 395 click 1
    wait_for_text "$log" "Sample game: Paint clicked" $game 30
    xdotool mousemove --window "$window" 90 432 click 1
    xdotool windowfocus --sync "$window"
    xdotool type --delay 40 zelta
    wait_for_text "$log" "Sample game: typed zelta" $game 30
    # The badge (a GUITexture 48 pixels wide centred at (576, 72)) hears a click. The GUI's last repaint
    # found the mouse over the text field, which keeps a click there from the scene; the mouse leaves
    # the field and clicks the badge in one command, before any repaint sees it over the badge.
    xdotool mousemove --window "$window" 576 72 click 1
    wait_for_text "$log" "Sample game: badge OnMouseDown" $game 30
    take_screenshot after.png
    wait_for_text "$log" "LOD: none visible" $game 30
fi
kill -INT $game 2>/dev/null
end_within $QUIT_TENTHS $game
wait $game

# The second start: its count read back from the preferences the first one stored.
first_log="$WORK/first.log"
cp "$log" "$first_log"
if [ $failures -eq 0 ]; then
    "$WORK/game/SampleGame" -screen-width 640 -screen-height 480 -hold-camera -logfile "$log" > "$WORK/out2.txt" 2>&1 &
    game=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
    wait_for_text "$log" "Sample game: level 1 added" $game 60
    [ -n "$window" ] && take_screenshot second.png
    kill -INT $game 2>/dev/null
    end_within $QUIT_TENTHS $game
    wait $game
    grep -qxF "Sample game: start 1" "$first_log" || { echo "FAIL: the first run did not log start 1"; failures=1; }
    grep -qxF "Sample game: start 2" "$log" ||
        { echo "FAIL: the second run logged $(grep -F "Sample game: start" "$log")"; failures=1; }
    grep -qxF "Camera: at yaw 0.00, turned 0.00 degrees in all" "$log" ||
        { echo "FAIL: the held camera: $(grep "^Camera: " "$log" | tr '\n' '/')"; failures=1; }
fi
kill $server 2>/dev/null
wait $server 2>/dev/null

if [ $failures -eq 0 ]; then
    log=$first_log
    clicks=$(grep -cF "Sample game: Paint clicked" "$log")
    [ "$clicks" -eq 1 ] || { echo "FAIL: $clicks Paint clicks logged for one click"; failures=1; }
    grep -qxF "Sample game: typed zelta" "$log" || { echo "FAIL: the typed text did not reach OnGUI"; failures=1; }
    badge=$(grep -cF "Sample game: badge OnMouseDown" "$log")
    [ "$badge" -eq 1 ] || { echo "FAIL: $badge OnMouseDown messages for one click on the badge"; failures=1; }
    # Each shot's line: "Camera: at yaw Y, turned T degrees in all".
    awk '/^Camera: at yaw / { shots++; turned[shots] = $6 }
         END { exit !(shots == 2 && turned[1] > 0 && turned[2] > turned[1]) }' "$log" ||
        { echo "FAIL: the camera did not turn through the shots: $(grep "^Camera: " "$log" | tr '\n' '/')"; failures=1; }
    lods=$(grep "^LOD: " "$log" | tr '\n' '/')
    [ "$lods" = "LOD: level 0 visible/LOD: level 1 visible/LOD: none visible/" ] ||
        { echo "FAIL: the level-of-detail group logged \"$lods\""; failures=1; }
    "$PYTHON" "$HERE/SampleGameHUD.py" "$WORK/before.png" "$WORK/after.png" "$WORK/second.png" || failures=1
fi
grep -qF "Exception" "$log" && grep -F "Exception" "$log" | grep -vqF "stumbled on purpose" &&
    { echo "FAIL: the log holds an unexpected exception"; failures=1; }
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
