#!/bin/sh
# End-to-end tests of the player executable on data folders written by the asset tool: the data-folder
# rules, the start-up failures (also on standard error), the log file rules, the batch-mode window's
# video drivers, the single-instance hand-over, quitting on SIGINT / SIGTERM, and the sample game's multiplayer
# section (a server and a client through the master server; SAMPLE_GAME_FOLDER holds `masterserver` too).
#
# usage: RunPlayerTests.sh PLAYER ASSETTOOL WORKDIR SAMPLE_GAME_FOLDER [PYTHON]
# (SAMPLE_GAME_FOLDER holds the built SampleGame and SampleGame_Data; its managed runtime is reused.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
SAMPLE=$4
PYTHON=${5:-python3}
. "$(dirname "$0")/PlayerTestFunctions.sh"

rm -rf "$WORK"
mkdir -p "$WORK" || exit 1
unset ZELTA_LOG_FILE DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# The player's preferences (window size and the like), download cache and per-user data folders of this
# run only, never the user's or another run's.
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data"

# A game folder: $1 folder, $2 executable name; the data folder is made by the caller.
make_game() {
    mkdir -p "$1" && place_executable "$PLAYER" "$1/$2" && cp "$(dirname "$PLAYER")/libZeltaScreenSelector.so" "$1/"
}

# A data folder $1 with the sample game's "mainData" and managed runtime.
make_main_data() {
    mkdir -p "$1"
    cp -r "$SAMPLE/SampleGame_Data/mainData" "$SAMPLE/SampleGame_Data/Mono" "$SAMPLE/SampleGame_Data/Managed" "$1/"
}

# How long (tenths of a second) a signalled player may take to end. A sanitizer build takes some 10 s from
# SIGINT to its exit on a loaded machine: the bound only stops a player that hangs.
ENDING_TENTHS=1200

# Runs the player $1 with the remaining arguments until the file UNTIL_FILE (default: its output,
# $WORK/out.txt) holds UNTIL_COUNT (default 1) lines with UNTIL_TEXT (default: the first frame's report of
# the sample game's script, which every data folder made by make_main_data runs), at most 120 s (a loaded
# machine plays slowly), or, when RUN_SECONDS is set, for that long; then sends SIGNAL (default INT);
# leaves the exit code in STATUS and the output in $WORK/out.txt. UNTIL_FILE must hold no earlier run's
# lines.
SIGNAL=INT
FIRST_FRAME="Sample game: frame 1 time"
run_and_signal() {
    player=$1
    shift
    # Emptied here, not by the redirection, which happens in the child: the start marker waited for must
    # not be the last run's (a signal sent before the player's handler exists ends or misses it).
    : > "$WORK/out.txt"
    "$player" "$@" >> "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
    if [ -n "${RUN_SECONDS-}" ]; then
        sleep "$RUN_SECONDS"
    else
        wait_for_text "${UNTIL_FILE:-$WORK/out.txt}" "${UNTIL_TEXT:-$FIRST_FRAME}" $pid 120 "${UNTIL_COUNT:-1}"
    fi
    kill -s $SIGNAL $pid 2>/dev/null
    end_within $ENDING_TENTHS $pid || fail "$player did not end after SIG$SIGNAL"
    wait $pid
    STATUS=$?
}

# ---- no data folder: exit code 1 with the reason ---------------------------------------------------------
make_game "$WORK/nodata" Game
"$WORK/nodata/Game" -batchmode > "$WORK/nodata.txt" 2>&1
status=$?
[ $status -eq 1 ] || fail "no data folder: exit code $status, not 1"
grep -qF "Data folder not found" "$WORK/nodata.txt" || fail "no data folder: no headline: $(cat "$WORK/nodata.txt")"
grep -qF "There should be 'Game_Data'" "$WORK/nodata.txt" || fail "no data folder: no details: $(cat "$WORK/nodata.txt")"
grep -qF "folder next to the executable" "$WORK/nodata.txt" || fail "no data folder: details cut"

# A data folder without "mainData" is no data folder.
mkdir -p "$WORK/nodata/Game_Data"
"$WORK/nodata/Game" -batchmode -nolog > "$WORK/nodata.txt" 2>&1
[ $? -eq 1 ] || fail "a data folder without mainData was accepted"

# ---- either rule finds the data folder; SIGINT and SIGTERM quit with exit code 0 -------------------------
make_game "$WORK/named" Game.x86_64
make_main_data "$WORK/named/Game_Data"
echo "stale text from an earlier run" > "$WORK/named/Game_Data/output_log.txt"
UNTIL_FILE="$WORK/named/Game_Data/output_log.txt" run_and_signal "$WORK/named/Game.x86_64" -batchmode
[ "$STATUS" -eq 0 ] || fail "<name>_Data: exit code $STATUS after SIGINT: $(cat "$WORK/out.txt")"
grep -q "Sanitizer\|runtime error:" "$WORK/out.txt" && fail "<name>_Data: $(cat "$WORK/out.txt")"
grep -qF "stale text" "$WORK/named/Game_Data/output_log.txt" 2>/dev/null && fail "the log was not emptied at start"
grep -qF "Initialize engine version" "$WORK/named/Game_Data/output_log.txt" 2>/dev/null ||
    fail "the log is not in the data folder's output_log.txt"
rm -f "$WORK/named/Game_Data/output_log.txt"

make_game "$WORK/plain" Game
make_main_data "$WORK/plain/Data"
SIGNAL=TERM run_and_signal "$WORK/plain/Game" -batchmode -nolog
[ "$STATUS" -eq 0 ] || fail "Data: exit code $STATUS after SIGTERM: $(cat "$WORK/out.txt")"
[ ! -e "$WORK/plain/Data/output_log.txt" ] || fail "-nolog: a log file was written"

# ---- the sample game as built: its shaders load with the first level; the broken one plays on ---------------
# Its download cache opens at start-up under the cache home, named after its company and product: the
# cache's expiration is refreshed and an expired cache beside it deleted.
CACHES="$XDG_CACHE_HOME/Zelta/WebPlayer/Cache"
mkdir -p "$CACHES/Zelta Samples_Sample Game" "$CACHES/Expired"
printf '1\n1\n0\n' > "$CACHES/Expired/__info"
UNTIL_FILE="$WORK/sample.log" run_and_signal "$SAMPLE/SampleGame" -batchmode -logfile "$WORK/sample.log"
[ ! -e "$CACHES/Expired" ] || fail "sample game: an expired download cache was kept"
expiration=$(head -1 "$CACHES/Zelta Samples_Sample Game/__info" 2>/dev/null)
[ "${expiration:-0}" -gt "$(date +%s)" ] || fail "sample game: its download cache was not refreshed: '$expiration'"
[ "$STATUS" -eq 0 ] || fail "sample game: exit code $STATUS: $(cat "$WORK/out.txt")"
# The sample's shader kept broken on purpose is named with where and why its parse stopped.
broken_shader_line="Unsupported: Game/Broken: line 6: Parse error: syntax error"
grep -qxF "$broken_shader_line" "$WORK/sample.log" ||
    fail "sample game: the broken shader was not reported: $(grep -F "Game/Broken" "$WORK/sample.log")"
# Application.persistentDataPath is made when a script first asks for it, not at start.
[ ! -e "$XDG_DATA_HOME" ] || fail "sample game: made at start: $(find "$XDG_DATA_HOME")"
grep -q "Sanitizer\|runtime error:" "$WORK/out.txt" && fail "sample game: $(cat "$WORK/out.txt")"
# Its shared assets hold a texture and a render texture: they load without a word.
TEXTURE_MESSAGES="Texture '|TextureFormat|No Texture memory|RenderTexture\.|Texture has"
grep -qE "$TEXTURE_MESSAGES" "$WORK/sample.log" &&
    fail "sample game: texture messages: $(grep -E "$TEXTURE_MESSAGES" "$WORK/sample.log")"

