#!/bin/sh
# The Winelib player (ZeltaPlayer.exe.so) on the garbage game (GarbageGame/) under Wine, in a window on an
# X server of the script's own, its data written with the player setting m_UseDX11 on: the player picks
# Direct3D 11 without being asked (no device option, no "Forcing GfxDevice" line), collects garbage and
# loads levels throughout, and SIGINT ends it through its quit path (the script's OnApplicationQuit line)
# with exit code 0.
#
# usage: RunWinelibPlayerGarbageCollectionTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER RUN_UNDER_WINE
#                                                 WINE64 WINESERVER XVFB PREFIX
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
shift 4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

rm -rf "$WORK"
mkdir -p "$WORK/game/Game_Data" || exit 1
unset ZELTA_LOG_FILE
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
place_executable "$PLAYER" "$WORK/game/Game.exe.so"
cp -r "$MANAGED/Mono" "$MANAGED/Managed" "$WORK/game/Game_Data/"
sed 's/^\( *object PlayerSettings 1 {\)/\1 m_UseDX11 = true/' "$HERE/GarbageGame/GarbageGame.folder" \
    > "$WORK/GarbageGame.folder"
grep -q "m_UseDX11 = true" "$WORK/GarbageGame.folder" ||
    { echo "FAIL: no player settings to turn m_UseDX11 on"; exit 1; }
"$TOOL" folder --managed "$WORK/game/Game_Data" "$WORK/GarbageGame.folder" "$WORK/game/Game_Data" \
    > "$WORK/assettool.txt" 2>&1 || { echo "FAIL: assettool: $(tail -3 "$WORK/assettool.txt")"; exit 1; }

start_own_xvfb "$WORK"
log="$WORK/game.log"
RUN_UNDER_WINE_DISPLAY=$DISPLAY "$@" "$WORK/game/Game.exe.so" -screen-width 320 -screen-height 240 \
    -logfile "$log" > "$WORK/out.txt" 2>&1 &
runner=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Garbage Game" | head -1)
game=$(xdotool getwindowpid "$window" 2>/dev/null)
if [ -n "$game" ]; then
    wait_for_text "$log" "GarbageMaker: frame 300 " $game 120 || fail "frame 300 was never logged"
    kill -s INT $game
else
    fail "no game window: $(tail -3 "$WORK/out.txt")"
fi
end_within $QUIT_TENTHS $runner || fail "the game did not end after SIGINT"
wait $runner
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null

[ $status -eq 0 ] || fail "exit code $status: $(tail -5 "$WORK/out.txt")"
! grep -q "Forcing GfxDevice" "$log" || fail "a device was forced: $(grep "Forcing GfxDevice" "$log")"
grep -qx "Direct3D:" "$log" && grep -q "^    Version:  Direct3D 11" "$log" || fail "no Direct3D 11 block"
line=$(grep -F "GarbageMaker: frame 300 " "$log")
collections=$(echo "$line" | sed -n 's/.* collections \([0-9]*\) .*/\1/p')
loads=$(echo "$line" | sed -n 's/.* level loads \([0-9]*\) .*/\1/p')
[ "${collections:-0}" -ge 15 ] || fail "fewer collections than asked for: $line"
[ "${loads:-0}" -ge 3 ] || fail "the levels did not load: $line"
grep -q "GarbageMaker: quitting after [0-9]* frames" "$log" ||
    fail "the game did not quit through its quit path"
! grep -qi "error\|exception\|Crash" "$log" || fail "$(grep -i "error\|exception\|Crash" "$log" | head -5)"

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
