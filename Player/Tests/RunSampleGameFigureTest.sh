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
# A loaded machine (a sanitizer build on two busy cores) can take a minute to bring level 1 and seconds for
# a frame: each step waits for the game's own line, and the time-outs only end a game that hung. A step
# whose line never came fails here, naming it, rather than letting later shots be taken of the wrong scene.
# expect_text TEXT SECONDS [COUNT]
expect_text() {
    wait_for_text "$log" "$1" $game "$2" "${3:-1}" && return 0
    echo "FAIL: the game did not log \"$1\" (${3:-1} times) within $2 s: $(grep -aF "$1" "$log" | tail -1)"
    return 1
}
# shot NAME: take_shot, failing when the game wrote none.
shot() {
    take_shot "$1" && return 0
    echo "FAIL: no screenshot $1"
    return 1
}
figure_and_occlusion() {
    # Level 1 brings the Figure; its radio reports when it starts.
    expect_text "Radio:" 180 || return 1
    shot idle-first.png || return 1
    # Shots follow until one shows the arms moved (at most 20): how much game time passes between two
    # shots depends on the machine's load, and two shots a swing apart can catch the arms at one angle.
    shots=0
    while [ $shots -lt 20 ] && kill -0 $game 2>/dev/null; do
        shot idle-second.png || return 1
        "$PYTHON" "$HERE/SampleGameFigure.py" --swayed "$WORK/idle-first.png" "$WORK/idle-second.png" && break
        shots=$((shots + 1))
    done
    xdotool keydown --window "$window" w
    expect_text "Figure: walking" 60 || return 1
    # It reports where it is each second of game time it walks: the third report is two seconds (2.4 m) on,
    # however slowly the frames come.
    expect_text "Figure: at" 60 3 || return 1
    shot walking.png || return 1
    xdotool keyup --window "$window" w
    xdotool key --window "$window" o
    expect_text "Occlusion: O pressed" 60 || return 1
    shot door-closed.png || return 1
    expect_text "Occlusion: the door opened" 60 || return 1
    expect_text "Occlusion: the cube became visible" 60 || return 1
    shot door-open.png
}
if [ -z "$window" ]; then
    failures=1
else
    figure_and_occlusion || failures=1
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
