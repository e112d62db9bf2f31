#!/bin/sh
# End to end: a terrain whose data has a heightmap and no splats, windowed under Xvfb. With the terrain's
# built-in shaders in the script mapper it draws in one first pass with the shader's defaults: the
# screenshot shows the terrain and no magenta. With them left out it draws with the error shader, and each
# missing shader is named once in the log; the same screenshot check then finds magenta. The game's script
# (TerrainGame/TerrainGame.cs) uses the assembly's members a game on a terrain reaches for, each checked in
# the script: it stands a strip skinned from C# on the active terrain's sampled ground, and a post drawn by
# a mesh renderer it adds; its upper bone's bend shows in the second screenshot.
#
# usage: RunPlayerTerrainTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SHADERS [PYTHON]
# (MANAGED_DATA_FOLDER holds the game's managed runtime and assemblies, laid out by the build; SHADERS is
# the engine's Resources folder.)
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SHADERS=$5
PYTHON=${6:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
rm -rf "$WORK"
mkdir -p "$WORK" || exit 1
unset ZELTA_LOG_FILE WAYLAND_DISPLAY SDL_VIDEODRIVER
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
# A 33 x 33 heightmap rising gently along z.
"$PYTHON" -c 'import struct, sys; sys.stdout.buffer.write(b"".join(struct.pack("<H", y * 300) for y in range(33) for x in range(33)))' \
    > "$WORK/height.raw" || exit 1
# The same game with only "Diffuse" and the terrain's splat shaders left out of the script mapper.
sed '/second = "Diffuse"/d; /second = "Hidden\/TerrainEngine\/Splatmap\//d' "$HERE/TerrainGame/TerrainGame.folder" \
    > "$WORK/Unmapped.folder"

# run_game NAME DESCRIPTION: lays out the game in WORK/NAME, runs it windowed until its two screenshots
# are written and ends it; the shots are WORK/NAME.png and WORK/NAME-bent.png, the log
# WORK/NAME/Game_Data/output_log.txt.
run_game() {
    data="$WORK/$1/Game_Data"
    mkdir -p "$data"
    place_executable "$PLAYER" "$WORK/$1/Game"
    cp -r "$MANAGED/Mono" "$MANAGED/Managed" "$data/"
    "$TOOL" folder --managed "$data" "$2" "$data" HEIGHTMAP="$WORK/height.raw" SHADERS="$SHADERS" \
        > "$WORK/$1-assettool.txt" 2>&1 || { fail "assettool: $(cat "$WORK/$1-assettool.txt")"; return; }
    "$WORK/$1/Game" > "$WORK/$1-out.txt" 2>&1 &
    game=$!
    wait_for_text "$data/output_log.txt" "TerrainView: shot" $game 120 &&
        wait_for_screenshot "$data/shot.png" $game 30 ||
        fail "$1: no screenshot: $(tail -n 5 "$data/output_log.txt" "$WORK/$1-out.txt")"
    mv "$data/shot.png" "$WORK/$1.png" 2>/dev/null
    wait_for_text "$data/output_log.txt" "TerrainView: bent shot" $game 60 &&
        wait_for_screenshot "$data/bent.png" $game 30 ||
        fail "$1: no screenshot of the bent strip: $(tail -n 5 "$data/output_log.txt" "$WORK/$1-out.txt")"
    mv "$data/bent.png" "$WORK/$1-bent.png" 2>/dev/null
    kill -INT $game 2>/dev/null
    end_within $QUIT_TENTHS $game || fail "$1: the game did not end on SIGINT"
    wait $game
    grep "TerrainView: FAIL" "$data/output_log.txt" && fail "$1: the script's checks failed"
}

start_own_xvfb "$WORK"
run_game mapped "$HERE/TerrainGame/TerrainGame.folder"
run_game unmapped "$WORK/Unmapped.folder"
kill $server 2>/dev/null
wait $server 2>/dev/null
grep -qE "Sanitizer|runtime error:" "$WORK/mapped-out.txt" "$WORK/unmapped-out.txt" &&
    fail "$(grep -hE "Sanitizer|runtime error:" "$WORK/mapped-out.txt" "$WORK/unmapped-out.txt" | head -5)"

"$PYTHON" "$HERE/TerrainGame/TerrainShot.py" "$WORK/mapped.png" || fail "the terrain did not draw as it should"
mapped_log="$WORK/mapped/Game_Data/output_log.txt"
"$PYTHON" "$HERE/TerrainGame/StripShots.py" "$mapped_log" "$WORK/mapped.png" "$WORK/mapped-bent.png" ||
    fail "the skinned strip did not draw its bones' motion"
# The terrain has no details: the detail shaders it does not name may be said missing, not the splat ones.
splat_missing="Unable to find|shader .* not found|'(Hidden/TerrainEngine/Splatmap/.*|Diffuse)' is not in the data folder"
grep -qE "$splat_missing" "$mapped_log" && fail "a shader was missing: $(grep -E "$splat_missing" "$mapped_log")"

unmapped_log="$WORK/unmapped/Game_Data/output_log.txt"
for shader in Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass Hidden/TerrainEngine/Splatmap/Lightmap-AddPass Diffuse; do
    seen=$(grep -cF "Shader '$shader' is not in the data folder's script mapper: " "$unmapped_log")
    [ "$seen" -eq 1 ] || fail "the missing $shader was named $seen times"
done
# The check above is one that sees the error shader's terrain.
"$PYTHON" "$HERE/TerrainGame/TerrainShot.py" "$WORK/unmapped.png" > "$WORK/unmapped-check.txt" 2>&1 &&
    fail "the screenshot check found no magenta in the error shader's terrain: $(cat "$WORK/unmapped-check.txt")"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES terrain check(s) failed"
    exit 1
fi
echo "player terrain: all checks passed"