# ---- the log file options: "-logfile" and ZELTA_LOG_FILE; each is emptied at start -----------------------
echo "stale" > "$WORK/custom.log"
UNTIL_FILE="$WORK/custom.log" run_and_signal "$WORK/named/Game.x86_64" -batchmode -logfile "$WORK/custom.log"
[ "$STATUS" -eq 0 ] || fail "-logfile: exit code $STATUS"
grep -qF "stale" "$WORK/custom.log" 2>/dev/null && fail "-logfile: the log was not emptied at start"
grep -qF "Initialize engine version" "$WORK/custom.log" 2>/dev/null || fail "-logfile: the log is not in $WORK/custom.log"
[ ! -e "$WORK/named/Game_Data/output_log.txt" ] || fail "-logfile: output_log.txt was written as well"
rm -f "$WORK/custom.log"
echo "stale" > "$WORK/environment.log"
ZELTA_LOG_FILE="$WORK/environment.log" UNTIL_FILE="$WORK/environment.log" \
    run_and_signal "$WORK/named/Game.x86_64" -batchmode -logfile "$WORK/custom.log"
[ "$STATUS" -eq 0 ] || fail "ZELTA_LOG_FILE: exit code $STATUS"
grep -qF "stale" "$WORK/environment.log" 2>/dev/null && fail "ZELTA_LOG_FILE: the log was not emptied at start"
grep -qF "Initialize engine version" "$WORK/environment.log" 2>/dev/null || fail "ZELTA_LOG_FILE: the log is elsewhere"
[ ! -e "$WORK/custom.log" ] || fail "ZELTA_LOG_FILE: the -logfile path was written as well"

# A log path that names a folder is not deleted with the old log: the player runs, logging elsewhere.
mkdir -p "$WORK/logfolder"
run_and_signal "$WORK/named/Game.x86_64" -batchmode -logfile "$WORK/logfolder"
[ "$STATUS" -eq 0 ] || fail "-logfile naming a folder: exit code $STATUS"
[ -d "$WORK/logfolder" ] || fail "-logfile naming an empty folder: the folder was deleted"

# A log path naming something other than a regular file is written as it is, never replaced: a pipe
# with a reader gets the log; a pipe nobody reads is reported and the log goes to standard output.
# (A device such as /dev/null is the same case; a pipe shows it without touching the system's nodes.)
mkfifo "$WORK/read.fifo" "$WORK/unread.fifo"
cat "$WORK/read.fifo" > "$WORK/fifo-read.txt" &
reader=$!
UNTIL_FILE="$WORK/fifo-read.txt" run_and_signal "$WORK/named/Game.x86_64" -batchmode -logfile "$WORK/read.fifo"
[ "$STATUS" -eq 0 ] || fail "-logfile naming a pipe: exit code $STATUS"
[ -p "$WORK/read.fifo" ] || fail "-logfile naming a pipe: the pipe was replaced"
# The reader ends with the writer; on a replaced pipe it would wait for one for good.
end_within 50 $reader
wait $reader
grep -qF "Initialize engine version" "$WORK/fifo-read.txt" || fail "-logfile naming a pipe: the log is not in the pipe"
ZELTA_LOG_FILE="$WORK/unread.fifo" run_and_signal "$WORK/named/Game.x86_64" -batchmode
[ "$STATUS" -eq 0 ] || fail "ZELTA_LOG_FILE naming a pipe nobody reads: exit code $STATUS"
[ -p "$WORK/unread.fifo" ] || fail "ZELTA_LOG_FILE naming a pipe nobody reads: the pipe was replaced"
grep -qF "Could not open the log file '$WORK/unread.fifo'" "$WORK/out.txt" ||
    fail "ZELTA_LOG_FILE naming a pipe nobody reads: not reported: $(cat "$WORK/out.txt")"

# A log file that takes no bytes (a full disk): said once, and the log goes on on standard error.
if [ -c /dev/full ]; then
    run_and_signal "$WORK/named/Game.x86_64" -batchmode -logfile /dev/full
    [ "$STATUS" -eq 0 ] || fail "-logfile on a full disk: exit code $STATUS"
    [ "$(grep -cF "Could not write to the log file '/dev/full' (No space left on device); logging to standard error." \
        "$WORK/out.txt")" -eq 1 ] || fail "-logfile on a full disk: not said once: $(head -c 2000 "$WORK/out.txt")"
fi

# ---- the batch-mode window falls back to the headless drivers whatever SDL_VIDEODRIVER names ---------
for driver in x11 no-such-driver; do
    SDL_VIDEODRIVER=$driver run_and_signal "$WORK/named/Game.x86_64" -batchmode -nolog
    [ "$STATUS" -eq 0 ] || fail "SDL_VIDEODRIVER=$driver: exit code $STATUS: $(cat "$WORK/out.txt")"
done

# ---- single instance: a second start hands over to the first and ends with exit code 0 -------------------
# The instances meet in a runtime folder of the test's own, away from other runs of the same path (a
# short one: the socket's path must fit its address).
XDG_RUNTIME_DIR=$(mktemp -d /tmp/zelta-run.XXXXXX) || exit 1
export XDG_RUNTIME_DIR
"$WORK/named/Game.x86_64" -batchmode -single-instance -logfile "$WORK/first.log" > "$WORK/first.txt" 2>&1 &
first=$!
# A later start waits 200 ms for the first one's answer, which comes from its message loop: wait until
# the first instance answers an identity request of its own (at most 60 s).
"$PYTHON" - "$XDG_RUNTIME_DIR" <<'PY' || fail "single instance: the first instance never answered: $(cat "$WORK/first.txt")"
import glob, socket, struct, sys, time
deadline = time.time() + 60
while time.time() < deadline:
    for path in glob.glob(sys.argv[1] + "/*.socket"):
        try:
            probe = socket.socket(socket.AF_UNIX)
            probe.settimeout(max(0.1, deadline - time.time()))
            probe.connect(path)
            probe.sendall(b"I" + struct.pack("<I", 0))
            if len(probe.recv(4)) == 4:
                sys.exit(0)
        except OSError:
            pass
    time.sleep(0.05)
sys.exit(1)
PY
# The first instance has 200 ms to answer a later start; on a loaded machine (a sanitizer build beside
# other tests) its frame can take longer, and the later start then rightly runs on its own. Such a start
# is ended and the hand-over tried again: what is checked is that an answer in time hands over.
for attempt in 1 2 3 4 5; do
    "$WORK/named/Game.x86_64" -batchmode -single-instance -nolog > "$WORK/second.txt" 2>&1 &
    second=$!
    wait_for_text "$WORK/second.txt" "did not answer" $second 60
    kill -0 $second 2>/dev/null || break
    kill -s KILL $second
    wait $second 2>/dev/null
done
end_within 600 $second
wait $second
status=$?
[ $status -eq 0 ] || fail "single instance: the second start ended with $status: $(cat "$WORK/second.txt")"
kill -0 $first 2>/dev/null || fail "single instance: the first instance ended"
# A first instance that does not answer (stopped here) is given up on, with a line in the log, and the
# later start runs on its own.
kill -s STOP $first
run_and_signal "$WORK/named/Game.x86_64" -batchmode -single-instance -nolog
kill -s CONT $first
[ "$STATUS" -eq 0 ] || fail "single instance: a start beside a stopped first instance ended with $STATUS"
grep -qF "Single instance: another instance is running but did not answer" "$WORK/out.txt" ||
    fail "single instance: giving up on a stopped first instance was not logged: $(cat "$WORK/out.txt")"
kill -s INT $first 2>/dev/null
wait $first
status=$?
[ $status -eq 0 ] || fail "single instance: the first instance ended with $status after SIGINT"
rm -rf "$XDG_RUNTIME_DIR"
unset XDG_RUNTIME_DIR

