#!/bin/sh
# End to end: the "Making a game" guide's own steps make its game, which then plays under Xvfb. The
# shell blocks under "Build it" run as they are written, in a scratch folder holding the game's two files,
# with ZELTA naming the build folder, ZELTA_SOURCE the source folder and GAME the game's folder; the
# guide's copies of the two files must match them, and its tables of class IDs, built-in resources and
# input axes must match what the tool and the built game hold. The block under "Play it" then starts the
# game in its window: the label, the button and the orange cube show; the right arrow held turns the
# cube (its log line, and a different picture); a click on the button scores a point; the game quits on
# SIGINT with exit code 0, its score stored where the guide says; a second start shows the stored score;
# a third, without the built-in resources file, keeps its log short.
# The blocks under "Build the two-level game" then make the guide's second game, in LEVELS, and the one
# under "Run the two-level game" runs it in batch mode: its log says that level 0's walker walked on the
# ground, its sparks flew, its clip loaded and its screen is 320 x 240, that level 1's agent found its
# path and walked round the block to its target, and the game quit by itself with exit code 0; its
# screenshot is a 320 x 240 PNG file in the data folder.
# With WINE64 and PREFIX, the blocks under "Play it on Direct3D 9 and 11" copy the Winelib player beside
# the game and start it, on Direct3D 11, in the Wine prefix PREFIX (made when missing): its log names
# Direct3D 11 and the game shows, then quits on SIGINT with exit code 0. No start's log holds a message
# of the engine's log channel (a warning, an error, a shader it lacks) besides the script's own lines.
#
# usage: RunMinimalGameTest.sh BUILD_FOLDER WORKDIR [PYTHON [WINE64 PREFIX]]
set -u
BUILD=$(cd "$1" && pwd) || exit 1
WORK=$2
PYTHON=${3:-python3}
WINE64=${4:-}
PREFIX=${5:-}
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
export ZELTA="$BUILD" GAME="$WORK/CubeGame" LEVELS="$WORK/TwoLevels" ZELTA_SOURCE="$(cd "$HERE/../.." && pwd)"

"$PYTHON" "$HERE/GuideBlocks.py" files "$GUIDE" "$HERE/.." || exit 1
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Build it" > "$WORK/build.sh" || exit 1
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Play it" > "$WORK/play.sh" || exit 1
[ "$(wc -l < "$WORK/play.sh")" -eq 1 ] || { echo "FAIL: the guide's game is not started by one command"; exit 1; }
# On Direct3D: the blocks that lay the Winelib player out, then (the last line) the one that starts it.
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Play it on Direct3D 9 and 11" > "$WORK/direct3d.sh" || exit 1
head -n -1 "$WORK/direct3d.sh" > "$WORK/direct3d-setup.sh"
tail -n 1 "$WORK/direct3d.sh" > "$WORK/direct3d-play.sh"
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Build the two-level game" > "$WORK/levels-build.sh" || exit 1
"$PYTHON" "$HERE/GuideBlocks.py" steps "$GUIDE" "Run the two-level game" > "$WORK/levels-run.sh" || exit 1
cp "$HERE/../CubeGame.cs" "$HERE/../CubeGame.folder" "$HERE/../TwoLevels.cs" "$HERE/../TwoLevels.folder" "$WORK/source/"
(cd "$WORK/source" && sh -eu "$WORK/build.sh") > "$WORK/build.txt" 2>&1 ||
    { echo "FAIL: the guide's steps failed: $(tail -5 "$WORK/build.txt")"; exit 1; }
"$PYTHON" "$HERE/GuideTables.py" "$GUIDE" "$ZELTA/bin/assettool" "$GAME/CubeGame_Data" "$WORK" ||
    fail "the guide's tables do not match the tools"

# quiet NAME [LOG]: the log of the start NAME (LOG, else the cube game's) holds no warning: no message of
# the engine's log channel (each names the engine's source file it came from) besides the scripts' own
# lines (Debug.Log), and no line that says something is missing, wrong or failed (the device's extension
# lists aside).
quiet() {
    messages=$({
        grep -B2 --no-group-separator -aF "(Filename: " "${2:-$log}" |
            grep -avF -e "(Filename: " -e "Cube game: " -e "Two levels: " | grep -av "^ *$"
        grep -avE "^    (WGL e|E)xtensions:" "${2:-$log}" |
            grep -aiE "warning|error|not found|unable|could ?n[o']t|fail|invalid|undefined|unsupported|exception|missing|script mapper"
    })
    [ -z "$messages" ] || fail "$1: the log holds warnings: $(echo "$messages" | head -5)"
}

(cd "$WORK/source" && sh -eu "$WORK/levels-build.sh") > "$WORK/levels-build.txt" 2>&1 ||
    { echo "FAIL: the two-level game's steps failed: $(tail -5 "$WORK/levels-build.txt")"; exit 1; }
