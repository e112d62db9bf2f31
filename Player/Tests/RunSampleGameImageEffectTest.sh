#!/bin/sh
# End to end: the sample game's image effects in the real window under Xvfb, driven by xdotool, with the
# camera held on its first view. F12 screenshots: the scene plain, with T's tint, plain after T took it
# off, with B's blur, and plain after B took it off; SampleGameImageEffects.py checks the tint and the
# blur by their formulas on the pixels that stood still through the three plain shots.
#
# usage: RunSampleGameImageEffectTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# press KEY TEXT: the key in the game's window, then the director's line saying what it did.
press() {
    before=$(grep -cF "$2" "$log")
    xdotool key --window "$window" "$1"
    wait_for_text "$log" "$2" $game 20 $((before + 1)) || fail "no \"$2\" after $1"
}

start_sample_game_on_xvfb "$SAMPLE" "$WORK"
if [ -z "$window" ]; then
    failures=1
else
    wait_for_text "$log" "Sample game: level 1 added" $game 60
    take_shot plain.png
    press t "Sample game: T pressed, tint on"
    take_shot tinted.png
    press t "Sample game: T pressed, tint off"
    take_shot plain-again.png
    press b "Sample game: B pressed, blur on"
    take_shot blurred.png
    press b "Sample game: B pressed, blur off"
    take_shot plain-last.png
fi
stop_sample_game_and_xvfb

[ $failures -eq 0 ] && { "$PYTHON" "$HERE/SampleGameImageEffects.py" "$WORK/plain.png" "$WORK/tinted.png" \
    "$WORK/plain-again.png" "$WORK/blurred.png" "$WORK/plain-last.png" ||
    fail "the effects do not change the frame as their formulas say"; }
grep -qF "Exception" "$log" && grep -F "Exception" "$log" | grep -vqF "stumbled on purpose" &&
    fail "the log holds an unexpected exception"
if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