# ---- no managed runtime: exit code 1 -------------------------------------------------------------------
rm -rf "$WORK/plain/Data/Mono"
"$WORK/plain/Game" -batchmode -nolog > "$WORK/nomono.txt" 2>&1
[ $? -eq 1 ] || fail "no managed runtime: not exit code 1"
grep -qF "Failed to load mono" "$WORK/nomono.txt" || fail "no managed runtime: $(cat "$WORK/nomono.txt")"
# With a log file chosen but not open yet, the error reaches standard error too.
"$WORK/plain/Game" -batchmode > /dev/null 2> "$WORK/nomono-stderr.txt"
[ $? -eq 1 ] || fail "no managed runtime, with a log file: not exit code 1"
grep -qF "Failed to load mono" "$WORK/nomono-stderr.txt" || fail "no managed runtime: nothing on standard error"

# ---- a "mainData" without the global managers: exit code 1 with the loader's reason ---------------------
printf 'object GameObject 1 { m_Name = "Alone" }\n' > "$WORK/alone.txt"
"$TOOL" build "$WORK/alone.txt" "$WORK/plain/Data/mainData" || fail "assettool could not build mainData"
cp -r "$SAMPLE/SampleGame_Data/Mono" "$WORK/plain/Data/"
"$WORK/plain/Game" -batchmode -nolog > "$WORK/nomanagers.txt" 2>&1
[ $? -eq 1 ] || fail "no global managers: not exit code 1"
grep -qF "Failed to initialize player" "$WORK/nomanagers.txt" &&
    grep -qF "Could not preload global game manager #0" "$WORK/nomanagers.txt" ||
    fail "no global managers: $(cat "$WORK/nomanagers.txt")"
"$WORK/plain/Game" -batchmode > /dev/null 2> "$WORK/nomanagers-stderr.txt"
[ $? -eq 1 ] || fail "no global managers, with a log file: not exit code 1"
grep -qF "Failed to initialize player" "$WORK/nomanagers-stderr.txt" ||
    fail "no global managers: nothing on standard error"
# A start-up that fails before the log file opened leaves its reasons in the log file named too.
"$WORK/plain/Game" -batchmode -logfile "$WORK/failed.log" > /dev/null 2>&1
[ $? -eq 1 ] || fail "no global managers, with -logfile: not exit code 1"
grep -qF "Could not preload global game manager #0" "$WORK/failed.log" &&
    grep -qF "Failed to initialize player" "$WORK/failed.log" ||
    fail "no global managers, with -logfile: the log file lacks the reasons: $(cat "$WORK/failed.log" 2>&1)"

# ---- a stored time scale out of range is refused: the player runs its frames and quits on SIGINT ----------
cat > "$WORK/timescale.txt" << 'EOF'
object PlayerSettings 1 { }
object InputManager 2 { }
object TagManager 3 { }
object AudioManager 4 { }
object ScriptMapper 5 { }
object MonoManager 6 { }
object RenderManager 7 { }
object TimeManager 8 { m_TimeScale = inf }
object AnimationManager 9 { }
object DelayedCallManager 10 { }
object PhysicsManager 11 { }
object BuildSettings 12 { levels = [ "Assets/Scenes/Main.zelta" ] }
object QualitySettings 13 { }
object ResourceManager 14 { }
object NetworkManager 15 { }
object MasterServerInterface 16 { }
object NavMeshLayers 17 { }
EOF
make_game "$WORK/timescale" Game
make_main_data "$WORK/timescale/Data"
"$TOOL" build "$WORK/timescale.txt" "$WORK/timescale/Data/mainData" || fail "assettool could not build mainData"
RUN_SECONDS=2 run_and_signal "$WORK/timescale/Game" -batchmode -nolog
[ "$STATUS" -eq 0 ] || fail "time scale inf: exit code $STATUS after SIGINT: $(cat "$WORK/out.txt")"
grep -qF "Time.timeScale is out of range. Needs to be between 0.01 and 100." "$WORK/out.txt" ||
    fail "time scale inf: the stored scale was not refused: $(cat "$WORK/out.txt")"

# ---- the sample game: runs in batch mode, quits on SIGINT with exit code 0, logs no error -----------------
mkdir -p "$WORK/sample" && place_executable "$SAMPLE/SampleGame" "$WORK/sample/SampleGame" &&
    cp -r "$SAMPLE/libZeltaScreenSelector.so" "$SAMPLE/SampleGame_Data" "$WORK/sample/"
# Until level 1 was added, about two seconds of game time in: the checks below read what comes before it.
# (Game time lags the clock on a loaded machine, where a frame may take longer than the longest step.)
log="$WORK/sample/SampleGame_Data/output_log.txt"
UNTIL_FILE=$log UNTIL_TEXT="Sample game: level 1 added to level" run_and_signal "$WORK/sample/SampleGame" -batchmode
[ "$STATUS" -eq 0 ] || fail "sample game: exit code $STATUS: $(cat "$WORK/out.txt")"
# The line that names the sample's broken shader says its parse error on purpose.
cat "$WORK/out.txt" "$log" 2>/dev/null | grep -vxF "$broken_shader_line" > "$WORK/sample-all.txt"
# The managed runtime starts with the version it has: no warning about another.
grep -qF "requested runtime version" "$WORK/sample-all.txt" &&
    fail "sample game: $(grep -F "requested runtime version" "$WORK/sample-all.txt" | head -1)"
grep -qi "error\|Sanitizer\|runtime error:\|Crash\|has invalid" "$WORK/sample-all.txt" &&
    fail "sample game: errors logged: $(grep -i "error\|Sanitizer\|Crash\|has invalid" "$WORK/sample-all.txt" | head -5)"

# The start-up lines in start-up order: the managed runtime (before the player settings choose the log,
# so on standard output), then the engine and its graphics device, the null device in batch mode.
in_order() {
    file=$1
    shift
    previous=0
    for text in "$@"; do
        line=$(grep -nF -m1 "$text" "$file" | cut -d: -f1)
        if [ -z "$line" ]; then
            fail "sample game: \"$text\" missing from $(basename "$file")"
            return
        fi
        [ "$line" -gt "$previous" ] || fail "sample game: \"$text\" out of order in $(basename "$file")"
        previous=$line
    done
}
in_order "$WORK/out.txt" "Mono path[0] = '$WORK/sample/SampleGame_Data/Managed'" \
    "Mono path[1] = '$WORK/sample/SampleGame_Data/Mono'" "Mono config path = '$WORK/sample/SampleGame_Data/Mono/etc'"
# The script manager loads the assemblies it names when the global managers are loaded.
in_order "$WORK/sample-all.txt" "Begin MonoManager ReloadAssembly" \
    "Loading $WORK/sample/SampleGame_Data/Managed/ZeltaEngine.dll into Zelta Child Domain" \
    "Loading $WORK/sample/SampleGame_Data/Managed/Assembly-CSharp.dll into Zelta Child Domain" \
    "Completed reload, in"
# The player's script: its calls in the engine's order, the coroutine a frame and then a second after
# Start, one exception entry naming the throwing method and its caller, and updates after it.
in_order "$log" "PlayerController: Awake" "PlayerController: OnEnable" "PlayerController: Start" \
    "PlayerController: first Update" "PlayerController: Start resumed a frame later" \
    "InvalidOperationException: The player stumbled on purpose" "PlayerController:Stumble() (at " \
    "PlayerController:Update() (at " "PlayerController: Update goes on after the exception" \
    "PlayerController: Start resumed a second later"
# Each frame of the exception names its place in the script's source.
script_source="$(dirname "$0")/../../SampleGame/Scripts/SampleGame.cs"
throw_line=$(grep -n "The player stumbled on purpose" "$script_source" | cut -d: -f1)
call_line=$(grep -n "^ *Stumble();" "$script_source" | cut -d: -f1)
grep -F "PlayerController:Stumble() (at " "$log" | grep -qF "SampleGame.cs:$throw_line)" &&
    grep -F "PlayerController:Update() (at " "$log" | grep -qF "SampleGame.cs:$call_line)" ||
    fail "sample game: the exception's frames lack their script file and line"
