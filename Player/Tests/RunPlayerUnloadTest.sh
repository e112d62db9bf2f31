#!/bin/sh
# End to end: engine objects that only scripts refer to survive level loads and UnloadUnusedAssets.
# The game's kept script (UnloadGame/UnloadGame.cs) holds a run-time mesh in a field, one in a static,
# a scriptable object in a static, a material in a coroutine's local and a texture in a serialized
# field, nulls the field of another mesh, and reloads its level ten times and then unloads unused
# assets, while one of its threads collects garbage without pause. It must lose nothing, see the
# nulled mesh freed, and keep the capture frame rate it set in Awake through every load. Then Resources.UnloadAsset is given objects of the scene (a transform, a rigid body, a
# collider, a script behaviour, a game object with a rigid body, a camera): each is refused with a message
# naming it and kept, the game goes on for 100 frames, destroying them halfway, and quits by itself with
# exit code 0.
#
# usage: RunPlayerUnloadTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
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

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES unload check(s) failed"
    exit 1
fi
echo "player unload of unused assets and refusal of scene objects: all checks passed"
