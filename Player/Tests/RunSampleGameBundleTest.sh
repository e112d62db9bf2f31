#!/bin/sh
# End to end: the sample game's bundle section in batch mode. The first run downloads the data folder's
# asset bundle (written by the asset tool) into the game's own download cache and loads it from there;
# a second run, with the bundle file gone, is served from the cache without a download. Both log the
# material they show.
#
# usage: RunSampleGameBundleTest.sh SAMPLE_GAME_FOLDER WORKDIR
set -u
SAMPLE=$1
WORK=$2
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_sample_game "$SAMPLE" "$WORK"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

bundle="$WORK/game/SampleGame_Data/Bundles/Crate.zelta3d"
url="file://$bundle"
# run_until_bundle LOG: the game in batch mode until it has logged its bundle line (at most 120 s).
run_until_bundle() {
    "$WORK/game/SampleGame" -batchmode -logfile "$1" > "$WORK/out.txt" 2>&1 &
    game=$!
    wait_for_text "$1" "Bundle: " $game 120
    kill -s INT $game 2>/dev/null
    end_within 1200 $game || fail "the game did not end after SIGINT"
    wait $game
}

run_until_bundle "$WORK/first.log"
grep -qF "Bundle: Bundle Crate from $url" "$WORK/first.log" || fail "first run: no bundle: $(grep -F Bundle "$WORK/first.log")"
grep -qF "starting www download: $url" "$WORK/first.log" || fail "first run: no download"
grep -qF "$url cached to $WORK/cache/Zelta/WebPlayer/Cache/Zelta Samples_Sample Game/" "$WORK/first.log" ||
    fail "first run: not cached in the game's cache"
grep -qF "loading from cache: $url" "$WORK/first.log" || fail "first run: not loaded from the cache"

rm -f "$bundle"
run_until_bundle "$WORK/second.log"
grep -qF "Bundle: Bundle Crate from $url" "$WORK/second.log" ||
    fail "second run: no bundle: $(grep -F Bundle "$WORK/second.log")"
grep -qE "starting www download|cached to|loading from cache" "$WORK/second.log" &&
    fail "second run: not served from the cache alone"

[ $failures -eq 0 ] || exit 1
echo "sample game bundle: all checks passed"
