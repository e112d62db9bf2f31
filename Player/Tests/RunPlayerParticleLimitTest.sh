#!/bin/sh
# End to end: a particle system that asks for two billion particles at a rate of 1e30 a second
# (ParticleGame/ParticleGame.folder). The player holds the system at its particle cap: it logs the cap
# once, keeps its memory below 2 GB while frames go on, and on SIGINT quits through its normal path,
# then ends with exit code 0. How soon it quits is printed (a tenth of a second or two here, under the
# sanitizers too); the wait for it is far longer, so that a machine busy with other tests cannot fail it,
# while a player whose frames never end (the fault this guards against) still does.
#
# usage: RunPlayerParticleLimitTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ParticleGame/ParticleGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

# A player that lost its cap must not take the machine with it: the sanitizers' allocator ends the
# process past 3 GB resident, any other build finds its address space ends at 8 GB.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=3072"
grep -q __asan_init "$PLAYER" || ulimit -v 8388608

"$WORK/game/Game" -batchmode > "$WORK/out.txt" 2>&1 &
pid=$!
wait_for_start "$WORK/out.txt" $pid
wait_for_text "$log" "ParticleCounter: frame 10 particles 1000000" $pid 120 ||
    fail "no frame 10 at the cap: $(grep "ParticleCounter" "$log" | tail -1)"
peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null)
told=$(date +%s%N)
kill -s INT $pid 2>/dev/null
wait_for_text "$log" "ParticleCounter: quitting after" $pid 20 || fail "the game did not quit within 20 s of SIGINT"
quit=$(( ($(date +%s%N) - told) / 1000000 ))
end_within $QUIT_TENTHS $pid || fail "the game did not end after SIGINT"
ended=$(( ($(date +%s%N) - told) / 1000000 ))
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status: $(tail -5 "$WORK/out.txt")"
[ "${peak:-0}" -gt 0 ] && [ "$peak" -lt 2097152 ] || fail "peak resident memory ${peak:-unknown} kB, not below 2 GB"
caps=$(grep -c "Particle system 'Greedy Particles' holds at most 1000000 particles at once" "$log")
[ "$caps" -eq 1 ] || fail "the cap was logged $caps times"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "error\|exception\|Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "error\|exception\|Sanitizer\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES particle limit check(s) failed"
    exit 1
fi
echo "player particle limit: all checks passed (peak resident memory $peak kB; quit $quit ms, ended $ended ms after SIGINT)"