# The player's script fields, read from the data folder as the description sets them.
in_order "$log" "PlayerController: Start" \
    "PlayerController: brave=True lives=3 score=1250 speed=4.5 precision=0.125 motto=onward mood=Eager rank=Veteran" \
    "PlayerController: spawn=1,0.5,-2 tint=1,0.5,0.25,1 badge=1,2,3,4 mask=5" \
    "PlayerController: crate=CrateReporter checkpoints= 3 1 4 route= gate@0,0,5 tower@2,8,5 jump=curve glow=gradient"
# The tool's dump shows the same values from the file.
"$TOOL" dump --json "$SAMPLE/SampleGame_Data/mainData" > "$WORK/maindata.json" 2>/dev/null
for field in '"brave": 1, "lives": 3, "score": 1250, "speed": 4.5, "precision": 0.125, "motto": "onward"' \
    '"mood": 7, "rank": 20' '"crate": {"m_FileID": 0, "m_PathID": 118}, "checkpoints": [3, 1, 4]' \
    '"route": [{"label": "gate", "position": {"x": 0, "y": 0, "z": 5}}'; do
    tr -d '\n' < "$WORK/maindata.json" | sed 's/  */ /g; s/\[ /[/g; s/{ /{/g; s/ }/}/g; s/ \]/]/g' |
        grep -qF "$field" || fail "assettool dump: $field missing"
done
# A script the game's assemblies do not have, or a field its class does not have, is refused with the
# line; nothing is written.
script_error() {
    printf '%s\n' "$2" > "$WORK/script.txt"
    if "$TOOL" build --managed "$SAMPLE/SampleGame_Data" "$WORK/script.txt" "$WORK/script.assets" \
        2> "$WORK/script.err"; then
        fail "script description accepted: $2"
    elif ! grep -qF -- "$1" "$WORK/script.err"; then
        fail "script description: expected '$1' in: $(cat "$WORK/script.err")"
    fi
    [ ! -e "$WORK/script.assets" ] || fail "script description left a file: $2"
}
script_error "script.txt:2: no script class 'Missing' in 'Assembly-CSharp.dll'" 'object MonoScript 1 { m_ClassName = "Missing" m_AssemblyName = "Assembly-CSharp.dll" }
object MonoBehaviour 2 { m_Script = @1 }'
# The reason is the tool's alone: no engine complaint about a script file without a name comes first.
! grep -qF "script file named ''" "$WORK/script.err" ||
    fail "script description: an unnamed script file is reported before the reason: $(cat "$WORK/script.err")"
script_error "script.txt:3: MonoBehaviour has no field 'courage'" 'object MonoScript 1 { m_ClassName = "PlayerController" m_AssemblyName = "Assembly-CSharp.dll" }
object MonoBehaviour 2 { m_Script = @1
courage = 1 }'
[ "$(grep -c "The player stumbled on purpose" "$log")" -eq 1 ] ||
    fail "sample game: the script exception was not logged exactly once"
# The crate's script hears its landing on the static ground, with the contacts of the collision.
grep -qE "Crate: landed on a static collider \([1-9][0-9]* contact points\)" "$log" ||
    fail "sample game: the crate's OnCollisionEnter was not logged"
# The legacy sparks fall onto the ground's collider, and their script hears the first hit.
grep -qF "Sparks: first OnParticleCollision with Ground Terrain" "$log" ||
    fail "sample game: the sparks' OnParticleCollision was not logged"
# The windmill's Animation loops its clip through the real loop: every height its script logs after the
# animation step is the clip's Hermite value at that frame's time (zero slopes: 1 + smoothstep, mirrored
# in the second second).
"$PYTHON" - "$log" <<'PY' || fail "sample game: the windmill's heights do not follow its clip"
import re, sys
rows = [(float(t), float(h)) for t, h in re.findall(r"Windmill: time (\S+) height (\S+)", open(sys.argv[1]).read())]
def height(t):
    u = t % 2.0
    s = min(u, 2.0 - u)
    return 1.0 + s * s * (3.0 - 2.0 * s)
sys.exit(0 if len(rows) == 20 and all(abs(h - height(t)) < 1e-4 for t, h in rows) else 1)
PY
# The clip's event at one second calls the windmill script's method with its float.
grep -qF "Windmill: turned at height 2" "$log" || fail "sample game: the windmill's animation event was not called"

# The game's own script reports the clocks and the input, adds level 1 to level 0 by index a few seconds in,
# and the game runs on until SIGINT (Escape, which quits through the script, is tested in-process).
in_order "$log" "Sample game: frame 1 time" "Sample game: loading level 1 of 2" \
    "Sample game: level 1 added to level 0"

# A developer's pause for a debugger (asked for even with an empty value) never holds a headless run.
export ZELTA_GIVE_CHANCE_TO_ATTACH_DEBUGGER=
rm -f "$log"
UNTIL_FILE=$log run_and_signal "$WORK/sample/SampleGame" -batchmode
unset ZELTA_GIVE_CHANCE_TO_ATTACH_DEBUGGER
[ "$STATUS" -eq 0 ] || fail "debugger pause: exit code $STATUS: $(cat "$WORK/out.txt")"
grep -qF "You can attach a debugger now if you want" "$WORK/out.txt" || fail "debugger pause: no notice"
in_order "$log" "Initialize engine version: 4.1.3f3" "Forcing GfxDevice: 4" "NullGfxDevice:" "Renderer: Null Device"

# ---- the sample game's multiplayer section: a server and a client through our master server -----------
# Each process is ended once its log shows what is checked; the client leaves by itself once it saw it all.
"$SAMPLE/masterserver" --bind 127.0.0.1 > "$WORK/masterserver.txt" 2>&1 &
master=$!
wait_for_text "$WORK/masterserver.txt" "masterserver port " $master 30
master_port=$(sed -n 's/^masterserver port //p' "$WORK/masterserver.txt")
net_server_log="$WORK/net-server.log"
net_client_log="$WORK/net-client.log"
"$WORK/sample/SampleGame" -batchmode -logfile "$net_server_log" -network-role server -master-port "$master_port" \
    > "$WORK/net-server-out.txt" 2>&1 &
net_server=$!
wait_for_text "$net_server_log" "Network sample: master server: RegistrationSucceeded" $net_server 120
"$WORK/sample/SampleGame" -batchmode -logfile "$net_client_log" -network-role client -master-port "$master_port" \
    > "$WORK/net-client-out.txt" 2>&1 &
net_client=$!
wait_for_text "$net_client_log" "Network sample: disconnected from the server" $net_client 120
wait_for_text "$net_server_log" "Network sample: OnPlayerDisconnected" $net_server 30
for process in $net_client $net_server; do
    kill -s INT $process 2>/dev/null
    end_within $ENDING_TENTHS $process || fail "multiplayer: a sample game did not end after SIGINT"
    wait $process
    status=$?
    [ $status -eq 0 ] || fail "multiplayer: a sample game's exit code $status, not 0"
done
kill -s TERM $master
wait $master
status=$?
[ $status -eq 0 ] || fail "multiplayer: masterserver's exit code $status, not 0"
server_port=$(sed -n 's/^Network sample: server listening on port //p' "$net_server_log")
[ -n "$server_port" ] || fail "multiplayer: the server did not start: $(grep -F "Network sample" "$net_server_log")"
# The host lists the server's own addresses (loopback only when it has no other), then its port.
grep -qE "Network sample: host Zelta Sample at [0-9.]+(,[0-9.]+)*:$server_port\$" "$net_client_log" ||
    fail "multiplayer: the host's addresses and port $server_port not listed: $(grep -F "Network sample: host" "$net_client_log")"
in_order "$net_client_log" "Network sample: host Zelta Sample at " \
    "Network sample: connected to the server as 1" "Network sample: RPC FromServer \"welcome\" from 0" \
    "Network sample: disconnecting" "Network sample: disconnected from the server"
