#!/bin/sh
# End to end: the sample game's bundle section, windowed on Xvfb. The first run downloads the data
# folder's asset bundle (written by the asset tool) from a web server on 127.0.0.1 into the game's own
# download cache, loads it from there and instantiates its prefab; a second run, with the server stopped,
# is served from the cache without a download; a third, the game moved under "My Games/Zelta Spiél",
# reads the data folder's own bundle by its "file://" URL, and so do batch-mode runs installed under
# "100% sure/x%41y", "a\b" and "C# Games/a?b;c". Each logs the prefab it instantiated, and an
# F12 screenshot of the first two shows it in its green (SampleGameBundle.py).
#
# usage: RunSampleGameBundleTest.sh SAMPLE_GAME_FOLDER WORKDIR WEB_FIXTURE_SERVER [PYTHON]
set -u
SAMPLE=$1
WORK=$2
WEB_SERVER=$3
PYTHON=${4:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
lay_out_sample_game "$SAMPLE" "$WORK"
rm -f "$WORK/game/SampleGame_Data/shot.png" # one a run in the build's folder left
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The bundle is served from a folder of its own; the data folder keeps no copy the game could fall back on.
mkdir -p "$WORK/served"
mv "$WORK/game/SampleGame_Data/Bundles/Crate.zelta3d" "$WORK/served/"
"$PYTHON" "$WEB_SERVER" "$WORK/served" > "$WORK/port.txt" 2> "$WORK/server.txt" &
web=$!
wait_for_text "$WORK/port.txt" "" $web 30
[ -s "$WORK/port.txt" ] || { echo "FAIL: the web server did not start: $(cat "$WORK/server.txt")"; exit 1; }
url="http://127.0.0.1:$(head -1 "$WORK/port.txt")/file/Crate.zelta3d"
export SAMPLE_GAME_BUNDLE_URL="$url"

start_own_xvfb "$WORK"
game_folder="$WORK/game"
# run_until_bundle NAME: the game (in $game_folder) in a 640 x 480 window, its camera held on its first
# view, until it has logged its bundle line (at most 120 s), then an F12 screenshot as WORK/NAME.png; its
# log is WORK/NAME.log.
run_until_bundle() {
    log="$WORK/$1.log"
    "$game_folder/SampleGame" -screen-width 640 -screen-height 480 -hold-camera -logfile "$log" > "$WORK/out.txt" 2>&1 &
    game=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
    if [ -z "$window" ]; then
        fail "$1 run: no game window: $(cat "$WORK/out.txt")"
    else
        wait_for_text "$log" "Bundle: " $game 120
        take_shot "$1.png"
        [ -s "$WORK/$1.png" ] || fail "$1 run: no screenshot"
    fi
    kill -s INT $game 2>/dev/null
    end_within 1200 $game || fail "$1 run: the game did not end after SIGINT"
    wait $game
}

run_until_bundle first
grep -qF "Bundle: instantiated Bundle Crate(Clone) from $url" "$WORK/first.log" ||
    fail "first run: no prefab: $(grep -F Bundle "$WORK/first.log")"
grep -qF "starting www download: $url" "$WORK/first.log" || fail "first run: no download"
grep -qF "$url cached to $WORK/cache/Zelta/WebPlayer/Cache/Zelta Samples_Sample Game/" "$WORK/first.log" ||
    fail "first run: not cached in the game's cache"
grep -qF "loading from cache: $url" "$WORK/first.log" || fail "first run: not loaded from the cache"

kill $web
wait $web 2>/dev/null
run_until_bundle second
grep -qF "Bundle: instantiated Bundle Crate(Clone) from $url" "$WORK/second.log" ||
    fail "second run: no prefab: $(grep -F Bundle "$WORK/second.log")"
grep -qE "starting www download|cached to|loading from cache" "$WORK/second.log" &&
    fail "second run: not served from the cache alone"

# Installed under a folder with a space and non-ASCII letters, the game reads its own bundle by the
# "file://" URL it builds from its data folder's path.
installed="$WORK/My Games/Zelta Spiél"
mkdir -p "$WORK/My Games"
mv "$WORK/game" "$installed"
mv "$WORK/served/Crate.zelta3d" "$installed/SampleGame_Data/Bundles/"
unset SAMPLE_GAME_BUNDLE_URL
game_folder=$installed
ln -s "$installed" "$WORK/game" # where the screenshot helper looks for the game's shot
run_until_bundle installed
grep -qF "Bundle: instantiated Bundle Crate(Clone) from file://$installed/SampleGame_Data/Bundles/Crate.zelta3d" \
    "$WORK/installed.log" || fail "installed run: no prefab: $(grep -F Bundle "$WORK/installed.log")"

# Installed under folders whose names hold a '%' (with what reads as an escape), a '\' or URL
# punctuation, the game starts (in batch mode) and reads its own bundle by the "file://" URL it builds.
for folder in "100% sure/x%41y" 'a\b' "C# Games/a?b;c"; do
    moved="$WORK/$folder"
    mkdir -p "$(dirname "$moved")"
    mv "$game_folder" "$moved"
    game_folder=$moved
    log="$WORK/moved.log"
    rm -f "$log"
    "$game_folder/SampleGame" -batchmode -logfile "$log" > "$WORK/out.txt" 2>&1 &
    game=$!
    wait_for_text "$log" "Bundle: " $game 120
    kill -s INT $game 2>/dev/null
    end_within 1200 $game || fail "$folder: the game did not end after SIGINT"
    wait $game
    grep -qF "Bundle: instantiated Bundle Crate(Clone) from file://$moved/SampleGame_Data/Bundles/Crate.zelta3d" "$log" ||
        fail "$folder: no prefab: $(grep -F Bundle "$log") $(tail -3 "$WORK/out.txt")"
done

kill $server 2>/dev/null
wait $server 2>/dev/null
"$PYTHON" "$HERE/SampleGameBundle.py" "$WORK/first.png" "$WORK/second.png" || fail "the prefab is not seen in green"

[ $failures -eq 0 ] || exit 1
echo "sample game bundle: all checks passed"
