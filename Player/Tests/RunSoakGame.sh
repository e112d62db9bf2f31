#!/bin/bash
# A game that plays for a long time, windowed on its own Xvfb: not part of the test command (a soak takes
# minutes); run by hand after changes to level loading, object lifetimes or the renderers.
#
#   soak MINUTES: SoakGame loads one of its two levels every 15 s (the other one, now and then the same
#     one again, now and then on the loading thread), spawns balls (a renderer, a rigid body and a
#     collider each) and destroys older ones every frame, and makes garbage. Every 10 s the resident
#     size, threads and open descriptors are sampled; then SIGINT, which must end the game with exit
#     code 0 within a second. Passes when the resident size stays within 10 MB after the second minute.
#   loads COUNT: a level of 1,500 meshes (four materials, two of them textured, lights and a camera) and
#     an empty one loaded alternately, each drawn for a fifth of a second (a level replaced in the frame
#     after its load is never drawn, and its textures and meshes never reach the device), COUNT loads
#     (an even number); passes when the resident size after the last load is within 1 MB of that after
#     the tenth, each the median of the samples taken at the frames that drew that level.
#   switch MINUTES: the same two levels, each played for 5 s, for MINUTES (sampled and ended by SIGINT
#     as in soak); passes when, from the end of the second minute on, each level's resident size stays
#     within 5 MB: the median of the samples of the frames of its last second, once the memory that its
#     load freed has gone back (2 s and 10 frames after the load) and the game's garbage has been
#     collected (as that second starts); the median of all its frames moves with when in the level's 5 s
#     that happened, by tens of megabytes on a busy machine.
#
# --winelib runs the Winelib player (BIN/ZeltaPlayer.exe.so) under wine64 in the build's Wine prefix
# (BIN/../wineprefix), e.g. with -force-d3d11; --busy COUNT keeps COUNT busy loops running beside the
# game (a loaded machine), ended with the script.
#
# The game is built as the guide builds one: scripts by mcs against the engine's assembly, the data
# folder by the asset tool, the runtime and built-in resources from the sample game's data folder.
#
# usage: RunSoakGame.sh [--winelib] [--busy COUNT] BIN WORK soak|loads|switch MINUTES|COUNT [PLAYER OPTION ...]
#   BIN: the build's bin folder (ZeltaPlayer, assettool, SampleGame_Data); WORK: a scratch folder;
#   player options such as -force-gles20 are passed on.
set -u
WINELIB=0
BUSY=0
while [ $# -gt 0 ]; do
    case $1 in
        --winelib) WINELIB=1; shift ;;
        --busy) BUSY=$2; shift 2 ;;
        *) break ;;
    esac
done
BIN=$(cd "$1" && pwd)
WORK=$2
MODE=$3
AMOUNT=$4
shift 4
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/PlayerTestFunctions.sh"