# The synchronised cubes stand where the server left them (within 0.01), after moving there.
for cube in "Net Reliable Cube (ReliableDeltaCompressed)" "Net Unreliable Cube (Unreliable)"; do
    grep -F "Network sample: $cube on its mark" "$net_client_log" | grep -qE "after ([2-9]|[1-9][0-9]+) moves" ||
        fail "multiplayer: $cube not seen moving to its mark: $(grep -F "Network sample" "$net_client_log")"
done
# The spawn (the whole prefab hierarchy) has the view ID the server gave it, on both sides, and goes on both.
spawn="Network Spawn(Clone) with view AllocatedID: 1"
for side in "$net_server_log" "$net_client_log"; do
    in_order "$side" "Network sample: instantiated $spawn at (0.000, 1.000, 0.000), its child Network Spawn Child" "Network sample: destroyed $spawn"
done
in_order "$net_server_log" "Network sample: player 1 connected" "Network sample: RPC FromClient \"the spawn came\" from 1" \
    "Network sample: OnPlayerDisconnected 1"
cat "$WORK/net-server-out.txt" "$WORK/net-client-out.txt" "$net_server_log" "$net_client_log" | grep -vxF "$broken_shader_line" |
    grep -qi "error\|Sanitizer\|runtime error:\|Crash\|malformed" && fail "multiplayer: errors logged: $(cat \
    "$WORK/net-server-out.txt" "$WORK/net-client-out.txt" "$net_server_log" "$net_client_log" | grep -vxF "$broken_shader_line" |
    grep -i "error\|Sanitizer\|runtime error:\|Crash\|malformed" | head -5)"

# ---- a level holding one object of each physics class loads and simulates without errors ---------------
make_game "$WORK/physics" Game
make_main_data "$WORK/physics/Data"
"$TOOL" build --managed "$SAMPLE/SampleGame_Data" "$(dirname "$0")/PhysicsClassesLevel.txt" "$WORK/physics/Data/mainData" ||
    fail "assettool could not build the physics level"
UNTIL_FILE="$WORK/physics.log" UNTIL_TEXT="Crate: landed on a static collider" UNTIL_COUNT=2 \
    run_and_signal "$WORK/physics/Game" -batchmode -logfile "$WORK/physics.log"
[ "$STATUS" -eq 0 ] || fail "physics level: exit code $STATUS: $(cat "$WORK/out.txt")"
cat "$WORK/out.txt" "$WORK/physics.log" 2>/dev/null > "$WORK/physics-all.txt"
grep -qi "error\|Sanitizer\|runtime error:\|Crash\|has invalid\|illegal\|Could not" "$WORK/physics-all.txt" &&
    fail "physics level: $(grep -i "error\|Sanitizer\|Crash\|has invalid\|illegal\|Could not" "$WORK/physics-all.txt" | head -5)"
[ "$(grep -cF "Crate: landed on a static collider" "$WORK/physics.log")" -eq 2 ] ||
    fail "physics level: the crates did not land on the ground and on the mesh collider"
# ---- the sample game with a display: Direct3D is missing, OpenGL draws in the window, SIGINT ends it ------
if command -v Xvfb >/dev/null 2>&1; then
    # -fbdir: the server keeps its screen in "$WORK/Xvfb_screen0" (an XWD image), read back below.
    # -noreset: the server would reset when the game leaves, and the next player could connect during it.
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset -fbdir "$WORK" 5>"$WORK/xvfb.display" >/dev/null 2>&1 &
    xvfb=$!
    wait_for_text "$WORK/xvfb.display" "" $xvfb 10
    export DISPLAY=":$(cat "$WORK/xvfb.display")"
    rm -f "$log"
    # The screen while level 0 shows, into $1 (the window's geometry into X, Y, WIDTH and HEIGHT): taken
    # once the windmill has logged a few frames, and kept (shown=yes) only when level 1 was not yet asked
    # for when it was taken (its frames come after that line).
    grab_level0_screen() {
        shown=""
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if wait_for_text "$log" "Windmill: time" $pid 30 4 && ! grep -qF "Sample game: loading level 1" "$log"; then
            cp "$WORK/Xvfb_screen0" "$1"
            grep -qF "Sample game: loading level 1" "$log" || shown=yes
        fi
    }
    # F12 in the game's window, then the wait for the screenshot its script writes.
    press_f12_for_screenshot() {
        xdotool windowfocus --sync "$window" 2>/dev/null
        [ -z "${1-}" ] || sleep "$1"
        xdotool key F12
        wait_for_screenshot "$WORK/sample/SampleGame_Data/shot.png" $pid 60
    }
    # Mesa's software rasterizer keeps a few internal blocks past its end, and its driver is unloaded
    # before the leak check can name them: this run checks memory errors, not leaks (sanitizer builds).
    asan_options=${ASAN_OPTIONS-}
    export ASAN_OPTIONS=detect_leaks=0
    # F12 in the game's window: its script asks for "shot.png", written into the data folder.
    rm -f "$WORK/sample/SampleGame_Data/shot.png"
    # The sound goes to OpenAL Soft's wave writer: the tone the game plays on awake, then the radio, land in
    # a file.
    printf 'drivers = wave\n[wave]\nfile = %s\n' "$WORK/sound.wav" > "$WORK/alsoft.conf"
    rm -f "$WORK/sound.wav"
    : > "$WORK/out.txt"
    # The camera is held on its first view: the pictures below find objects where that view shows them.
    ALSOFT_CONF="$WORK/alsoft.conf" "$WORK/sample/SampleGame" -hold-camera >> "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sample Game$' 2>/dev/null | head -1)
    shown_at=$(date +%s%N)
    shown=""
    [ -z "$window" ] || grab_level0_screen "$WORK/screen.xwd"
    if [ -n "$window" ]; then
        press_f12_for_screenshot 1
        # What a user sees for the rest of the run: the screen each second from 1 s to 9 s after the
        # window showed (level 1 comes in about 2 s after the start). A loaded machine draws fewer than
        # 60 frames a second: each picture also waits for the game's next report (one every 60 frames,
        # at most 60 s), so that the pictures stay about 60 frames apart.
        # The walker's and the door's picture before: the screen as the walker logs its first step (it
        # has come and not yet reached the door), copied at once by a watcher beside the pictures below.
        (
            wait_for_text "$log" "Walker: step 1" $pid 60
            cp "$WORK/Xvfb_screen0" "$WORK/screen-climbing.xwd"
        ) &
        climbing=$!
        # The movie's pictures: the pictures a second apart above are each paced by the game's reports, and
        # a slow player (a sanitizer build) reports every 3 s or so, two turns of the movie's 1.5 s loop,
        # so that they may all catch one or two of its pictures. The movie plays on its sound's clock,
        # the wall clock: eight more grabs, 0.3 s apart from the picture at 2 s on and each of a frame
        # drawn after the one before, fall on several places of the loop however fast the game draws.
        grab_movie() {
            previous="$WORK/screen-2.xwd"
            for grab in 1 2 3 4 5 6 7 8; do
                sleep 0.3
                tries=0
                cp "$WORK/Xvfb_screen0" "$WORK/movie-$grab.xwd"
                while cmp -s "$previous" "$WORK/movie-$grab.xwd" && [ $tries -lt 200 ] && kill -0 $pid 2>/dev/null; do
                    sleep 0.05
                    cp "$WORK/Xvfb_screen0" "$WORK/movie-$grab.xwd"
                    tries=$((tries + 1))
                done
                previous="$WORK/movie-$grab.xwd"
            done
        }
        movie=""
        reports=$(grep -cF "Sample game: frame " "$log")
        for second in 1 2 3 4 5 6 7 8 9; do
            remaining=$((second * 1000000000 - ($(date +%s%N) - shown_at)))
            [ $remaining -le 0 ] || sleep "$((remaining / 1000000000)).$(printf %09d $((remaining % 1000000000)))"
            # The pictures after the walker climbed (4 s) and after it opened the door (8 s): it walks by
            # game time, which a loaded machine runs slower than the wall clock, and logs its steps and
            # "Door: open at" when it stops. Those pictures wait for the line and then for a frame
            # report after it, so that what the line tells is drawn.
            event=""
            [ $second -eq 4 ] && event="Walker: step 3"
            [ $second -eq 8 ] && event="Door: open at"
            if [ -n "$event" ]; then
                wait_for_text "$log" "$event" $pid 60
                after_event=$(($(grep -cF "Sample game: frame " "$log") + 1))
                [ $after_event -le $((reports + second)) ] || reports=$((after_event - second))
            fi
            wait_for_text "$log" "Sample game: frame " $pid 60 $((reports + second))
            cp "$WORK/Xvfb_screen0" "$WORK/screen-$second.xwd"
            if [ $second -eq 2 ]; then
                grab_movie &
                movie=$!
            fi
        done
        wait $climbing $movie
    fi
    kill -s $SIGNAL $pid 2>/dev/null
    end_within $ENDING_TENTHS $pid || fail "sample game on OpenGL did not end after SIG$SIGNAL"
    wait $pid
    STATUS=$?
    export ASAN_OPTIONS="$asan_options"
    [ -n "$window" ] || fail "sample game on OpenGL: no window named 'Sample Game'"
    head -c 8 "$WORK/sample/SampleGame_Data/shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n' |
        grep -q "^89504e470d0a1a0a$" || fail "sample game on OpenGL: F12 wrote no PNG screenshot"
    grep -qF "Sample game: F12 pressed, screenshot shot.png" "$log" ||
        fail "sample game on OpenGL: the script did not see F12"
    # The tone and the movie's sound of level 0 at their levels; the radio of level 1 heard filtered in the
    # windows its script logged.
    "$PYTHON" "$(dirname "$0")/SampleGameSound.py" "$WORK/sound.wav" "$log" >/dev/null ||
        fail "sample game on OpenGL: the tone, the movie or the radio was not written as played"
    if [ -n "$shown" ]; then
        "$PYTHON" "$(dirname "$0")/SampleGameLevel0.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$(dirname "$0")/../../SampleGame/Textures/Clay.png" ||
            fail "sample game on OpenGL: level 0 does not show as lit and drawn (lit quad, background, script's mesh, render texture, GL lines)"
    else
        fail "sample game on OpenGL: level 0 was not seen on the screen"
    fi
    if [ -n "$window" ]; then
        "$PYTHON" - "$WORK" "$X" "$Y" "$WIDTH" "$HEIGHT" "$shown" "$(dirname "$0")/../../SampleGame/Movie" <<'CHECK' || fail "sample game on OpenGL: the scene does not live"
