# Shell functions the player's end-to-end scripts share (sourced, not run).

# The players under test talk to no D-Bus session bus. With none configured, the windowing library's
# D-Bus client starts one by forking the already threaded player, and in the sanitizer build that child
# can deadlock in the sanitizer's allocator (it is not fork-safe), leaving the player hung before its
# window shows. An address that cannot be reached makes the client give up at once.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zelta-test-session-bus

# The waits below block in tail, timeout and grep rather than loop: every process a shell starts costs
# CPU, and a loop that looks every few tens of milliseconds starts one or two each time, over the many
# waits of these scripts. tail's -s 0.1 is how often it looks whether the process has ended.

# fail MESSAGE: prints MESSAGE as a failure and counts it; each script exits with the count's verdict.
FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# How long a game may take to end once asked to (a signal, or its own Application.Quit): two minutes,
# because a sanitizer build's leak check at exit takes tens of seconds on a machine under load. A game
# that needs longer hangs.
QUIT_TENTHS=1200

# place_executable FILE COPY: COPY names the built FILE (a hard link where the file system allows one, a
# copy where not). A player is over a hundred megabytes in the sanitizer build and the tests lay out
# dozens of games, so copies filled gigabytes of disk. The link replaces COPY's directory entry; nothing
# writes into the shared file, so a test overwrites a placed player with place_executable, never cp.
place_executable() {
    ln -f "$1" "$2" 2>/dev/null || cp -f "$1" "$2"
}

# end_within TENTHS PID: waits at most TENTHS tenths of a second for the process to end. When it has
# not, kills it (SIGKILL) and returns 1. PID is a child of this shell, which reaps it while it waits.
end_within() {
    timeout "$(($1 / 10)).$(($1 % 10))" tail --pid="$2" -s 0.1 -f /dev/null 2>/dev/null
    kill -0 "$2" 2>/dev/null || return 0
    kill -s KILL "$2"
    return 1
}

# scaled_by_load TENTHS: TENTHS stretched by how far the machine is overloaded (the one-minute load over the
# processors, when above 1). A bound on how quickly the player answers holds on a machine of its own; on
# one running three times its processors' worth, the player gets a third of the time it is given, so a
# prompt answer must not fail there while a hang still does.
scaled_by_load() {
    awk -v tenths="$1" -v cpus="$(nproc)" '{ ratio = $1 / cpus; if (ratio < 1) ratio = 1
        printf "%d\n", tenths * ratio + 0.5 }' /proc/loadavg
}

# wait_for_text FILE TEXT PID SECONDS [COUNT]: waits at most SECONDS until FILE holds COUNT (default 1)
# lines with TEXT or the process PID has ended; returns 0 when they came. The file may not exist yet.
# The follower is ended as soon as grep has seen enough: it would otherwise wait for one more line, which
# may never come. It tells its process id first, before any of the file's lines: the subshell reads its
# own (a builtin's /proc/self is the shell running it) and becomes the follower. SIGINT ends it: the
# shell reports a pipeline's process that a SIGTERM ended ("Terminated"), not one that a SIGINT ended.
wait_for_text() {
    {
        read -r follower _ < /proc/self/stat
        echo "$follower"
        exec timeout "$4" tail -n +1 -F -s 0.1 --pid="$3" "$1" 2>/dev/null
    } | {
        read -r follower
        seen=$(grep -cF -m "${5:-1}" -- "$2")
        kill -s INT "$follower" 2>/dev/null
        [ "$seen" -ge "${5:-1}" ]
    }
}

# wait_for_start OUTPUT PID: waits (at most 120 s) until the player writing OUTPUT has started the managed
# runtime, which it does after installing its close-signal handler, or has ended. Signals sent before
# that handler exists are lost: the shell starts background commands with SIGINT ignored. On a machine
# loaded by parallel builds and tests a start-up can take far longer than its usual second to get there.
wait_for_start() {
    wait_for_text "$1" "Mono config path" "$2" 120
}

# lay_out_managed_game PLAYER ASSETTOOL WORK MANAGED DESCRIPTION [NAME=VALUE ...]: a fresh WORK/game
# holding the player as "Game" beside its data folder "Game_Data": the managed runtime and assemblies of
# the folder MANAGED (laid out by the build) and the files the asset tool writes from DESCRIPTION, with
# the definitions given. Exits when the tool refuses the description. The game's log is WORK/game/Game_Data/output_log.txt; its download cache is
# in WORK/cache.
lay_out_managed_game() {
    rm -rf "$3"
    mkdir -p "$3/game/Game_Data" || exit 1
    unset ZELTA_LOG_FILE DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    export XDG_CACHE_HOME="$3/cache"
    place_executable "$1" "$3/game/Game"
    cp -r "$4/Mono" "$4/Managed" "$3/game/Game_Data/"
    tool=$2 work=$3 description=$5
    shift 5
    "$tool" folder --managed "$work/game/Game_Data" "$description" "$work/game/Game_Data" "$@" \
        > "$work/assettool.txt" 2>&1 || { echo "FAIL: assettool: $(cat "$work/assettool.txt")"; exit 1; }
}