# crowd_level COUNT: level 3's files, COUNT game objects of a mesh and a material each, in rows of 50
# before the camera, the meshes and materials taken in turn.
crowd_level() {
    cat <<HEAD
file "level2" {
    external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"
    external "sharedassets3.assets" type 0 guid "00000000000000000000000000000000"
    object GameObject 10 {
        m_Name = "Main Camera"
        m_Tag = 5
        m_IsActive = true
        m_Component = [ { first = Transform, second = @11 }, { first = Camera, second = @12 } ]
    }
    object Transform 11 { m_GameObject = @10 m_LocalPosition = { x = 0, y = 12, z = -20 } m_LocalRotation = { x = 0.258819, y = 0, z = 0, w = 0.9659258 } }
    object Camera 12 { m_GameObject = @10 m_Enabled = 1 m_ClearFlags = 2 m_BackGroundColor = { r = 0.2, g = 0.2, b = 0.2, a = 1 } }
    object GameObject 20 {
        m_Name = "Sun"
        m_IsActive = true
        m_Component = [ { first = Transform, second = @21 }, { first = Light, second = @22 } ]
    }
    object Transform 21 { m_GameObject = @20 m_LocalRotation = { x = 0.4082179, y = -0.2345697, z = 0.1093817, w = 0.8754261 } }
    object Light 22 { m_GameObject = @20 m_Enabled = 1 m_Type = 1 m_Intensity = 0.6 }
    object GameObject 30 {
        m_Name = "Lamp"
        m_IsActive = true
        m_Component = [ { first = Transform, second = @31 }, { first = Light, second = @32 } ]
    }
    object Transform 31 { m_GameObject = @30 m_LocalPosition = { x = 0, y = 3, z = 10 } }
    object Light 32 { m_GameObject = @30 m_Enabled = 1 m_Type = 2 m_Range = 20 m_Color = { r = 0.3, g = 0.5, b = 1, a = 1 } }
HEAD
    awk -v count="$1" 'BEGIN {
        split("@1:10207 @1:10202 @1:10208 @2:4", meshes, " ")
        for (i = 0; i < count; i++) {
            id = 100 + 4 * i
            printf "    object GameObject %d { m_Name = \"Crowd %d\" m_IsActive = true m_Component = [ { first = Transform, second = @%d }, { first = MeshFilter, second = @%d }, { first = MeshRenderer, second = @%d } ] }\n", id, i, id + 1, id + 2, id + 3
            printf "    object Transform %d { m_GameObject = @%d m_LocalPosition = { x = %d, y = 0, z = %d } m_LocalScale = { x = 0.8, y = 0.8, z = 0.8 } }\n", id + 1, id, i % 50 - 25, int(i / 50)
            printf "    object MeshFilter %d { m_GameObject = @%d m_Mesh = %s }\n", id + 2, id, meshes[i % 4 + 1]
            printf "    object MeshRenderer %d { m_GameObject = @%d m_Materials = [ @2:%d ] }\n", id + 3, id, 5 + i % 4
        }
    }'
    cat <<TAIL
}

file "sharedassets3.assets" {
    external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"
    object PreloadData 1 { m_Assets = [ @2, @3, @4, @5, @6, @7, @8 ] }
    object Texture2D 2 { name = "Tiles" png = "$HERE/../../SampleGame/Textures/Tiles.png" }
    object Texture2D 3 { name = "Clay" png = "$HERE/../../SampleGame/Textures/Clay.png" }
    object Mesh 4 { name = "Rock" obj = "$HERE/../../SampleGame/Meshes/Rock.obj" }
    object Material 5 { m_Name = "Tiled" m_Shader = @1:7 m_SavedProperties = { m_TexEnvs = [ { first = { name = "_MainTex" }, second = { m_Texture = @2 m_Scale = { x = 1, y = 1 } } } ] } }
    object Material 6 { m_Name = "Clay" m_Shader = @1:6 m_SavedProperties = { m_TexEnvs = [ { first = { name = "_MainTex" }, second = { m_Texture = @3 m_Scale = { x = 1, y = 1 } } } ] } }
    object Material 7 { m_Name = "Red" m_Shader = @1:7 m_SavedProperties = { m_Colors = [ { first = { name = "_Color" }, second = { r = 0.8, g = 0.2, b = 0.2, a = 1 } } ] } }
    object Material 8 { m_Name = "Blue" m_Shader = @1:6 m_SavedProperties = { m_Colors = [ { first = { name = "_Color" }, second = { r = 0.2, g = 0.3, b = 0.8, a = 1 } } ] } }
}
TAIL
}

# The game's folder, as the guide lays one out.
game="$WORK/SoakGame"
data="$game/SoakGame_Data"
rm -rf "$WORK"
mkdir -p "$data/Managed" "$data/Resources" || exit 1
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
unset ZELTA_LOG_FILE WAYLAND_DISPLAY SDL_VIDEODRIVER
if [ $WINELIB = 1 ]; then
    place_executable "$BIN/ZeltaPlayer.exe.so" "$game/SoakGame.exe.so"
