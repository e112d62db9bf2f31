#!/bin/sh
# End to end: a level's occlusion data culls the static renderers it lists. Two rooms with no doorway and
# a listed cube in the east one, baked by the asset tool in each form with a query mode that can cull by
# it; under Xvfb a C# game walks its camera from the west room to the east room and back: the cube is
# hidden, seen, hidden.
#
# usage: RunPlayerOcclusionTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
rm -rf "$WORK"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources" || exit 1
unset ZELTA_LOG_FILE DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
place_executable "$PLAYER" "$WORK/game/Game"
cp -r "$MANAGED/Mono" "$MANAGED/Managed" "$data/"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
log="$data/output_log.txt"
start_own_xvfb "$WORK"

# walk NAME MODE KEYWORDS: the rooms baked with the keywords (one a line), the level querying in MODE.
walk() {
    printf 'room 0 0 0 10 4 10\nroom 10 0 0 20 4 10\nobject 0 14.5 1.5 4.5 15.5 2.5 5.5\n%b' "$3" > "$WORK/rooms.txt"
    "$TOOL" occlusion "$WORK/rooms.txt" "$WORK/rooms.bytes" > "$WORK/assettool.txt" 2>&1 ||
        { fail "$1: assettool occlusion: $(cat "$WORK/assettool.txt")"; return; }
    sed "s/QUERY_MODE/$2/" "$HERE/OcclusionGame/OcclusionGame.folder" > "$WORK/OcclusionGame.folder"
    "$TOOL" folder --managed "$data" "$WORK/OcclusionGame.folder" "$data" ROOMS="$WORK/rooms.bytes" \
        > "$WORK/assettool.txt" 2>&1 || { fail "$1: assettool folder: $(cat "$WORK/assettool.txt")"; return; }
    rm -f "$log"
    "$WORK/game/Game" > "$WORK/out.txt" 2>&1 &
    pid=$!
    end_within $QUIT_TENTHS $pid || fail "$1: the game did not quit by itself: $(tail -3 "$log")"
    wait $pid || fail "$1: the game exited with $?: $(tail -3 "$WORK/out.txt")"
    stops=$(grep -F "OcclusionWalk: stop" "$log" | sed 's/.*: the cube is //' | tr '\n' ' ')
    [ "$stops" = "hidden seen hidden " ] || fail "$1, mode $2: the cube along the walk: $stops(expected hidden seen hidden)"
    grep -qF "OcclusionWalk: done" "$log" || fail "$1: the walk did not end: $(tail -3 "$log")"
}

walk "plain rows" 1 ""
walk "plain rows with bounds" 1 "bounds yes\n"
walk "plain rows with portal data" 1 "portals yes\n"
walk "portal walk" 3 "portals yes\nbounds yes\n"
walk "portal rays" 4 "portals yes\n"
walk "compressed rows" 1 "rows compressed\n"
walk "compressed rows with a grid" 1 "rows compressed\ngrid 8 2 8\n"

kill $server 2>/dev/null
wait $server 2>/dev/null
if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES occlusion walk check(s) failed"
    exit 1
fi
echo "player occlusion: the cube hidden from the west room, seen from the east room, in every bake"
