#!/bin/sh
# End to end: a C# game on Xvfb gives the mouse a software cursor, a 16 x 16 red square with its hot spot
# at (8, 8); after xdotool moves the mouse, the game's screenshot shows the square centred on the mouse.
#
# usage: RunPlayerCursorTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: Xvfb and xdotool are needed"; exit 0; }
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/CursorGame/CursorGame.folder"
log="$WORK/game/Game_Data/output_log.txt"
shot="$WORK/game/Game_Data/shot.png"
start_own_xvfb "$WORK"
"$WORK/game/Game" -screen-width 640 -screen-height 480 > "$WORK/out.txt" 2>&1 &
game=$!
failed=0
window=$(timeout 120 xdotool search --sync --onlyvisible --pid $game | head -1)
if [ -z "$window" ]; then
    echo "FAIL: no game window: $(cat "$WORK/out.txt")"
    failed=1
elif ! wait_for_text "$log" "CursorOnMouse: cursor set" $game 60; then
    echo "FAIL: the cursor was never set: $(cat "$log")"
    failed=1
else
    xdotool mousemove --window "$window" 200 150
    wait_for_text "$log" "CursorOnMouse: mouse at" $game 30 || { echo "FAIL: the game never saw the mouse move"; failed=1; }
    wait_for_screenshot "$shot" $game 30 || { echo "FAIL: no screenshot: $(tail -5 "$log")"; failed=1; }
fi
kill -INT $game 2>/dev/null
end_within $QUIT_TENTHS $game
kill $server 2>/dev/null
[ $failed -eq 0 ] || exit 1

# The red pixels' box, in window pixels from the top left: the hot spot's pixel (8, 8) on the mouse's, so
# the square spans 192 to 207 and 142 to 157.
"${PYTHON:-python3}" - "$shot" <<'PY' || exit 1
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, chunks = 8, {}
width = height = 0
idat = b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        channels = {2: 3, 6: 4}[colour]
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * channels
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - channels] if i >= channels else 0
        up, corner = previous[i], previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + left) & 255
        elif kind == 2: line[i] = (line[i] + up) & 255
        elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(line)
    previous = line
red = [(x, y) for y, line in enumerate(rows) for x in range(width)
       if line[x * channels] > 200 and line[x * channels + 1] < 60 and line[x * channels + 2] < 60]
if not red:
    sys.exit("FAIL: no red square in the %dx%d shot" % (width, height))
xs, ys = [p[0] for p in red], [p[1] for p in red]
centre = ((min(xs) + max(xs) + 1) / 2.0, (min(ys) + max(ys) + 1) / 2.0)
size = (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
print("red square %dx%d centred at (%.1f, %.1f)" % (size + centre))
if size != (16, 16) or centre != (200.0, 150.0):
    sys.exit("FAIL: the cursor is not a 16x16 square centred on the mouse at (200, 150)")
PY
echo "player cursor: all checks passed"
