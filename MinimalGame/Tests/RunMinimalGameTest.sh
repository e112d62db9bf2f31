#!/bin/sh
# End to end: the "Making a game" guide's own steps make its minimal game, which then plays under Xvfb.
# The shell blocks under "Build it" run as they are written, in a scratch folder holding the game's two
# files, with ZELTA naming the build folder and GAME the game's folder; the guide's copies of the two
# files must match them, and its tables of class IDs, built-in resources and input axes must match what
# the tool and the built game hold. The block under "Play it" then starts the game in its window: the
# label, the button and the orange cube show; the right arrow held turns the cube (its log line, and a
# different picture); a click on the button scores a point; the game quits on SIGINT with exit code 0,
# its score stored where the guide says; a second start shows the stored score; a third, without the
# built-in resources file, keeps its log short.
#
# usage: RunMinimalGameTest.sh BUILD_FOLDER WORKDIR [PYTHON]
set -u
BUILD=$(cd "$1" && pwd) || exit 1
WORK=$2
PYTHON=${3:-python3}
HERE=$(dirname "$0")
GUIDE="$HERE/../README.md"
. "$HERE/../../Player/Tests/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
rm -rf "$WORK"
mkdir -p "$WORK/source" || exit 1
# The steps run in the source folder: every path they are given is absolute.
WORK=$(cd "$WORK" && pwd)
unset ZELTA_LOG_FILE DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
export ZELTA="$BUILD" GAME="$WORK/CubeGame"

"$PYTHON" "$HERE/GuideBlocks.py" files "$GUIDE" "$HERE/.." || exit 1
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Build it" > "$WORK/build.sh" || exit 1
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Play it" > "$WORK/play.sh" || exit 1
[ "$(wc -l < "$WORK/play.sh")" -eq 1 ] || { echo "FAIL: the guide's game is not started by one command"; exit 1; }
cp "$HERE/../CubeGame.cs" "$HERE/../CubeGame.folder" "$WORK/source/"
(cd "$WORK/source" && sh -eu "$WORK/build.sh") > "$WORK/build.txt" 2>&1 ||
    { echo "FAIL: the guide's steps failed: $(tail -5 "$WORK/build.txt")"; exit 1; }
"$PYTHON" "$HERE/GuideTables.py" "$GUIDE" "$ZELTA/bin/assettool" "$GAME/CubeGame_Data" "$WORK" ||
    fail "the guide's tables do not match the tools"

log="$GAME/CubeGame_Data/output_log.txt"
# play NAME: the guide's command to start the game, in the background; sets $game, $window and
# $geometry (the window's X Y WIDTH HEIGHT on the screen). The shell execs the command, so $game is
# the game's own process.
play() {
    sh -c "exec $(cat "$WORK/play.sh")" > "$WORK/$1.txt" 2>&1 &
    game=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
    [ -n "$window" ] || { fail "no game window: $(cat "$WORK/$1.txt")"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    geometry="$X $Y $WIDTH $HEIGHT"
}

# quit: SIGINT, as closing the window; the game must end by itself with exit code 0.
quit() {
    kill -INT $game 2>/dev/null
    end_within $QUIT_TENTHS $game || fail "the game did not quit on SIGINT"
    wait $game
    status=$?
    [ $status -eq 0 ] || fail "the game ended with exit code $status"
}

start_own_xvfb "$WORK"
if play first; then
    wait_for_text "$log" "Cube game: score" $game 60 || fail "the script did not start: $(tail -5 "$log")"
    "$PYTHON" "$HERE/CubeGameScreen.py" shown "$DISPLAY" $geometry "$WORK/first.png" || fail "the game does not show"
    xdotool keydown --window "$window" Right
    sleep 0.75
    xdotool keyup --window "$window" Right
    if wait_for_text "$log" "Cube game: turned to" $game 30; then
        angle=$(sed -n 's/^Cube game: turned to \(-*[0-9]*\) degrees$/\1/p' "$log" | tail -1)
        # A quarter turn would look as it started.
        case $((${angle:-0} % 90)) in
        0 | 1 | 2 | 3 | 87 | 88 | 89 | -*) fail "the cube turned to ${angle:-?} degrees, not a part of a quarter turn" ;;
        *) "$PYTHON" "$HERE/CubeGameScreen.py" turned "$DISPLAY" $geometry "$WORK/first.png" "$WORK/turned.png" ||
               fail "the cube did not turn on screen" ;;
        esac
    else
        fail "the right arrow did not turn the cube"
    fi
    xdotool mousemove --window "$window" 80 55 click 1
    wait_for_text "$log" "Cube game: score 1" $game 30 || fail "the button did not score: $(grep "Cube game" "$log")"
    quit
    grep -qxF "Cube game: score 0" "$log" || fail "the first start did not begin at score 0"
fi
[ -s "$XDG_CONFIG_HOME/Zelta Guide/Cube Game/registry.dat" ] || fail "no preferences where the guide says"

cp "$log" "$WORK/first.log"
if play second; then
    wait_for_text "$log" "Cube game: score" $game 60
    "$PYTHON" "$HERE/CubeGameScreen.py" shown "$DISPLAY" $geometry "$WORK/second.png" || fail "the second start does not show"
    quit
    [ "$(grep -m1 "^Cube game: score" "$log")" = "Cube game: score 1" ] ||
        fail "the second start did not read the stored score: $(grep "Cube game" "$log")"
fi

# Without the built-in resources file the game still plays: the file is named once at start, each failed
# look-up of a built-in resource is said once rather than each frame, and nothing the engine makes for
# itself is blamed on the game's script.
resources="$GAME/CubeGame_Data/Resources/zelta default resources"
mv "$resources" "$WORK/resources.kept"
if play bare; then
    wait_for_text "$log" "Cube game: score" $game 60 || fail "the game without built-in resources did not start"
    sleep 4
    quit
    lines=$(wc -l < "$log")
    [ "$lines" -lt 50 ] ||
        fail "without the built-in resources the game wrote $lines lines: $(sort "$log" | uniq -c | sort -rn | head -3)"
    grep -F "must be instantiated using the ScriptableObject.CreateInstance" "$log" &&
        fail "the engine's own skin was blamed on the game's script"
fi
mv "$WORK/resources.kept" "$resources"

kill $server 2>/dev/null
wait $server 2>/dev/null
if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES minimal game check(s) failed"
    exit 1
fi
echo "minimal game: the guide's steps build a game that plays"