import math, struct, sys
work, left, top, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
level_zero_shown = sys.argv[6] == "yes"
sys.path.insert(0, sys.argv[7])
import DrawMovieFrames as movie
def window(second, prefix="screen-"):
    data = open("%s/%s%s.xwd" % (work, prefix, second), "rb").read()
    header = struct.unpack(">25I", data[:100])
    pixels, bytes_per_line = header[0] + 12 * header[19], header[12]
    rows = []
    for y in range(height):
        at = pixels + (top + y) * bytes_per_line + 4 * left
        rows.append(data[at:at + 4 * width])
    return rows
def pixel(rows, x, y):
    b, g, r = rows[y][4 * x:4 * x + 3]
    return r, g, b
# A world point on the screen: the camera at (0, 1, -10) looks down +z with a 60 degree field of view.
half = math.tan(math.radians(30.0))
def screen(x, y, z):
    distance = z + 10.0
    return (int((1.0 + x / (distance * half * width / height)) * width / 2.0),
            int((1.0 - (y - 1.0) / (distance * half)) * height / 2.0))
# Where things move (SampleGame.folder): the turning rock about (0, 0.7, 0), the crate's drop at x = 5, z = -1
# from above the picture down to the ground, the windmill's sails (1.4 m) about (-5, 1 to 2, 0); level 1's
# walker climbing its steps at x = 2.5 about z = -4 from 1 to 4 s after it came, and the door it opens
# (x 2 to 3, y 1 to 2.7, z = -1.6) from about 4 s after.
# The movie quad's right half (the quad about (-2.5, 1.2, -5); the figure stands before its left half and
# its sparks fly about its middle) is checked below on its own.
def box(low, high):
    (x0, y1), (x1, y0) = screen(*low), screen(*high)
    return max(0, x0), max(0, y0), min(width, x1), min(height, y1)
regions = {"rock": box((-1.0, -0.1, 0), (1.1, 1.6, 0)), "windmill": box((-6.5, -0.5, 0), (-3.5, 3.5, 0))}
# The crate rests for part of every two seconds and is put back up on the second, so a given pair of
# pictures a second apart may both show it resting: over the nine pictures it moves in at least two pairs.
crate_region = box((4.3, 0, -1), (5.7, 7.0, -1))
movie_region = box((-2.4, 0.8, -5), (-2.05, 1.6, -5))
# Each is compared between the picture at its first step and the one after its event (4 s, 8 s).
level_one = {"walker": (4, box((1.9, 0.0, -4.0), (3.1, 2.6, -4.0))),
             "door": (8, box((2.0, 1.1, -1.6), (3.0, 2.6, -1.6)))}
def changed(a, b, region):
    x0, y0, x1, y1 = region
    return sum(a[y][4 * x:4 * x + 3] != b[y][4 * x:4 * x + 3] for y in range(y0, y1, 2) for x in range(x0, x1, 2))
f32 = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
background = tuple(int(round(f32(f32(c) * 255.0))) for c in (0.1, 0.2, 0.3))
shots = {second: window(second) for second in range(1, 10)}
climbing = window("climbing")
problems = []
for second, rows in shots.items():
    # The camera's picture, never a window left without one.
    if pixel(rows, width - 40, 20) != background:
        problems.append("at %d s the corner is %s, not the camera's background" % (second, pixel(rows, width - 40, 20)))
    # Never a frozen frame: each second the picture moves.
    if second > 1 and changed(shots[second - 1], rows, (0, 0, width, height)) == 0:
        problems.append("the picture at %d s is the one at %d s" % (second, second - 1))
for second in (3, 8):
    for name, region in regions.items():
        if changed(shots[second], shots[second + 1], region) < 20:
            problems.append("the %s did not move between %d s and %d s" % (name, second, second + 1))
crate_moves = sum(changed(shots[second], shots[second + 1], crate_region) >= 20 for second in range(1, 9))
if crate_moves < 2:
    problems.append("the crate moved between %d of the pictures a second apart, not 2 or more" % crate_moves)
# Each grab of the movie from 2 s on (the first may catch the level loading) shows one of its pictures:
# the quad spans x -3 to -2 and y 0.7 to 1.7 (its texture's u and v), so a screen pixel of it maps to a
# picture pixel. Most of them are near that picture's colour; the filtering of the texture blurs the bar's
# edges. The movie plays: the grabs show at least three of its pictures. (Grabs a second apart may show
# one picture, as the 1.5 s loop and a loaded machine's pace allow: the grabs 0.3 s apart see more.)
def world(sx, sy):
    distance = 5.0
    return ((2.0 * (sx + 0.5) / width - 1.0) * distance * half * width / height,
            1.0 + (1.0 - 2.0 * (sy + 0.5) / height) * distance * half)
def near_rows(rows, frame):
    # Per checked screen row of the quad: how many of its pixels are near that picture's colour, of how many.
    x0, y0, x1, y1 = movie_region
    counts = []
    for sy in range(y0, y1, 2):
        near = total = 0
        for sx in range(x0, x1, 2):
            x, y = world(sx, sy)
            source = movie.picture_pixel(frame, int((x + 3.0) * movie.SIZE), int((1.7 - y) * movie.SIZE))
            near += max(abs(a - b) for a, b in zip(pixel(rows, sx, sy), source)) <= 40
            total += 1
        counts.append((near, total))
    return counts
