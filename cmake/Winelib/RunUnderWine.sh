#!/usr/bin/env bash
# Runs a Winelib test program once under wine64, all its cases in one process:
#   RunUnderWine.sh WINE64 WINESERVER XVFB PREFIX PROGRAM [ARGUMENT...]
# on an X server of its own (Wine's X11 driver draws the program's windows there), with the Wine prefix
# PREFIX (made on the first run, about 20 s; later runs start in a few seconds) and Wine's own messages
# off. The prefix's wineserver stays a minute after the last program so that the next Winelib program
# of the same test run shares it; it inherits none of CTest's pipes, so CTest does not wait for it.
# With RUN_UNDER_WINE_DISPLAY set, the program draws on that X server instead (a test that drives its
# window with xdotool there). RUN_UNDER_WINE_DLL_OVERRIDES adds Wine DLL overrides (a test that takes
# Direct3D away: "d3d9,d3d11="). RUN_UNDER_WINE_DEBUG replaces "-all" as Wine's debug channels (a test that
# reads Wine's trace of the calls a program made: "-all,trace+d3d11").
set -u
wine=$1 wineserver=$2 xvfb=$3 prefix=$4 program=$5
shift 5

export WINEPREFIX=$prefix WINEDEBUG=${RUN_UNDER_WINE_DEBUG:--all} WINESERVER=$wineserver
# No Mono or Gecko installer prompts when the prefix is made: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml=${RUN_UNDER_WINE_DLL_OVERRIDES:+;$RUN_UNDER_WINE_DLL_OVERRIDES}"
# The program leaves with its result as soon as its cases are done (see Runtime/Testing/EngineTestMain.cpp).
export ENGINE_TEST_EXIT_DIRECTLY=1

log=$(mktemp)
winePid=""
# CTest ending the script at its time limit ends the program too.
trap '[ -n "$winePid" ] && kill $winePid 2>/dev/null; exit 1' TERM INT HUP
if [ -n "${RUN_UNDER_WINE_DISPLAY:-}" ]; then
    trap 'rm -f "$log"' EXIT
    export DISPLAY=$RUN_UNDER_WINE_DISPLAY
else
    displayFile=$(mktemp)
    "$xvfb" -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$displayFile" </dev/null >/dev/null 2>&1 &
    xvfbPid=$!
    trap 'kill $xvfbPid 2>/dev/null; rm -f "$displayFile" "$log"' EXIT
    for _ in $(seq 100); do
        [ -s "$displayFile" ] && break
        sleep 0.1
    done
    if [ ! -s "$displayFile" ]; then
        echo "RunUnderWine: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$(cat "$displayFile")"
fi

mkdir -p "$prefix"
"$wineserver" -p60 </dev/null >/dev/null 2>&1
# Two programs starting at once must not both make the prefix.
timeout 90 flock "$prefix.lock" bash -c '[ -f "$WINEPREFIX/system.reg" ] || "$0" wineboot --init' "$wine" \
    </dev/null >/dev/null 2>&1

# The program's output goes through a file: Wine's own processes that it starts (the desktop, the
# services) outlive it, and would keep CTest waiting on any pipe of its that they inherited.
# Within CTest's 900 s, with time for the messages below: the bound only stops a program that hangs. A
# loaded machine runs the Direct3D 11 program for minutes (over 220 s at a load of 30 on eight cores,
# after 70 s of waiting for the prefix).
limit=$((890 - SECONDS))
status=0
timeout -k 5 $limit "$wine" "$program" "$@" </dev/null >"$log" 2>&1 &
winePid=$!
wait $winePid || status=$?
winePid=""
cat "$log"
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "RunUnderWine: $program did not end within $limit s" >&2
    "$wineserver" -k </dev/null >/dev/null 2>&1
fi
exit $status
