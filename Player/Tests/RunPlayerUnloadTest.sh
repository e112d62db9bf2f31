#!/bin/sh
# End to end: engine objects that only scripts refer to survive level loads and UnloadUnusedAssets.
# The game's kept script (UnloadGame/UnloadGame.cs) holds a run-time mesh in a field, one in a static,
# a scriptable object in a static, a material in a coroutine's local and a texture in a serialized
# field, nulls the field of another mesh, and reloads its level ten times and then unloads unused
# assets, while one of its threads collects garbage without pause. It must lose nothing, see the
# nulled mesh freed, and keep the capture frame rate it set in Awake through every load. Then
# Resources.UnloadAsset is given objects of the scene (a transform, a rigid body, a collider, a script
# behaviour, a game object with a rigid body, a camera): each is refused with a message naming it and
# kept, the game goes on for 100 frames, destroying them halfway, and quits by itself with exit code 0.
# Then a game that loads its level again from OnDestroy, OnDisable, Awake or OnLevelWasLoaded
# (UnloadGame/LevelLoadGame.cs) must play on and end on SIGINT within QUIT_BOUND tenths of a second (more
# on an overloaded machine: scaled_by_load).
#
# usage: RunPlayerUnloadTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER QUIT_BOUND
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
QUIT_BOUND=$5
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/UnloadGame/UnloadGame.folder"
log="$WORK/game/Game_Data/output_log.txt"
run_until_it_quits "AssetKeeper"

grep -q "AssetKeeper: 10 level loads and one unload, 0 lost" "$log" ||
    fail "$(grep "AssetKeeper" "$log" | head -8)"
grep -q "Unloading [1-9][0-9]* unused Assets" "$log" || fail "no pass freed anything"
grep -qE "AssetKeeper: the capture frame rate failed 0 times in [1-9][0-9]+ frames" "$log" ||
    fail "the capture frame rate set in Awake: $(grep "AssetKeeper: capture\|AssetKeeper: the capture" "$log" | head -5)"
refusal="UnloadAsset may only be used on assets, not on game objects or their components"
for named in 'Transform "unloaded transform"' 'Rigidbody "unloaded rigidbody"' 'BoxCollider "unloaded collider"' \
    'SceneBehaviour "unloaded behaviour"' 'GameObject "unloaded game object"' 'Camera "unloaded camera"'; do
    count=$(grep -cF "$refusal: $named is left as it is (Destroy removes it)" "$log")
    [ "$count" -eq 1 ] || fail "$named: $count refusals, not 1"
done
grep -qF "AssetKeeper: UnloadAsset kept 6 of 6 scene objects; 100 frames went on, the behaviour ran, 0 left after Destroy" "$log" ||
    fail "$(grep "AssetKeeper" "$log" | tail -3)"
# The refusals are the only errors.
cat "$WORK/out.txt" "$log" | grep -vF "$refusal" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

# ---- a level loaded again from the messages each load sends ----------------------------------------------
# Every load's teardown destroys the reloader (OnDisable, OnDestroy) and brings a new one (Awake,
# OnLevelWasLoaded), which asks for level 1 again: the game loads a level a frame for as long as it runs.
# It must play on (each load in a frame of its own), load each request once (at SIGINT one may still
# wait) and end on SIGINT with exit code 0 within the bound.
for message in OnDestroy OnDisable Awake OnLevelWasLoaded; do
    sed "s/LOAD_FROM/$message/" "$HERE/UnloadGame/LevelLoadGame.folder" > "$WORK/$message.folder"
    lay_out_managed_game "$PLAYER" "$TOOL" "$WORK/$message" "$MANAGED" "$WORK/$message.folder"
    log="$WORK/$message/game/Game_Data/output_log.txt"
    "$WORK/$message/game/Game" -batchmode > "$WORK/$message/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/$message/out.txt" $pid
    wait_for_text "$log" "LoadCounter: load 10 " $pid 60
    grep -q "LoadCounter: load 10 " "$log" || fail "$message: not 10 loads: $(grep "LoadCounter" "$log" | tail -1)"
    bound=$(scaled_by_load "$QUIT_BOUND")
    kill -s INT $pid 2>/dev/null
    end_within "$bound" $pid ||
        fail "$message: SIGINT did not end the game within $bound tenths of a second (load $(cut -d' ' -f1 /proc/loadavg))"
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "$message: exit code $status: $(tail -3 "$WORK/$message/out.txt")"
    grep "LoadCounter: load " "$log" | awk '{ frame = $NF; if (NR > 1 && frame <= last) bad = 1; last = frame }
        END { exit bad }' || fail "$message: loads in one frame: $(grep "LoadCounter: load " "$log" | head -3)"
    line=$(grep "LoadCounter: quitting" "$log")
    loads=$(echo "$line" | sed -n 's/.*after \([0-9]*\) loads.*/\1/p')
    requests=$(echo "$line" | sed -n 's/.* \([0-9]*\) requests.*/\1/p')
    [ -n "$loads" ] && [ "$requests" -ge "$loads" ] && [ "$requests" -le $((loads + 1)) ] ||
        fail "$message: requests and loads differ: ${line:-no quit line}"
done

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES unload check(s) failed"
    exit 1
fi
echo "player unload of unused assets and refusal of scene objects: all checks passed"