else
    place_executable "$BIN/ZeltaPlayer" "$game/SoakGame"
fi
cp -r "$BIN/SampleGame_Data/Mono" "$data/"
cp "$BIN/SampleGame_Data/Managed/ZeltaEngine.dll" "$BIN/SampleGame_Data/Managed/mscorlib.dll" "$data/Managed/"
cp "$BIN/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
mcs -noconfig -nologo -target:library -out:"$data/Managed/Assembly-CSharp.dll" \
    -r:"$data/Managed/ZeltaEngine.dll" "$HERE/SoakGame/SoakGame.cs" || exit 1
# The director's settings (the description's words in capitals).
case $MODE in
    soak) settings="s/SECONDS_PER_LEVEL/15/; s/SPAWNS_PER_FRAME/3/; s/FIRST_LEVEL/1/; s/SECOND_LEVEL/2/;
                    s/LOADS_TO_RUN/0/; s/VARY_LOADS/1/" ;;
    loads) settings="s/SECONDS_PER_LEVEL/0.2/; s/SPAWNS_PER_FRAME/0/; s/FIRST_LEVEL/3/; s/SECOND_LEVEL/4/;
                     s/LOADS_TO_RUN/$AMOUNT/; s/VARY_LOADS/0/" ;;
    switch) settings="s/SECONDS_PER_LEVEL/5/; s/SPAWNS_PER_FRAME/0/; s/FIRST_LEVEL/3/; s/SECOND_LEVEL/4/;
                      s/LOADS_TO_RUN/1000000/; s/VARY_LOADS/0/" ;;
    *) echo "usage: RunSoakGame.sh [--winelib] [--busy COUNT] BIN WORK soak|loads|switch MINUTES|COUNT [PLAYER OPTION ...]"
       exit 2 ;;
esac
{ sed "$settings" "$HERE/SoakGame/SoakGame.folder"; crowd_level 1500; } > "$WORK/SoakGame.folder"
"$BIN/assettool" folder --managed "$data" "$WORK/SoakGame.folder" "$data" SAMPLE="$HERE/../../SampleGame" \
    > "$WORK/assettool.txt" 2>&1 || { echo "FAIL: assettool: $(tail -5 "$WORK/assettool.txt")"; exit 1; }

busy=""
for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    busy="$busy $!"
done
# shellcheck disable=SC2086
[ -n "$busy" ] && trap 'kill $busy 2>/dev/null' EXIT

start_own_xvfb "$WORK"
log="$data/output_log.txt"
if [ $WINELIB = 1 ]; then
    export WINEPREFIX=$BIN/../wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    mkdir -p "$WINEPREFIX"
    timeout 300 flock "$WINEPREFIX.lock" bash -c '[ -f "$WINEPREFIX/system.reg" ] || "$0" wineboot --init' "$wine" \
        </dev/null >/dev/null 2>&1
    "$wine" "$game/SoakGame.exe.so" -logfile "$log" "$@" > "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_text "$log" "Mono config path" $pid 120
else
    "$game/SoakGame" "$@" > "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
fi

if [ "$MODE" != loads ]; then
    # sample: seconds since the start, resident kB, threads, open descriptors.
    samples="$WORK/samples.txt"
    : > "$samples"
    start=$(date +%s)
    end=$((start + AMOUNT * 60))
    while [ "$(date +%s)" -lt $end ] && kill -0 $pid 2>/dev/null; do
        rss=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status)
        threads=$(awk '/^Threads:/ { print $2 }' /proc/$pid/status)
        fds=$(ls /proc/$pid/fd | wc -l)
        echo "$(($(date +%s) - start)) $rss $threads $fds" | tee -a "$samples"
        sleep 10
    done
    kill -0 $pid 2>/dev/null || fail "the game ended by itself: $(tail -5 "$WORK/out.txt")"
