#!/bin/sh
# End to end: the sample game's movie quad on a machine without a sound device (OpenAL Soft finds no
# backend, so the game runs silent), drawn by the OpenGL device under Xvfb. The movie's sound plays on
# the silent output, whose clock runs in real time: two F12 screenshots asked for a second apart show
# two different pictures of the movie. A machine busy with other work draws a few frames a second and
# may land the second shot a whole loop (1.5 s) after the first: the second shot is then asked for again,
# a second later each time, up to five times.
#
# usage: RunSampleGameMovieTest.sh SAMPLE_GAME_FOLDER WORKDIR [PYTHON]
set -u
SAMPLE=$1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }

export ALSOFT_DRIVERS=no-such-backend
start_sample_game_on_xvfb "$SAMPLE" "$WORK"
failures=0
if [ -z "$window" ]; then
    failures=1
else
    wait_for_text "$log" "Movie: playing" $game 60
    # The movie's first turn comes while level 0 loads its last parts: the shots wait for the next one.
    sleep 2
    asked=$(date +%s%N)
    take_shot first.png
    for attempt in 1 2 3 4 5; do
        while [ $(($(date +%s%N) - asked)) -lt 1000000000 ]; do sleep 0.02; done
        asked=$(date +%s%N)
        take_shot second.png
        "$PYTHON" "$HERE/SampleGameMovie.py" "$WORK/first.png" "$WORK/second.png" > "$WORK/movie-check.txt" &&
            break
    done
    if ! grep -q . "$WORK/movie-check.txt" || grep -q "FAIL" "$WORK/movie-check.txt"; then
        cat "$WORK/movie-check.txt"
        failures=1
    fi
fi
stop_sample_game_and_xvfb
grep -qF "No sound device: running silent." "$WORK/out.txt" "$log" ||
    { echo "FAIL: the game found a sound device"; failures=1; }

if [ $failures -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed"
exit 1
