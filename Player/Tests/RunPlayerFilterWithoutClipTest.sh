#!/bin/sh
# End to end: an audio source whose script filters its sound, with the clip's file cut short. The file
# is refused, the source plays the script's filter alone, and the game runs until SIGINT ends it through
# its quit path with exit code 0 (it used to crash while setting up the channel's pitch).
#
# usage: RunPlayerFilterWithoutClipTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

# The description with a one-second beep beside it.
rm -rf "$WORK"
mkdir -p "$WORK/description"
cp "$HERE/FilterGame/FilterGame.folder" "$WORK/description/"
python3 - "$WORK/description/Beep.wav" <<'PY' || fail "could not write the beep"
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as beep:
    beep.setnchannels(1)
    beep.setsampwidth(2)
    beep.setframerate(22050)
    beep.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.125))) for i in range(22050)))
PY
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK/run" "$MANAGED" "$WORK/description/FilterGame.folder"
assets="$WORK/run/game/Game_Data/sharedassets0.assets"
head -c $(($(wc -c < "$assets") * 2 / 3)) "$assets" > "$WORK/cut" && mv "$WORK/cut" "$assets"

log="$WORK/run/game/Game_Data/output_log.txt"
"$WORK/run/game/Game" -batchmode > "$WORK/out.txt" 2>&1 &
pid=$!
wait_for_start "$WORK/out.txt" $pid
wait_for_text "$log" "Radio: playing" $pid 60
grep -q "Radio: playing True, clip False, filter blocks" "$log" ||
    fail "the filter did not play alone: $(grep "Radio:" "$log") $(tail -5 "$WORK/out.txt")"
grep -q "sharedassets0.assets.*cut short" "$log" || fail "the cut file was not reported"
kill -s INT $pid 2>/dev/null
end_within $QUIT_TENTHS $pid || fail "the game did not end after SIGINT"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status: $(grep -A3 "STACK TRACE" "$log" | tail -3)"
grep -q "Radio: quitting after" "$log" || fail "the game did not quit through its quit path"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES filter without clip check(s) failed"
    exit 1
fi
