#!/bin/sh
# End to end: the sample game in batch mode on damaged data.
# - A data folder where one byte is damaged, the first byte of the path ID in the object-table entry of
#   a Rigidbody's game object's Transform (the Door's in level 1's file "level0", the Crate's in
#   "mainData"). Its game object then lists a Transform no object is, and the Transform's data names a
#   game object that does not list it. The game plays past the level's arrival (level 1 comes
#   additively two seconds in) and quits on SIGINT with exit code 0, having said what it repaired; it
#   never crashes.
# - A corrupt preferences file is said once, not at every read until the first save replaces it.
# - On a read-only preferences folder (mounted so in a mount namespace of the game's own, where the
#   test may mount) the failed saves are said once, and no temporary file is said to be unremovable.
#
# usage: RunSampleGameDamagedDataTest.sh SAMPLE_GAME_FOLDER ASSETTOOL WORKDIR [PYTHON]
set -u
SAMPLE=$1
TOOL=$2
WORK=$3
PYTHON=${4:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

# play [LAUNCHER...] GAME: runs GAME in batch mode, logging to $log, until a little after level 1 came
# (its Door and Walker woke and the physics stepped them), then SIGINT; leaves the exit code in $status.
play() {
    "$@" -batchmode -logfile "$log" > "$WORK/$case/out.txt" 2>&1 &
    game=$!
    wait_for_start "$WORK/$case/out.txt" $game
    wait_for_text "$log" "Sample game: level 1 added to level" $game 120 && sleep 2
    kill -s INT $game 2>/dev/null
    end_within "$QUIT_TENTHS" $game || fail "$case: the game did not end after SIGINT"
    wait $game
    status=$?
}

# play_damaged FILE GAMEOBJECT BYTE
play_damaged() {
    case="$1-$2-$3"
    lay_out_sample_game "$SAMPLE" "$WORK/$case"
    data="$WORK/$case/game/SampleGame_Data"
    change=$("$PYTHON" "$HERE/DamageTransformEntry.py" "$TOOL" "$data/$1" "$2" "$3") ||
        { fail "$case: the file could not be damaged"; return; }
    log="$WORK/$case/player.log"
    play "$WORK/$case/game/SampleGame"
    if grep -qF "The game crashed" "$log" "$WORK/$case/out.txt" || [ "$status" -gt 128 ]; then
        fail "$case ($change): the game crashed (exit $status): $(tail -20 "$log")"
        return
    fi
    [ "$status" -eq 0 ] || fail "$case ($change): exit code $status"
    grep -qF "Sample game: level 1 added to level" "$log" || fail "$case ($change): level 1 never came"
    grep -qF "Component Transform could not be loaded when loading game object" "$log" ||
        fail "$case ($change): no word of the Transform that could not be loaded"
}

for byte in 213 250; do
    play_damaged level0 Door $byte
    play_damaged mainData Crate $byte
done
# count TEXT: how many lines of $log hold TEXT.
count() {
    grep -cF -- "$1" "$log"
}

prefs="Zelta Samples/Sample Game"
case=corrupt-preferences
lay_out_sample_game "$SAMPLE" "$WORK/$case"
mkdir -p "$WORK/$case/config/$prefs" && echo "not a preferences file" > "$WORK/$case/config/$prefs/registry.dat"
log="$WORK/$case/player.log"
play "$WORK/$case/game/SampleGame"
[ "$status" -eq 0 ] || fail "$case: exit code $status"
[ "$(count "is corrupt; its contents are ignored")" -eq 1 ] ||
    fail "$case: the corrupt file was said $(count "is corrupt; its contents are ignored") times, not once"

case=read-only-preferences
lay_out_sample_game "$SAMPLE" "$WORK/$case"
folder="$WORK/$case/config/$prefs"
mkdir -p "$folder"
log="$WORK/$case/player.log"
# shellcheck disable=SC2016
if unshare -m sh -c 'mount --make-rprivate / && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"' \
    sh "$folder" 2>/dev/null; then
    play unshare -m sh -c 'mount --make-rprivate / && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" &&
        shift && exec "$@"' sh "$folder" "$WORK/$case/game/SampleGame"
    [ "$status" -eq 0 ] || fail "$case: exit code $status"
    [ "$(count "cannot write")" -eq 1 ] || fail "$case: the failed save was said $(count "cannot write") times, not once"
    [ "$(count "cannot remove")" -eq 0 ] || fail "$case: a temporary file that is not there could not be removed"
else
    echo "SKIP: $case: cannot mount a read-only folder here"
fi

[ "$FAILURES" -eq 0 ] && echo "PASS: the sample game plays on damaged data and says each fault once"
exit "$FAILURES"
