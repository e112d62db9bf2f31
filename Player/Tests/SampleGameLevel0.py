# The sample game's level 0 as the player shows it (the screen of Xvfb as an XWD file, the window's place and
# size): the lit quad against the values computed here, the background, the script's mesh, the render
# texture's quad and the GL lines. The same for every device that draws it.
#
# usage: SampleGameLevel0.py SCREEN.xwd LEFT TOP WIDTH HEIGHT CLAY.png
import math, struct, sys, zlib
screen, left, top, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
# The XWD screen file: a big-endian header of 25 words, the colour map, then the rows of pixels.
data = open(screen, "rb").read()
header = struct.unpack(">25I", data[:100])
pixels = header[0] + 12 * header[19]
bytes_per_line, byte_order = header[12], header[7]
def pixel(x, y):
    at = pixels + (top + y) * bytes_per_line + 4 * (left + x)
    b, g, r = data[at], data[at + 1], data[at + 2]
    return (r, g, b) if byte_order == 0 else (data[at + 1], data[at + 2], data[at + 3])
# The texture is one colour: the first pixel of the first row is stored as it is whatever the row's filter.
png = open(sys.argv[6], "rb").read()
at, idat = 8, b""
while at < len(png):
    size, kind = struct.unpack(">I4s", png[at:at + 8])
    if kind == b"IDAT":
        idat += png[at + 8:at + 8 + size]
    at += 12 + size
texel = [v / 255.0 for v in zlib.decompress(idat)[1:4]]
# Level 0 (SampleGame.folder): camera at (0, 1, -10) looking down +z with a 60 degree field of view; the
# quad's centre at (-2.5, 2.5, -5), its normal (0, 0, -1); the light turned about x by the quaternion
# (sin 15, 0, 0, cos 15), colour (1, 0.9, 0.8), intensity 0.5; ambient (0.3, 0.3, 0.4); white _Color.
half = math.tan(math.radians(30.0))
x = (1.0 + (-2.5 / (5.0 * half * width / height))) * width / 2.0
y = (1.0 - (1.5 / (5.0 * half))) * height / 2.0
qx = math.sin(math.radians(15.0))
towards_light = (0.0, 2.0 * qx * math.cos(math.radians(15.0)), -(1.0 - 2.0 * qx * qx))
n_dot_l = max(0.0, -towards_light[2])
ambient, light = (0.3, 0.3, 0.4), (0.5, 0.45, 0.4)
# "Diffuse": albedo x (the device's ambient (half the scene's) x 2 + _LightColor0 x N.L x 2).
expected = [min(1.0, texel[i] * (ambient[i] / 2.0 * 2.0 + light[i] * n_dot_l * 2.0)) * 255.0 for i in range(3)]
got = pixel(int(x), int(y))
if any(abs(got[i] - expected[i]) > 2.0 for i in range(3)):
    sys.exit("the quad's centre (%d, %d) is %s, not %s" % (int(x), int(y), got, [round(v, 1) for v in expected]))
# The background colour (0.1, 0.2, 0.3) as 8 bits: single-precision x 255, halves to even.
f32 = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
background = tuple(int(round(f32(f32(c) * 255.0))) for c in (0.1, 0.2, 0.3))
if pixel(width - 40, 20) != background:
    sys.exit("the background is %s, not %s" % (pixel(width - 40, 20), background))
problems = []
# A point 5 m in front of the camera on the screen.
def screen_point(x, y):
    return int((1.0 + x / (5.0 * half * width / height)) * width / 2.0), int((1.0 - (y - 1.0) / (5.0 * half)) * height / 2.0)
# GraphicsShowcase's quad at (1.4, 2.2, -5), facing the camera: its texel (60, 180, 120) lit as "Diffuse"
# lights the level's lit quad (ambient (0.3, 0.3, 0.4), light (0.5, 0.45, 0.4) at N.L = cos 30).
script_texel = [60 / 255.0, 180 / 255.0, 120 / 255.0]
expected = [min(1.0, script_texel[i] * (ambient[i] / 2.0 * 2.0 + light[i] * n_dot_l * 2.0)) * 255.0 for i in range(3)]
got = pixel(*screen_point(1.4, 2.2))
if any(abs(got[i] - expected[i]) > 2.0 for i in range(3)):
    problems.append("the script's mesh shows %s, not %s" % (got, [round(v, 1) for v in expected]))
# The screen quad at (-1.3, 2.2, -5) shows the second camera's background (0.8, 0.3, 0.6) unlit.
magenta = tuple(int(round(f32(f32(c) * 255.0))) for c in (0.8, 0.3, 0.6))
got = pixel(*screen_point(-1.3, 2.2))
if any(abs(got[i] - magenta[i]) > 1 for i in range(3)):
    problems.append("the render texture's quad shows %s, not %s" % (got, magenta))
# LineOverlay's yellow lines: pixel rows 20 to 26 from the bottom, from x = 440 to 620 (clear of the HUD).
for x, row in ((450, 20), (520, 23), (610, 26)):
    if pixel(x, height - 1 - row) != (255, 255, 0):
        problems.append("the line pixel (%d, %d) is %s, not yellow" % (x, row, pixel(x, height - 1 - row)))
if problems:
    sys.exit("; ".join(problems))
