#!/bin/sh
# End to end: the asset tool bakes a navigation mesh from the level's floor and wall (Recast), the player
# loads it, and the game's script (NavigationGame/NavigationGame.cs) finds a path round the wall and one over
# the gap that only the baked off-mesh link crosses, queries the mesh and walks an agent along it, then quits.
#
# usage: RunPlayerNavigationTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/NavigationGame/NavigationGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

run_until_it_quits "PathFinder"

# The path ends on the target (its height is the mesh's, within a voxel of the floor's top).
grep -qE "PathFinder: path True PathComplete, round the wall True, ends at 4.00 0.0[0-9] -4.00" "$log" ||
    fail "no complete path round the wall: $(grep "PathFinder" "$log")"
for line in "PathFinder: inside the wall False" \
    "PathFinder: straight across blocked True" \
    "PathFinder: destination set True"; do
    grep -qF "$line" "$log" || fail "not logged: '$line': $(grep "PathFinder" "$log")"
done
# The island beyond the gap: over the baked link (its start and end as corners) while it is on, out of
# reach once it is switched off.
grep -qF "PathFinder: over the gap True PathComplete, on the island True, corners at x 4.0 5.4 7.6 9.0" "$log" ||
    fail "no path over the link: $(grep "PathFinder: over" "$log")"
grep -qE "PathFinder: link off (True|False) PathPartial, on the island False" "$log" ||
    fail "a path reached the island without the link: $(grep "PathFinder: link off" "$log")"
# The agent ends within its stopping distance (0.2) of the target (4, 0, -4), give or take the log's
# rounding to hundredths.
arrival=$(grep -o "PathFinder: arrived at .*" "$log")
echo "$arrival" | awk '{ dx = $4 - 4; dz = $6 + 4; exit !(dx * dx + dz * dz <= 0.21 * 0.21) }' ||
    fail "the agent did not arrive: $(grep "PathFinder" "$log" | tail -1)"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES navigation check(s) failed"
    exit 1
fi
echo "player navigation: all checks passed"