# run_on_devices WORK CHECK RUNS [WINELIB_PLAYER RUN_UNDER_WINE WINE64 WINESERVER XVFB PREFIX]: the game
# laid out in WORK/game, at 320 x 240 (DEVICE_RUN_OPTIONS, when set, in place of that size), on each Linux device RUNS names (a line each: the run's name, its
# option or "-", the line its device logs) under an X server of its own, then, given the Winelib player, on
# Direct3D 9 and 11 under Wine (RUN_UNDER_WINE brings the X server, the Wine prefix and the wineserver; the
# Winelib player finds its data folder by the program's name). After each run: CHECK NAME STATUS
# DEVICE_LINE, with the run's log in WORK/NAME.log and its output in WORK/NAME.out.
run_on_devices() {
    devices_work=$1 devices_check=$2 devices_runs=$3
    devices_options=${DEVICE_RUN_OPTIONS--screen-width 320 -screen-height 240}
    shift 3
    start_own_xvfb "$devices_work"
    while read -r run option device_line; do
        [ "$option" = - ] && option=""
        "$devices_work/game/Game" $option $devices_options -logfile "$devices_work/$run.log" \
            < /dev/null > "$devices_work/$run.out" 2>&1 &
        pid=$!
        end_within 1200 $pid || fail "$run: the game did not quit by itself"
        wait $pid
        $devices_check $run $? "$device_line"
    done <<RUNS
$devices_runs
RUNS
    kill $server 2>/dev/null
    wait $server 2>/dev/null
    [ $# -gt 0 ] || return 0
    place_executable "$1" "$devices_work/game/Game.exe.so"
    shift
    for run in d3d9:1 d3d11:2; do
        device=${run%:*}
        "$@" "$devices_work/game/Game.exe.so" -force-$device $devices_options \
            -logfile "$devices_work/$device.log" > "$devices_work/$device.out" 2>&1
        $devices_check $device $? "Forcing GfxDevice: ${run#*:}"
    done
}

# lay_out_sample_game SAMPLE_GAME_FOLDER WORK: a fresh WORK/game holding a copy of the built sample game,
# with the player's preferences in WORK/config and its download cache in WORK/cache.
lay_out_sample_game() {
    rm -rf "$2"
    mkdir -p "$2/game" || exit 1
    unset ZELTA_LOG_FILE WAYLAND_DISPLAY SDL_VIDEODRIVER
    export XDG_CONFIG_HOME="$2/config" XDG_CACHE_HOME="$2/cache"
    place_executable "$1/SampleGame" "$2/game/SampleGame"
    cp -r "$1/libZeltaScreenSelector.so" "$1/SampleGame_Data" "$2/game/"
}

# start_own_xvfb WORK: an X server of the test's own, its process in $server and DISPLAY naming it; exits
# when it does not start.
start_own_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$1/display.txt" > /dev/null 2>&1 &
    server=$!
    # It writes the display's number and a newline once it accepts connections.
    wait_for_text "$1/display.txt" "" $server 30
    [ -s "$1/display.txt" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -1 "$1/display.txt")"
}

# start_sample_game_on_xvfb SAMPLE WORK: a copy of the sample game (the build's SAMPLE folder, without a
# screenshot) in WORK/game, started at 640 x 480 on a fresh Xvfb, its camera held on its first view (the
# checks find things at their places in that view). Sets $server, $game, $log (the game's log) and $window
# (empty when no window showed within 120 s: a loaded machine can take a minute to start a sanitizer build).
# Exits when Xvfb does not start.
start_sample_game_on_xvfb() {
    lay_out_sample_game "$1" "$2"
    rm -f "$2/game/SampleGame_Data/shot.png" # one a run in the build's folder left
    start_own_xvfb "$2"
    log="$2/game.log"
    "$2/game/SampleGame" -screen-width 640 -screen-height 480 -hold-camera -logfile "$log" > "$2/out.txt" 2>&1 &
    game=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
    [ -n "$window" ] || echo "FAIL: no game window: $(cat "$2/out.txt")"
}

# wait_for_screenshot PNG PID SECONDS: waits at most SECONDS until the game PID has written the whole
# PNG (its writer thread may still be finishing a file that is there) or has ended; $PYTHON runs the
# check (python3 when unset).
wait_for_screenshot() {
    "${PYTHON:-python3}" "$(dirname "$0")/WaitForScreenshot.py" "$@"
}

# take_shot NAME: F12 to the game of start_sample_game_on_xvfb, then waits until the game has written its
# shot.png and moves it to WORK/NAME ($WORK, $window and $game as that function and its caller set them).
take_shot() {
    shot="$WORK/game/SampleGame_Data/shot.png"
    rm -f "$shot"
    pressed=$(grep -caF "Sample game: F12 pressed" "$log")
    xdotool key --window "$window" F12
    # The game's own line for the key first: a shot that comes late is then never taken for a later one.
    wait_for_text "$log" "Sample game: F12 pressed" $game 30 $((pressed + 1))
    wait_for_screenshot "$shot" $game 20
    mv "$shot" "$WORK/$1" 2>/dev/null
}

# stop_sample_game_and_xvfb: ends the game of start_sample_game_on_xvfb (SIGINT, SIGKILL after QUIT_TENTHS)
# and its X server.
stop_sample_game_and_xvfb() {
    kill -INT $game 2>/dev/null
    end_within $QUIT_TENTHS $game
    wait $game
    kill $server 2>/dev/null
    wait $server 2>/dev/null
}

# run_until_it_quits TAG: runs the game laid out in WORK/game in batch mode until its script quits by
# itself (at most 30 s), with the caller's `fail` for a game that does not (naming its log's last TAG
# line) or that ends with an exit code other than 0. The caller names the game's log in `log`.
run_until_it_quits() {
    "$WORK/game/Game" -batchmode > "$WORK/out.txt" 2>&1 &
    pid=$!
    end_within 300 $pid || fail "the game did not quit by itself: $(grep "$1" "$log" | tail -1)"
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "exit code $status: $(tail -5 "$WORK/out.txt")"
}

