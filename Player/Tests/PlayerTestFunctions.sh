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
