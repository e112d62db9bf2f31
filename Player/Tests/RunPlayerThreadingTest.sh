#!/bin/sh
# End to end: the device client draws the frame the device draws by itself. A C# game of fixed-function
# passes (an unlit ground, a two-stage combiner capsule, a "VertexLit" ball, a half-transparent pane)
# holds still under Xvfb and takes one screenshot; the shots of the direct device, of the client without
# a thread of its own and of the threaded client are equal pixel for pixel.
#
# usage: RunPlayerThreadingTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER SAMPLE_GAME_FOLDER [PYTHON]
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
SAMPLE=$5
PYTHON=${6:-python3}
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ThreadingGame/ThreadingGame.folder"
data="$WORK/game/Game_Data"
mkdir -p "$data/Resources"
cp "$SAMPLE/SampleGame_Data/Resources/zelta default resources" "$data/Resources/"
log="$data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"

# shoot NAME OPTION...: the game with the options until it quits by itself; its shot becomes NAME.png.
shoot() {
    name=$1
    shift
    rm -f "$log" "$data/frame.png"
    "$WORK/game/Game" "$@" > "$WORK/out.txt" 2>&1 &
    pid=$!
    end_within 1200 $pid || fail "$name: the game did not quit by itself: $(tail -3 "$log")"
    wait $pid
    grep -qF "ThreadingShot: done" "$log" || fail "$name: the game did not get to its end: $(tail -5 "$log")"
    grep -q "Sanitizer\|runtime error:\|Crash" "$WORK/out.txt" "$log" && fail "$name: $(tail -5 "$WORK/out.txt")"
    mv "$data/frame.png" "$WORK/$name.png" 2>/dev/null || fail "$name: no screenshot"
}

start_own_xvfb "$WORK"
shoot direct -force-gfx-direct
grep -qF "creating device client" "$log" && fail "direct: a device client was made"
shoot threadless -force-gfx-st
grep -qF "GfxDevice: creating device client; threaded=0" "$log" || fail "threadless: no client without a thread"
shoot threaded -force-gfx-mt
grep -qF "GfxDevice: creating device client; threaded=1" "$log" || fail "threaded: no threaded client"
kill $server 2>/dev/null
wait $server 2>/dev/null

"$PYTHON" - "$WORK" <<'CHECK' || fail "the client's frames differ from the direct device's"
import sys
from PIL import Image

work = sys.argv[1]
direct = Image.open(work + "/direct.png").convert("RGB")
problems = []
# The scene is drawn, not only cleared: the capsule's two stages, the lit ball and the pane show.
background = (26, 26, 77)
if sum(1 for p in direct.getdata() if max(abs(a - b) for a, b in zip(p, background)) > 8) < direct.width * direct.height // 4:
    problems.append("the direct frame shows little but the background")
for name in ("threadless", "threaded"):
    other = Image.open(work + "/" + name + ".png").convert("RGB")
    if other.size != direct.size:
        problems.append("%s: %s, the direct frame %s" % (name, other.size, direct.size))
        continue
    diffs = [(i % direct.width, i // direct.width, a, b) for i, (a, b) in enumerate(zip(direct.getdata(), other.getdata())) if a != b]
    if diffs:
        worst = max(max(abs(x - y) for x, y in zip(a, b)) for _, _, a, b in diffs)
        problems.append("%s: %d pixels differ, by up to %d levels, first at (%d, %d): %s, direct %s" %
                        (name, len(diffs), worst, diffs[0][0], diffs[0][1], diffs[0][3], diffs[0][2]))
print("\n".join(problems))
sys.exit(1 if problems else 0)
CHECK

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES threading check(s) failed"
    exit 1
fi
echo "player threading: all checks passed"
