# Shell functions the player's end-to-end scripts share (sourced, not run).

# end_within TENTHS PID: waits at most TENTHS tenths of a second for the process to end. When it has
# not, kills it (SIGKILL) and returns 1.
end_within() {
    waited=0
    while kill -0 "$2" 2>/dev/null && [ $waited -lt "$1" ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -0 "$2" 2>/dev/null || return 0
    kill -s KILL "$2"
    return 1
}

# wait_for_start OUTPUT PID: waits (at most 30 s) until the player writing OUTPUT has started the managed
# runtime, which it does after installing its close-signal handler, or has ended. Signals sent before
# that handler exists are lost: the shell starts background commands with SIGINT ignored.
wait_for_start() {
    waited=0
    while ! grep -qF "Mono config path" "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null && [ $waited -lt 600 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
}
