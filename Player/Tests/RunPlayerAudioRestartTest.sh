#!/bin/sh
# End to end: a game played windowed on Xvfb, its sound going to OpenAL Soft's wave writer, restarts the
# sound system three times (two output rates, then another DSP buffer) and plays its sources again after
# each; its clips, one among mainData's level objects, one among level 1's and one in the shared assets,
# are all heard after the last restart at their pitch and level, at the listener volume the game set.
#
# usage: RunPlayerAudioRestartTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER PYTHON
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
PYTHON=$5
HERE=$(dirname "$0")
command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
. "$HERE/PlayerTestFunctions.sh"

# One second of a sine at a fifth of the full scale, a whole number of cycles, so that it loops cleanly;
# written beside WORK, which the lay-out makes afresh.
tones="$WORK-tones"
rm -rf "$tones"
mkdir -p "$tones"
for frequency in 500 1500 2500; do
    "$PYTHON" - "$tones/$frequency.wav" $frequency <<'PY' || { echo "FAIL: the $frequency Hz tone was not written"; exit 1; }
import math, struct, sys, wave
rate, frequency = 48000, int(sys.argv[2])
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(struct.pack("<%dh" % rate, *(round(32767 * 0.2 * math.sin(2 * math.pi * frequency * i / rate))
                                                for i in range(rate))))
PY
done
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/AudioRestartGame/AudioRestartGame.folder" \
    MAIN_TONE="$tones/500.wav" LEVEL_TONE="$tones/1500.wav" SHARED_TONE="$tones/2500.wav"
log="$WORK/game/Game_Data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"
start_own_xvfb "$WORK"

printf 'drivers = wave\n[wave]\nfile = %s\n' "$WORK/sound.wav" > "$WORK/alsoft.conf"
: > "$WORK/out.txt"
ALSOFT_CONF="$WORK/alsoft.conf" "$WORK/game/Game" >> "$WORK/out.txt" 2>&1 &
pid=$!
wait_for_start "$WORK/out.txt" $pid
wait_for_text "$log" "RestartDriver: restart 3 " $pid 60 || fail "the game did not restart its sound three times"
# A second of sound after the last restart, then the game is asked to quit.
sleep 1
kill -s INT $pid 2>/dev/null
end_within $QUIT_TENTHS $pid || fail "the game did not end after SIGINT"
wait $pid

grep -qF "RestartDriver: restart 3 at 32000 Hz, listener volume 0.5" "$log" ||
    fail "the restarts: $(grep -F "RestartDriver:" "$log")"
grep -F "was lost when the audio system restarted" "$log" && fail "a clip was lost"
PYTHONPATH="$HERE" "$PYTHON" "$HERE/AudioRestartSound.py" "$WORK/sound.wav" 32000 > "$WORK/sound.txt" 2>&1 ||
    fail "the sound after the last restart: $(cat "$WORK/sound.txt")"

kill $server 2>/dev/null
if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES audio restart check(s) failed"
    exit 1
fi
echo "player audio restart: all checks passed"
