# The sample game's procedural quad as the player shows it: its middle against the pixels of its graph
# (SampleGame/Procedural/TintedNoise.graph) computed here by a plain loop, first in the graph's own tint,
# then, after its script turned the tint green one second in, in green.
#
# usage: SampleGameProcedural.py WORK LEFT TOP WIDTH HEIGHT
# (WORK holds screen.xwd, grabbed in the first frames, and screen-5.xwd and screen-9.xwd, grabbed 5 and 9
# seconds after the window showed; LEFT TOP WIDTH HEIGHT place the window on the screen.)
import math, struct, sys

work, left, top, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
MASK = 0xFFFFFFFF
SEED = 7   # "$randomseed"
CELLS = 8  # the noise node's cells


def lattice(x, y):
    """The procedural kit's lattice value at (x, y) for the seed, 0 to 1."""
    h = ((x * 0x8DA6B343) ^ (y * 0xD8163841) ^ (SEED * 0xCB1AB31F)) & MASK
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & MASK
    h ^= h >> 12
    h = (h * 0x297A2D39) & MASK
    h ^= h >> 15
    return (h >> 8) / 16777215.0


def noise(u, v):
    """Value noise: lattice values smoothly interpolated, wrapping every CELLS."""
    fx, fy = math.floor(u), math.floor(v)
    x0, y0 = int(fx) % CELLS, int(fy) % CELLS
    x1, y1 = (x0 + 1) % CELLS, (y0 + 1) % CELLS
    tx, ty = u - fx, v - fy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    upper = lattice(x0, y0) + (lattice(x1, y0) - lattice(x0, y0)) * tx
    lower = lattice(x0, y1) + (lattice(x1, y1) - lattice(x0, y1)) * tx
    return upper + (lower - upper) * ty


def graph_pixel(u, v, tint):
    """The grey-to-white ramp times the noise times the tint, as 0..255 RGB. The kit writes the row at
    v = 0 first and the quad shows it at its bottom, so v runs up the quad as its texture's v does."""
    value = (0.5 + 0.5 * u) * noise(u * CELLS, v * CELLS)
    return tuple(value * channel * 255 for channel in tint)


# The camera at (0, 1, -10) looks down +z with a 60 degree field of view; the quad is 0.5 m wide about
# (2.8, 2, -5), 5 m in front of it.
half = math.tan(math.radians(30.0))
DISTANCE = 5.0


def screen_point(x, y):
    return (int((1.0 + x / (DISTANCE * half * width / height)) * width / 2.0),
            int((1.0 - (y - 1.0) / (DISTANCE * half)) * height / 2.0))


def world_point(sx, sy):
    return ((2.0 * (sx + 0.5) / width - 1.0) * DISTANCE * half * width / height,
            1.0 + (1.0 - 2.0 * (sy + 0.5) / height) * DISTANCE * half)


def near_share(name, tint):
    """The share of the quad's middle (0.4 m square) within 6 of the graph's pixel in every channel."""
    data = open("%s/%s.xwd" % (work, name), "rb").read()
    header = struct.unpack(">25I", data[:100])
    pixels, bytes_per_line = header[0] + 12 * header[19], header[12]
    (x0, y1), (x1, y0) = screen_point(2.6, 1.8), screen_point(3.0, 2.2)
    near = total = 0
    for sy in range(y0, y1):
        for sx in range(x0, x1):
            x, y = world_point(sx, sy)
            at = pixels + (top + sy) * bytes_per_line + 4 * (left + sx)
            b, g, r = data[at:at + 3]
            expected = graph_pixel((x - 2.55) / 0.5, (y - 1.75) / 0.5, tint)
            near += max(abs(a - e) for a, e in zip((r, g, b), expected)) <= 6
            total += 1
    return near / total


# The texture is minified about 1.5 times: where the noise turns fastest, the filtered screen differs
# from the single pixel computed here by a little more.
problems = []
for name, tint, label in (("screen", (1.0, 0.5, 0.0), "its first tint"), ("screen-5", (0.0, 1.0, 0.0), "green"),
                          ("screen-9", (0.0, 1.0, 0.0), "green")):
    share = near_share(name, tint)
    if share < 0.85:
        problems.append("%s: only %d%% of the procedural quad is near its graph in %s" % (name, 100 * share, label))
sys.exit("; ".join(problems) if problems else 0)
