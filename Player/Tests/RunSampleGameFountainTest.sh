#!/bin/sh
# End to end: the sample game's fountain, line and trail drawn by the real OpenGL device under Xvfb.
# Two F12 screenshots half a second apart must differ inside the fountain's projected box (its particles
# move), and with a third half a second later they must show the fountain's two colours there; the first
# must show the line's colours along its projected path, and the first two the windmill's trail, moved
# between them.
#
# usage: RunSampleGameFountainTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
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
    # The fountain's script logs its particles once a second: by then it is spraying.
    wait_for_text "$log" "Fountain:" $game 30
    take_shot first.png
    sleep 0.5
    take_shot second.png
    sleep 0.5
    take_shot third.png
fi
stop_sample_game_and_xvfb

if [ $failures -eq 0 ]; then
    "$PYTHON" "$HERE/SampleGameFountain.py" "$WORK/first.png" "$WORK/second.png" "$WORK/third.png" || failures=1
    "$PYTHON" "$HERE/SampleGameLineTrail.py" "$WORK/first.png" "$WORK/second.png" || failures=1
fi
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
