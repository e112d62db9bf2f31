#!/bin/sh
# End to end: the sample game's Figure drawn by the real OpenGL device under Xvfb. F12 screenshots while
# it idles until its arms have swayed from the first one, then W held: the log says it walks, and a third
# screenshot, two seconds of its walk later, finds it gone up its path (SampleGameFigure.py). Then O turns
# on level 0's occlusion rooms' camera: the cube behind their closed door is not seen until the door opens
# two seconds later, and then shows red through the doorway (SampleGameOcclusion.py).
#
# usage: RunSampleGameFigureTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
start_sample_game_on_xvfb "$SAMPLE" "$WORK"
failures=0
if [ -z "$window" ]; then
    failures=1
else
    # Level 1 brings the Figure; its radio reports when it starts.
    wait_for_text "$log" "Radio:" $game 30
    take_shot idle-first.png
    # Shots follow until one shows the arms moved (at most 20): how much game time passes between two
    # shots depends on the machine's load, and two shots a swing apart can catch the arms at one angle.
    shots=0
    while [ $shots -lt 20 ] && kill -0 $game 2>/dev/null; do
        take_shot idle-second.png
        "$PYTHON" "$HERE/SampleGameFigure.py" --swayed "$WORK/idle-first.png" "$WORK/idle-second.png" && break
        shots=$((shots + 1))
    done
    xdotool keydown --window "$window" w
    wait_for_text "$log" "Figure: walking" $game 30
    grep -qF "Figure: walking" "$log" || { echo "FAIL: the Figure did not start walking"; failures=1; }
    # It reports where it is each second of game time it walks: the third report is two seconds (2.4 m) on,
    # however slowly the frames come.
    wait_for_text "$log" "Figure: at" $game 30 3
    take_shot walking.png
    xdotool keyup --window "$window" w
    xdotool key --window "$window" o
    wait_for_text "$log" "Occlusion: O pressed" $game 30
    take_shot door-closed.png
    wait_for_text "$log" "Occlusion: the door opened" $game 30
    wait_for_text "$log" "Occlusion: the cube became visible" $game 30
    take_shot door-open.png
fi
stop_sample_game_and_xvfb

if [ $failures -eq 0 ]; then
    grep -q "Figure: at" "$log" || { echo "FAIL: the Figure's OnAnimatorMove logged no position"; failures=1; }
    "$PYTHON" "$HERE/SampleGameFigure.py" "$WORK/idle-first.png" "$WORK/idle-second.png" "$WORK/walking.png" || failures=1
    "$PYTHON" "$HERE/SampleGameOcclusion.py" "$log" "$WORK/door-closed.png" "$WORK/door-open.png" || failures=1
fi
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