def near_picture(rows, frame):
    counts = near_rows(rows, frame)
    return sum(n for n, _ in counts) / max(sum(t for _, t in counts), 1)
# A screen copied while the window was being drawn holds the new frame's rows above the old one's: the
# quad's rows above some row near one picture and those below near another.
def torn_between_pictures(rows):
    per_frame = [near_rows(rows, frame) for frame in range(movie.FRAMES)]
    def near(counts):
        return sum(n for n, _ in counts) >= 0.8 * max(sum(t for _, t in counts), 1)
    return any(near(above[:split]) and near(below[split:])
               for split in range(1, len(per_frame[0]))
               for above in per_frame for below in per_frame)
# The eight grabs 0.3 s apart from 2 s on count with them where they are near a picture too (a grab
# copied while the window was being drawn may be torn; the pictures a second apart check the movie's
# every showing).
grabs = [(second, shots[second]) for second in range(2, 10)]
grabs += [(None, window(grab, "movie-")) for grab in range(1, 9)]
shown = set()
for second, rows in grabs:
    best = max(range(movie.FRAMES), key=lambda frame: near_picture(rows, frame))
    if near_picture(rows, best) < 0.8:
        if second is not None and not torn_between_pictures(rows):
            problems.append("the movie at %d s is near none of its pictures (at best %d%% of picture %d)" %
                            (second, 100 * near_picture(rows, best), best))
        continue
    # Pictures that look alike in the checked half count once.
    shown.add(tuple(movie.picture_pixel(best, x, y) for x in range(35, 61, 5) for y in range(5, 60, 5)))
if len(shown) < 3:
    problems.append("the movie showed %d picture(s) from 2 s to 9 s" % len(shown))
for name, (last, region) in level_one.items():
    if changed(climbing, shots[last], region) < 20:
        problems.append("the %s did not move between its first step and %d s" % (name, last))
# Level 0's "Nav Walker", a blue capsule standing from y = 0.05 to 1.65, walks from (4.5, 5) round its block
# to (2, 5). Its blue fills the middle of its start on level 0 alone and of its target at 9 s, once it
# arrived; by then level 1's landing, door and walker hide its start, not its target.
def walker_blue(rows, x, z):
    (x0, y1), (x1, y0) = screen(x - 0.1, 0.3, z), screen(x + 0.1, 0.7, z)
    shown = [pixel(rows, px, py) for py in range(y0, y1 + 1) for px in range(x0, x1 + 1)]
    return sum(b > 150 and b > r + 80 and b > g + 60 for r, g, b in shown) / len(shown)
if level_zero_shown:
    level_zero = window("", "screen")
    if walker_blue(level_zero, 4.5, 5) < 0.5 or walker_blue(level_zero, 2.0, 5) > 0.1:
        problems.append("the navigation walker is not at its start on level 0 (blue %.2f there, %.2f at its target)" %
                        (walker_blue(level_zero, 4.5, 5), walker_blue(level_zero, 2.0, 5)))
if walker_blue(shots[9], 2.0, 5) < 0.5 or walker_blue(shots[9], 4.5, 5) > 0.1:
    problems.append("the navigation walker did not reach its target by 9 s (blue %.2f there, %.2f at its start)" %
                    (walker_blue(shots[9], 2.0, 5), walker_blue(shots[9], 4.5, 5)))
# The bundle section's prefab, a unit cube at (-6, 3, 8) instantiated from the data folder's bundle
# through the download cache: by 9 s the middle half of its front face (z = 7.5) is its material's green
# (0.2, 0.8, 0.3) as the sun and the ambient light show it.
x0, y0, x1, y1 = box((-6.25, 2.75, 7.5), (-5.75, 3.25, 7.5))
off_colour = [pixel(shots[9], x, y) for y in range(y0, y1) for x in range(x0, x1)
              if max(abs(a - b) for a, b in zip(pixel(shots[9], x, y), (59, 220, 84))) > 12]
if x1 <= x0 or y1 <= y0 or off_colour:
    problems.append("the bundle's prefab does not fill its box (%d, %d)-(%d, %d) in green: %s" %
                    (x0, y0, x1, y1, off_colour[:3]))
