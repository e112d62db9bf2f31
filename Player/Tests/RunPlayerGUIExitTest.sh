#!/bin/sh
# End to end: a C# game on Xvfb whose OnGUI draws a window in a skin it makes with
# ScriptableObject.CreateInstance<GUISkin>() (the game lists no script for the engine's own class), and
# leaves through GUIUtility.ExitGUI on the first mouse press
# (xdotool clicks its button). That leaves nothing in the log but the game's own line, and the next
# click on the button counts. A third press, where OnGUI throws an error of its own, logs that error
# once, and the click after it counts again.
# Then keys as characters, pressed by xdotool: a, Return, Tab, Backspace and Escape bring the input string
# 97, 13 and 8 (Tab and Escape are no characters there), and that Tab focuses the first of two text
# fields; Tab and Shift+Tab then cycle the focus through both fields and a text area, forwards and
# backwards, wrapping; in the text area "ab", Return, "cd" and Backspace leave "ab\nc".
#
# usage: RunPlayerGUIExitTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/GUIExitGame/GUIExitGame.folder"
log="$WORK/game/Game_Data/output_log.txt"
start_own_xvfb "$WORK"
"$WORK/game/Game" -screen-width 640 -screen-height 480 > "$WORK/out.txt" 2>&1 &
game=$!
failed=0
# click_and_wait TEXT: a click on the button (at (100, 100, 200, 80) of the window), then TEXT in the log.
click_and_wait() {
    xdotool mousemove --window "$window" 200 140 click 1
    wait_for_text "$log" "$1" $game 30 || { echo "FAIL: no \"$1\" after a click: $(tail -20 "$log")"; failed=1; }
}
# press_and_wait TEXT KEY...: the keys one after another to the focused window, then one more line
# with TEXT in the log than before them.
press_and_wait() {
    [ $failed -eq 0 ] || return 1 # after a step that failed, the next ones would only wait
    text=$1
    shift
    seen=$(grep -cF -- "$text" "$log")
    xdotool key --delay 80 "$@"
    wait_for_text "$log" "$text" $game 30 $((seen + 1)) ||
        { echo "FAIL: no \"$text\" after $*: $(grep "GUIKeys:" "$log" | tail -8)"; failed=1; }
}
window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
if [ -z "$window" ]; then
    echo "FAIL: no game window: $(cat "$WORK/out.txt")"
    failed=1
elif ! wait_for_text "$log" "GUIExit: ready" $game 60; then
    echo "FAIL: the game never started: $(cat "$log")"
    failed=1
else
    # A skin made by ScriptableObject.CreateInstance<GUISkin>(), though the game lists no script for it.
    wait_for_text "$log" "GUIExit: window 7 in the made skin True window" $game 30 ||
        { echo "FAIL: no window in the made skin: $(grep -F "GUISkin" "$log"; grep -F "GUIExit: window" "$log")"; failed=1; }
    click_and_wait "GUIExit: leaving OnGUI"
    click_and_wait "GUIExit: button clicked after press 2"
    click_and_wait "GUIExit: OnGUI gave up"
    click_and_wait "GUIExit: button clicked after press 4"
    xdotool windowfocus --sync "$window"
    press_and_wait "GUIKeys: typed [97 13 8]" a Return Tab BackSpace Escape
    [ $failed -eq 0 ] && ! wait_for_text "$log" "GUIKeys: focus [first]" $game 30 &&
        { echo "FAIL: Tab focused no field: $(grep "GUIKeys:" "$log")"; failed=1; }
    press_and_wait "GUIKeys: focus [second]" Tab
    press_and_wait "GUIKeys: focus [area]" Tab
    press_and_wait "GUIKeys: focus [first]" Tab
    press_and_wait "GUIKeys: focus [area]" shift+Tab
    press_and_wait "GUIKeys: focus [second]" shift+Tab
    press_and_wait "GUIKeys: focus [area]" Tab
    press_and_wait "GUIKeys: area [ab\\nc]" a b Return c d BackSpace
fi
kill -INT $game 2>/dev/null
end_within $QUIT_TENTHS $game
kill $server 2>/dev/null
[ $failed -eq 0 ] || exit 1

if grep -q "ExitGUIException" "$log"; then
    echo "FAIL: leaving through ExitGUI was reported: $(grep -A3 ExitGUIException "$log")"
    exit 1
fi
reports=$(grep -c "InvalidOperationException: GUIExit: OnGUI gave up" "$log")
if [ "$reports" -ne 1 ]; then
    echo "FAIL: the script's own error was logged $reports times, not once"
    exit 1
fi
clicks=$(grep -c "GUIExit: button clicked" "$log")
if [ "$clicks" -ne 2 ]; then
    echo "FAIL: $clicks clicks reached the button, not the 2 after the presses OnGUI left: $(grep "GUIExit:" "$log")"
    exit 1
fi
# Each key step in its order and nothing in between: the focus went nowhere else, the area held nothing
# else on the way.
focus=$(grep -o "GUIKeys: focus \[.*\]" "$log" | sed 's/GUIKeys: focus //' | tr '\n' ' ')
if [ "$focus" != "[first] [second] [area] [first] [area] [second] [area] " ]; then
    echo "FAIL: the focus went $focus"
    exit 1
fi
areas=$(grep -o "GUIKeys: area \[.*\]" "$log" | sed 's/GUIKeys: area //' | tr '\n' ' ')
if [ "$areas" != '[a] [ab] [ab\n] [ab\nc] [ab\ncd] [ab\nc] ' ]; then
    echo "FAIL: the text area went $areas"
    exit 1
fi
echo "player GUI exit and keys: all checks passed"