fi
if [ "$MODE" = loads ]; then
    end_within 6000 $pid || fail "the game did not end within 10 minutes: $(grep "Soak:" "$log" | tail -1)"
    wait $pid
    status=$?
else
    # Milliseconds from SIGINT until the game has ended (a zombie until this shell reaps it), measured
    # finely: a shell's own waits poll every tenth of a second.
    ms=$("${PYTHON:-python3}" - $pid <<'TIMING'
import os, signal, sys, time
pid = int(sys.argv[1])
def ended():
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(") ", 1)[1][0] in "ZX"
    except FileNotFoundError:
        return True
os.kill(pid, signal.SIGINT)
start = time.monotonic()
while not ended() and time.monotonic() - start < 10:
    time.sleep(0.002)
print(round((time.monotonic() - start) * 1000))
TIMING
)
    # The soak's bound is the Linux player's; the switch soak runs the Winelib player too, on a busy machine.
    if [ "$MODE" = soak ]; then quit=1; else quit=$QUIT_TENTHS; fi
    end_within $quit $pid || fail "SIGINT did not end the game"
    wait $pid
    status=$?
    echo "ended $ms ms after SIGINT"
    [ "$MODE" != soak ] || [ "$ms" -le 1000 ] || fail "SIGINT took more than a second to end the game"
fi
kill $server 2>/dev/null
wait $server 2>/dev/null
[ $status -eq 0 ] || fail "exit code $status: $(tail -3 "$WORK/out.txt")"
grep -i "error\|exception\|crash" "$log" | grep -v "GL_\|extensions:" | sort | uniq -c | sort -rn | head -5

if [ "$MODE" = soak ]; then
    grep -c "Soak: load " "$log" | sed 's/^/level loads: /'
    # The resident size from the end of the second minute on.
    awk '$1 >= 120 { if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 }
         END { printf "after minute 2: %d to %d kB (%d kB)\n", min, max, max - min; exit max - min > 10240 }' "$samples" ||
        fail "the resident size grew more than 10 MB after the second minute"
elif [ "$MODE" = switch ]; then
    # Each level's played loads: level, load, settled resident kB, seconds since the start, median kB.
    sed -n 's/.*Soak: played load \([0-9]*\) VmRSS \([0-9]*\) kB settled \([0-9]*\) kB level \([0-9]*\) at \([0-9]*\) s.*/\4 \1 \3 \5 \2/p' \
        "$log" > "$WORK/levels.txt"
    for level in 3 4; do
        awk -v level=$level '$1 == level && $4 >= 120 { if (min == "" || $3 < min) min = $3; if ($3 > max) max = $3
                                                          samples = samples " " $3 }
            END { printf "level %d after minute 2: %d to %d kB (%d kB):%s\n", level, min, max, max - min, samples
                  exit min == "" || max - min > 5120 }' "$WORK/levels.txt" ||
            fail "level $level's resident size moved more than 5 MB after the second minute"
    done
else
    after10=$(sed -n 's/.*Soak: played load 10 VmRSS \([0-9]*\) kB.*/\1/p' "$log")
    last=$(sed -n "s/.*Soak: played load $AMOUNT VmRSS \\([0-9]*\\) kB.*/\\1/p" "$log")
    after100=$(sed -n 's/.*Soak: played load 100 VmRSS \([0-9]*\) kB.*/\1/p' "$log")
    echo "resident after load 10: ${after10:-?} kB, after load 100: ${after100:-?} kB, after load $AMOUNT: ${last:-?} kB"
    [ -n "$after10" ] && [ -n "$last" ] && [ $((last - after10)) -le 1024 ] ||
        fail "the resident size after load $AMOUNT is not within 1 MB of that after load 10"
fi
[ $FAILURES -eq 0 ] || { echo "$FAILURES soak check(s) failed"; exit 1; }
echo "soak: all checks passed"