levels_log="$LEVELS/TwoLevels_Data/output_log.txt"
timeout 60 sh -c "exec $(cat "$WORK/levels-run.sh")" > "$WORK/levels-run.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "the two-level game ended with exit code $status: $(tail -5 "$levels_log")"
for line in "level 0, screen 320 x 240" "clip Beep, 0.50 s at 22050 Hz" "level 1, path found True"; do
    grep -qxF "Two levels: $line" "$levels_log" || fail "the two-level game did not log '$line'"
done
# The distance walked in two seconds at 1 m/s and the sparks alive vary with the frame times; the agent
# ends within its stopping distance of (4, 0, 0), having stepped at least its radius and the block's
# half-width aside.
for pattern in "walked to z (1\.[5-9]|2\.[0-9]), grounded True" "[1-9][0-9]* sparks in the air" \
               "arrived at x (3\.9|4\.0|4\.1) z -?0\.[01], (0\.[89]|1\.[0-9]) m aside at most"; do
    grep -qxE "Two levels: $pattern" "$levels_log" ||
        fail "the two-level game's log has no line '$pattern': $(grep -a "Two levels" "$levels_log")"
done
"$PYTHON" -c 'import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (320, 240))' \
    "$LEVELS/TwoLevels_Data/level0.png" || fail "the two-level game's screenshot is not a 320 x 240 PNG file"
quiet two-levels "$levels_log"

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
    quiet first
fi
[ -s "$XDG_CONFIG_HOME/Zelta Guide/Cube Game/registry.dat" ] || fail "no preferences where the guide says"

cp "$log" "$WORK/first.log"
if play second; then
    wait_for_text "$log" "Cube game: score" $game 60
    "$PYTHON" "$HERE/CubeGameScreen.py" shown "$DISPLAY" $geometry "$WORK/second.png" || fail "the second start does not show"
    quit
    [ "$(grep -m1 "^Cube game: score" "$log")" = "Cube game: score 1" ] ||
        fail "the second start did not read the stored score: $(grep "Cube game" "$log")"
    quiet second
fi

if [ -n "$WINE64" ]; then
    export WINEPREFIX="$PREFIX" WINEDEBUG=-all
    # The guide's command finds wine64 on the path or in Debian's place; the build's may be elsewhere.
    PATH="$(dirname "$WINE64"):$PATH"
    # Wine makes the prefix on the first start; two tests must not both make it.
    mkdir -p "$PREFIX"
    timeout 90 flock "$PREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$0" wineboot --init' "$WINE64" \
        < /dev/null > /dev/null 2>&1
    (cd "$WORK/source" && sh -eu "$WORK/direct3d-setup.sh") > "$WORK/direct3d-setup.txt" 2>&1 ||
        fail "the guide's Direct3D steps failed: $(tail -n 5 "$WORK/direct3d-setup.txt")"
    # Without the last start's log, the lines read below are this start's.
    rm -f "$log"
    # Not exec'd: the command begins with a variable's assignment.
    sh -c "$(cat "$WORK/direct3d-play.sh")" > "$WORK/direct3d.txt" 2>&1 &
    game=$!
    # Wine's window belongs to a process of its own making: found by the game's title.
    window=$(timeout 120 xdotool search --sync --onlyvisible --name "^Cube Game$" | head -1)
    if [ -n "$window" ]; then
        eval "$(xdotool getwindowgeometry --shell "$window")"
        wait_for_text "$log" "Cube game: score" $game 120 || fail "Direct3D 11: the script did not start"
        "$PYTHON" "$HERE/CubeGameScreen.py" shown "$DISPLAY" $X $Y $WIDTH $HEIGHT "$WORK/direct3d.png" ||
            fail "Direct3D 11: the game does not show"
        kill -INT "$(xdotool getwindowpid "$window")" 2>/dev/null
        end_within $QUIT_TENTHS $game || fail "Direct3D 11: the game did not quit on SIGINT"
        wait $game
        status=$?
        [ $status -eq 0 ] || fail "Direct3D 11: the game ended with exit code $status"
    else
        fail "Direct3D 11: no game window: $(tail -n 5 "$WORK/direct3d.txt")"
        kill $game 2>/dev/null
    fi
    grep -qF "    Version:  Direct3D 11.0" "$log" || fail "Direct3D 11: the log names no Direct3D 11 device"
    quiet direct3d
fi

# Without the built-in resources file the game still plays: the file is named once at start, the
# look-ups it explains add nothing each frame or each shader, and nothing the engine makes for itself is
# blamed on the game's script.
resources="$GAME/CubeGame_Data/Resources/zelta default resources"
mv "$resources" "$WORK/resources.kept"
if play bare; then
    wait_for_text "$log" "Cube game: score" $game 60 || fail "the game without built-in resources did not start"
    sleep 4
    quit
    # Every line of the file, the blank and "(Filename: …)" lines under each message among them: the
    # terrain's and the trees' shaders, the font and the skin go without the file, which is said once.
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