sys.exit("; ".join(problems) if problems else 0)
CHECK
        "$PYTHON" "$(dirname "$0")/SampleGameProcedural.py" "$WORK" "$X" "$Y" "$WIDTH" "$HEIGHT" ||
            fail "sample game on OpenGL: the procedural quad does not show its graph, first tinted, then green"
    fi
    [ "$STATUS" -eq 0 ] || fail "sample game on OpenGL: exit code $STATUS: $(tail -5 "$WORK/out.txt")"
    grep -q "Sanitizer\|runtime error:\|Crash" "$WORK/out.txt" "$log" && fail "sample game on OpenGL: $(tail -5 "$log")"
    grep -qF "Default Shader has errors" "$log" && fail "sample game on OpenGL: the built-in error shader did not build"
    # The Linux player tries no Direct3D: one device client, straight on OpenGL.
    in_order "$log" "GfxDevice: creating device client; threaded=1" "OpenGL:" \
        "    Version:  OpenGL 4.5 [4.5 (Compatibility Profile) Mesa " "    Renderer: " "    Vendor:   " \
        "    VRAM:     " "    Extensions: GL_"
    grep -qF "D3D9 initialization" "$log" && fail "sample game on OpenGL: the Linux player tried Direct3D 9"
    [ "$(grep -cF "creating device client" "$log")" -eq 1 ] ||
        fail "sample game on OpenGL: $(grep -cF "creating device client" "$log") device clients made, not 1"
    # The sample game on an OpenGL ES device: $1 the option's name after "-force-", $2 the device kind,
    # $3 the device's name in messages, $4 its creation line, $5 its loader's line prefix.
    run_sample_on_es() {
        rm -f "$log" "$WORK/sample/SampleGame_Data/shot.png"
        : > "$WORK/out-$1.txt"
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
            "$WORK/sample/SampleGame" -force-$1 -hold-camera >> "$WORK/out-$1.txt" 2>&1 &
        pid=$!
        wait_for_start "$WORK/out-$1.txt" $pid
        window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sample Game$' 2>/dev/null | head -1)
        shown=""
        if [ -n "$window" ]; then
            grab_level0_screen "$WORK/screen-$1.xwd"
            press_f12_for_screenshot
        fi
        kill -s $SIGNAL $pid 2>/dev/null
        end_within $ENDING_TENTHS $pid || fail "sample game on $3 did not end after SIG$SIGNAL"
        wait $pid
        STATUS=$?
        [ -n "$window" ] || fail "sample game on $3: no window named 'Sample Game'"
        [ "$STATUS" -eq 0 ] || fail "sample game on $3: exit code $STATUS: $(tail -5 "$WORK/out-$1.txt")"
        grep -q "Sanitizer\|runtime error:\|Crash" "$WORK/out-$1.txt" "$log" &&
            fail "sample game on $3: $(tail -5 "$log")"
        # The loader writes its lines before the log is chosen, on standard output.
        grep -qF "  loaded $5: glClear" "$WORK/out-$1.txt" ||
            fail "sample game on $3: the loader did not load glClear"
        in_order "$log" "Forcing GfxDevice: $2" "$4"
        head -c 8 "$WORK/sample/SampleGame_Data/shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n' |
            grep -q "^89504e470d0a1a0a$" || fail "sample game on $3: F12 wrote no PNG screenshot"
        if [ -n "$shown" ]; then
            "$PYTHON" "$(dirname "$0")/SampleGameLevel0.py" "$WORK/screen-$1.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" \
                "$(dirname "$0")/../../SampleGame/Textures/Clay.png" ||
                fail "sample game on $3: level 0 does not show as OpenGL shows it"
        else
            fail "sample game on $3: level 0 was not seen on the screen"
        fi
    }
    # The same sample on each OpenGL ES device: level 0 shows as OpenGL shows it, F12 writes a PNG, and
    # SIGINT ends it with exit code 0. The ES driver stack keeps allocations at exit in modules it has
    # unloaded by then, which the leak checker can neither name nor suppress: these runs check no leaks
    # (the OpenGL runs do, for all but the ES devices).
    run_sample_on_es gles20 8 "OpenGL ES 2.0" "Creating OpenGLES2.0 graphics device" GLES2
    run_sample_on_es gles11 7 "OpenGL ES 1.1" "Creating OpenGLES1.x graphics device" GLES

    # Without the ES libraries a forced ES device is not made and the player draws through OpenGL. The
    # library path's libGLESv2.so.2 is no library, so the loader cannot open the system's either. The
    # player is ended once its device is logged. Like the OpenGL run, it checks no leaks (Mesa's).
    mkdir -p "$WORK/noes" && : > "$WORK/noes/libGLESv2.so.2"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        LD_LIBRARY_PATH="$WORK/noes${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" UNTIL_FILE="$WORK/noes.log" \
        UNTIL_TEXT="    Extensions: GL_" run_and_signal "$WORK/named/Game.x86_64" -force-gles20 -logfile "$WORK/noes.log"
    [ "$STATUS" -eq 0 ] || fail "missing ES libraries: exit code $STATUS: $(tail -5 "$WORK/out.txt")"
    grep -qF "Can't find libGLESv2.so.2" "$WORK/out.txt" ||
        fail "missing ES libraries: the loader did not say so: $(head -5 "$WORK/out.txt")"
    grep -qF "Creating OpenGLES" "$WORK/noes.log" && fail "missing ES libraries: an ES device was made"
    in_order "$WORK/noes.log" "Forcing GfxDevice: 8" "OpenGL ES 2.0 initialization failed, trying OpenGL" "OpenGL:" \
        "    Extensions: GL_"

    # A forced Direct3D kind says in one line where Direct3D is, and the player draws through OpenGL
    # behind one device client. Each pair: the Direct3D version and its device kind.
    for forced in "9 1" "11 2"; do
        version=${forced% *} kind=${forced#* }
        UNTIL_FILE="$WORK/d3d$version.log" UNTIL_TEXT="    Extensions: GL_" \
            run_and_signal "$WORK/named/Game.x86_64" -force-d3d$version -logfile "$WORK/d3d$version.log"
        [ "$STATUS" -eq 0 ] || fail "forced Direct3D $version: exit code $STATUS: $(tail -5 "$WORK/out.txt")"
        in_order "$WORK/d3d$version.log" "Forcing GfxDevice: $kind" \
            "Direct3D $version is offered by the Winelib player (Game.exe.so); using OpenGL" "OpenGL:" \
            "    Extensions: GL_"
        grep -qF "D3D9 initialization" "$WORK/d3d$version.log" &&
            fail "forced Direct3D $version: the Linux player tried Direct3D 9"
        [ "$(grep -cF "is offered by the Winelib player" "$WORK/d3d$version.log")" -eq 1 ] ||
            fail "forced Direct3D $version: the Winelib player is not named once"
        clients=$(grep -cF "creating device client" "$WORK/d3d$version.log")
        [ "$clients" -eq 1 ] || fail "forced Direct3D $version: $clients device clients made, not 1"
    done

    # Without EGL no OpenGL context can be made: the fatal text names OpenGL after the context's reason.
    __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json "$WORK/named/Game.x86_64" -no-dialogs \
        -logfile "$WORK/noegl.log" > "$WORK/noegl.txt" 2>&1
    status=$?
    [ $status -eq 1 ] || fail "without EGL: exit code $status, not 1: $(tail -5 "$WORK/noegl.txt")"
    in_order "$WORK/noegl.log" "GLContext: failed to create offscreen context: EGL error 0x" \
        "Failed to initialize OpenGL." "InitializeEngineGraphics failed"
    grep -qF "DirectX" "$WORK/noegl.log" && fail "without EGL: the fatal text blames DirectX"

    # A start-up error shows its dialog; SIGTERM while it waits ends the player with exit code 1, and
    # with it the dialog's own process and the crash-notice helper (the player's children).
    "$WORK/plain/Game" -nolog > "$WORK/dialog.txt" 2>&1 &
    pid=$!
    # (xdotool does not find the dialog's window by its name: the window tree does.)
    waited=0
    while ! xwininfo -root -tree 2>/dev/null | grep -qF '"Error": (' && kill -0 $pid 2>/dev/null &&
        [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    xwininfo -root -tree 2>/dev/null | grep -qF '"Error": (' ||
        fail "start-up error dialog: no window named 'Error': $(cat "$WORK/dialog.txt")"
    children=$(cat /proc/$pid/task/*/children 2>/dev/null)
    kill -s TERM $pid
    end_within $ENDING_TENTHS $pid || fail "start-up error dialog: the player did not end after SIGTERM"
    wait $pid
    status=$?
    [ $status -eq 1 ] || fail "start-up error dialog: exit code $status after SIGTERM, not 1"
    [ -n "$children" ] || fail "start-up error dialog: neither the dialog's process nor the helper ran"
    for child in $children; do
        # Another process reaps them: one left as a zombie has ended.
        waited=0
        while grep -q "^$child ([^)]*) [^Z]" /proc/$child/stat 2>/dev/null && [ $waited -lt 100 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        if grep -q "^$child ([^)]*) [^Z]" /proc/$child/stat 2>/dev/null; then
            fail "start-up error dialog: the player's child $child outlived it"
            kill -s KILL $child
        fi
    done
    xwininfo -root -tree 2>/dev/null | grep -qF '"Error": (' && fail "start-up error dialog: still shown"

    # The screen selector shows at every start; SIGINT or SIGTERM while it waits is choosing "Quit": the
    # player ends through its usual path with exit code 0, loading no level.
    sed 's/^object PlayerSettings 1 { }$/object PlayerSettings 1 { productName = "Selector Game" displayResolutionDialog = 1 }/; s/ m_TimeScale = inf / /' \
        "$WORK/timescale.txt" > "$WORK/selector.txt"
    make_game "$WORK/selector" Game
    make_main_data "$WORK/selector/Data"
    "$TOOL" build "$WORK/selector.txt" "$WORK/selector/Data/mainData" || fail "assettool could not build mainData"
    # The dialog's libraries (GTK, fontconfig, D-Bus, Mesa) keep blocks of their own past the end: like the
    # OpenGL run above, these runs check memory errors, not leaks (sanitizer builds).
    for signal in INT TERM; do
        ASAN_OPTIONS=detect_leaks=0 "$WORK/selector/Game" -logfile "$WORK/selector.log" > "$WORK/selector-out.txt" 2>&1 &
        pid=$!
        waited=0
        while ! xwininfo -root -tree 2>/dev/null | grep -qF '"Selector Game Configuration": (' &&
            kill -0 $pid 2>/dev/null && [ $waited -lt 600 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        xwininfo -root -tree 2>/dev/null | grep -qF '"Selector Game Configuration": (' ||
            fail "screen selector: no window named 'Selector Game Configuration': $(cat "$WORK/selector-out.txt")"
        kill -s $signal $pid
        end_within $ENDING_TENTHS $pid || fail "screen selector: the player did not end after SIG$signal"
        wait $pid
        status=$?
        [ $status -eq 0 ] || fail "screen selector: exit code $status after SIG$signal, not 0: $(tail -5 "$WORK/selector-out.txt")"
        grep -q "Sanitizer\|runtime error:\|Crash" "$WORK/selector-out.txt" "$WORK/selector.log" &&
            fail "screen selector: $(tail -5 "$WORK/selector.log")"
    done
    unset DISPLAY
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
else
    echo "Xvfb missing: the sample game on OpenGL was not run"
fi

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES player check(s) failed"
    exit 1
fi
echo "player: all checks passed"
