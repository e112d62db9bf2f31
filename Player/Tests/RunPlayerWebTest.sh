#!/bin/sh
# End to end: a C# game waits for downloads with `yield return www` from a web server on 127.0.0.1 and
# the data folder's bundle by "file://", and each coroutine resumes once its request is done, with its
# text, bytes, bundle or error; coroutines stopped or destroyed while they wait never resume. It posts
# forms (fields alone, and with binary data) that the server's form reader reads as they were made and
# that arrive byte for byte, escapes URL text, and quits through its normal path.
#
# usage: RunPlayerWebTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER WEB_FIXTURE_SERVER [PYTHON]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
WEB_SERVER=$5
PYTHON=${6:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/WebGame/WebGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

mkdir -p "$WORK/served"
printf 'Hello from the web page' > "$WORK/served/page.txt"
"$PYTHON" "$WEB_SERVER" "$WORK/served" > "$WORK/port.txt" 2> "$WORK/server.txt" &
web=$!
wait_for_text "$WORK/port.txt" "" $web 30
[ -s "$WORK/port.txt" ] || { echo "FAIL: the web server did not start: $(cat "$WORK/server.txt")"; exit 1; }
export WEB_GAME_SERVER="http://127.0.0.1:$(head -1 "$WORK/port.txt")"

"$WORK/game/Game" -batchmode > "$WORK/out.txt" 2>&1 &
pid=$!
end_within 600 $pid || fail "the game did not quit by itself: $(grep "WebGame:" "$log" | tail -3)"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status: $(tail -5 "$WORK/out.txt")"
kill $web 2>/dev/null
wait $web 2>/dev/null

# expect TEXT: the log holds a line with TEXT, exactly once.
expect() {
    [ "$(grep -cF -- "$1" "$log")" -eq 1 ] || fail "not logged once: \"$1\": $(grep -F "WebGame:" "$log")"
}
# never TEXT: no line of the log holds TEXT.
never() {
    ! grep -qF -- "$1" "$log" || fail "logged: $(grep -F -- "$1" "$log")"
}

expect "WebGame: page done True size 23 text [Hello from the web page]"
expect "WebGame: slow done True size 23 text [Hello from the web page] waited True"
expect "WebGame: missing done True error [404 Not Found]"
expect "WebGame: bundle done True error [none] asset [Bundle Cube] from file://$WORK/game/Game_Data/Bundles/Cube.zelta3d"
expect "WebGame: shared first done True size 23 text [Hello from the web page]"
expect "WebGame: shared second done True size 23 text [Hello from the web page]"
expect "WebGame: escaped [Zo%C3%AB+%26+co%2F%3F%3D%2B~_.-] back [Zoë & co/?=+~_.-] loose [100% sure%4]"
expect "WebGame: fields form header [application/x-www-form-urlencoded]"
expect "WebGame: fields form [type application/x-www-form-urlencoded | field player=Zoë & co | field score=1200 | field note=a+b=c/d?e%f]"
expect "WebGame: binary form header True"
expect "WebGame: binary form [type multipart/form-data | field player=Zoë \"the\" best | field say %22hi%22=hello | file replay replay.dat application/octet-stream 000d0a2d2dff2280 | file shot shot.png image/png 89504e470d0a1a0a | file save slot 1.sav application/x-save 010203]"
expect "WebGame: exact body True content type True"
expect "WebGame: stopping from the resumed step, page done True"
never "WebGame: the stopping coroutine went on"
never "WebGame: stopped coroutine resumed"
never "WebGame: destroyed coroutine resumed"
expect "WebGame: stopped and destroyed waits over, behaviour gone True"
never "Coroutine continue failure"
never "has not completed the download yet"
expect "WebGame: quitting"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES web check(s) failed"
    exit 1
fi
echo "player web requests: all checks passed"
