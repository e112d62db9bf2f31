"""Checks the sample game's lighting in its screenshots: the sun's hard shadow of the crate as it lands,
the deferred-lighting path's frame against the forward one's, and the lit quad on the vertex-lit path.

The camera stands at (0, 1, -10), looking down +z with a vertical field of view of 60 degrees. The sun,
turned 30 degrees down about x, shines along (0, -0.5, 0.866) with colour (1, 0.9, 0.8) at intensity 0.5;
the scene's ambient is (0.3, 0.3, 0.4), which the device takes at half.

The crate, a unit cube, rests on the terrain's plateau (top at y = 0.08) about (5, 0.58, -1), so its
shadow reaches about 1.9 m behind it on the terrain's plain white ground, and the camera sees the part left
of the crate, on the terrain and on the left terrain beside it. Both draw their plain ground with a white
splat, so both show the device's ambient doubled in the footprint and that plus twice the light's colour
times N.L outside it (N the surface's normal). Each pixel whose surface point lies well inside the
footprint must show the one, each one well beside it the other, within 3 levels, on either terrain.

The ground is two terrains. The left one, from x = -10 to 4, is plain white ground at height 0 but for its
last 0.75 m on the right, where it rises to meet the right one's left edge. The terrain (the right one) is
the ground on the right: from x = 4 to 10 and z = -10 to 10, 0 to 0.4 m high. Its front
part, up to the crate's back face (z = -0.5), is grass and sand, with a flat plateau 8 cm high under the
crate and waving grass tufts up to 0.4 m tall (swaying 0.15 m) on the grass; behind it lies plain white
ground that levels out to height 0 (SampleGame/Terrain/DrawTerrain.py draws it). Points of the grass and
sand, of the plateau's sloping side, or hidden behind the grass, are not judged as ground. Nothing is
under the terrains: a crack between their patches, or along their border, would show the dark blue
background, which no splat has, so no pixel whose ground point lies inside their outline may have that
colour. Its grass waves: in two
shots about half a second apart the grass above the terrain's far right part differs, while the sky above
it does not.

The lit quad, centred at (-2.5, 2.5, -5) and facing the camera, draws the clay texture with "Diffuse",
whose vertex-lit fallback lights it in fixed function: the primary colour (the device's ambient plus the
light's colour times N.L, both times the white _Color, clamped) times the texel, doubled; its material
has no specular colour. The vertex-lit path casts no shadows: the ground under the floating quads,
shadowed in the first shot, is lit.

The probe ball, a white sphere of radius 0.3 at (0.8, 0.3, -7) that uses light probes, stands among
probes whose light is red alone: on the forward path it comes out red, on the vertex-lit path (no
probes) it does not.

The player, the rock at (0, 0.7, 0), has a blob-shadow projector above it that multiplies the ground (a
thin box drawn in "Default-Diffuse" over the left terrain, 4 m square: the projector draws onto renderers,
not terrains) by a soft dark disc of radius 1.6 m: the ground within 0.6 m of the rock's foot comes out well darker than the
lit ground 2.2 m to 3.2 m from it. Only grey pixels are judged (the rock, the sun's shadows and the
fountain's particles are not), and by their median, so that a stray particle does not decide.

The spot lamp at (1.4, 0.2, -6.2) shines along +x, a 20 degree cone with the default cookie, onto the
"Default-Diffuse" stage's face at x = 2.375 (from z = -6.9 to -5.5, 0.4 m high), which the sun only
grazes: the face shows the device's ambient doubled but where the cone lights it. No pixel of the face
whose own centre and all eight neighbours' are past the cone's circle is lit, on the forward and the
deferred path; inside half the cone the face is lit but in the shadow of the 8 cm cube between the lamp
and the face, which geometry puts where the lamp's rays through the cube meet the face; the light
reaches beyond three quarters of the cone's radius.

Level 1's flag, an interactive cloth hung from its pole at (-4, 2.55, 6) in a gusty breeze, waves: in the
vertex-lit shot and one asked for at least 0.6 s later, the part of it that shows right of the pole, below
the magenta quad, differs.
"""
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../SampleGame/Terrain"))
import DrawTerrain  # noqa: E402

CAMERA = (0.0, 1.0, -10.0)
CRATE_LOW, CRATE_HIGH = (4.5, DrawTerrain.PLATEAU_TOP, -1.5), (5.5, DrawTerrain.PLATEAU_TOP + 1.0, -0.5)
TOWARDS_LIGHT = (0.0, math.sin(math.radians(30)), -math.cos(math.radians(30)))
AMBIENT, LIGHT = (0.3, 0.3, 0.4), (0.5, 0.45, 0.4)
# The crate bounces a few centimetres as it lands: points this close to the footprint's edge or behind
# the crate's outline are not judged.
MARGIN = 0.1
TOLERANCE = 3.0
# The part of the footprint left of the crate is a sliver: about 30 pixels lie well inside it, all on the
# terrain; of about 400 lit ones, half are on the terrain.
MINIMUM = {"shadowed": 15, "lit": 100, "shadowed terrain": 15, "lit terrain": 100}
TERRAIN_LOW = (4.0, -10.0)  # its outline's corners (x, z)
TERRAIN_HIGH = (TERRAIN_LOW[0] + DrawTerrain.WIDTH, TERRAIN_LOW[1] + DrawTerrain.LENGTH)
LEFT_TERRAIN_LOW = (TERRAIN_LOW[0] - DrawTerrain.LEFT_WIDTH, TERRAIN_LOW[1])  # the left terrain's near left corner
# Where its plain ground starts (the crate's back face), and where its alphamap no longer blends it with the
# grass in front.
PLAIN_Z = TERRAIN_LOW[1] + DrawTerrain.GROUND_FROM
PLAIN_JUDGED_Z = PLAIN_Z + 0.2
PLATEAU = (TERRAIN_LOW[0] + DrawTerrain.PLATEAU_CENTRE[0], TERRAIN_LOW[1] + DrawTerrain.PLATEAU_CENTRE[1])
# The plateau's side, curved, between its flat top and the slope, grown by a heightmap sample's spacing
# along z each way: its rendered triangles follow the curve only roughly. Lit points are judged by their
# normal, which bends further before and after the side (from the samples around each vertex, blended
# across each triangle): for them it grows by three.
SAMPLE_SPACING = DrawTerrain.LENGTH / (DrawTerrain.SIDE - 1)
PLATEAU_SIDE = {spacings: (DrawTerrain.PLATEAU_RADIUS - spacings * SAMPLE_SPACING,
                           DrawTerrain.PLATEAU_RADIUS + DrawTerrain.PLATEAU_SIDE + spacings * SAMPLE_SPACING)
                for spacings in (1, 3)}
GRASS_HEIGHT, GRASS_REACH = 0.6, 0.4  # the tallest swaying tuft's top, and how far it leans past the outline
BARE_RIGHT, BARE_NEAR = 5.9, -7.0  # the bare strip's right side and near side (the sand's), in world units
# The grass at the terrain's far right, beside the tree, and the sky above the tree's top, right of where the
# crate falls and rests (pixel boxes: left, top, right, bottom).
GRASS_REGION, SKY_REGION = (615, 268, 640, 300), (605, 150, 638, 186)
BACKGROUND = (0.1 * 255, 0.2 * 255, 0.3 * 255)


def view_ray(px, py, width, height):
    """The direction (x, y, 1) of the camera's ray through the centre of pixel (px, py)."""
    half = math.tan(math.radians(30))
    return (2.0 * (px + 0.5) / width - 1.0) * half * width / height, (1.0 - 2.0 * (py + 0.5) / height) * half


def ground_point(px, py, width, height):
    """The point of the ground (y = 0) that pixel (px, py) shows, or None above the horizon."""
    dx, dy = view_ray(px, py, width, height)
    if dy >= 0:
        return None
    t = CAMERA[1] / -dy
    return CAMERA[0] + dx * t, 0.0, CAMERA[2] + t


def hits_box(origin, towards, low, high, margin):
    """Whether the segment from `origin` to `origin + towards` passes through the box grown by `margin`."""
    near, far = 0.0, 1.0
    for axis in range(3):
        lo, hi = low[axis] - margin, high[axis] + margin
        if abs(towards[axis]) < 1e-12:
            if not lo <= origin[axis] <= hi:
                return False
            continue
        a, b = (lo - origin[axis]) / towards[axis], (hi - origin[axis]) / towards[axis]
        near, far = max(near, min(a, b)), min(far, max(a, b))
        if near > far:
            return False
    return True


def over_terrain(point, margin, low=TERRAIN_LOW):
    """Whether the ground point lies inside the (right) terrain's outline grown by `margin`, or inside the
    outline from `low` to its far right corner: with LEFT_TERRAIN_LOW both terrains'."""
    return (low[0] - margin <= point[0] <= TERRAIN_HIGH[0] + margin and
            low[1] - margin <= point[2] <= TERRAIN_HIGH[1] + margin)


def terrain_height(x, z):
    return DrawTerrain.surface_height(x - TERRAIN_LOW[0], z - TERRAIN_LOW[1])


def surface_height(x, z):
    """The height of the ground at (x, z): the terrain's over its outline, the left terrain's left of it."""
    if over_terrain((x, 0.0, z), 0.0):
        return terrain_height(x, z)
    return DrawTerrain.left_surface_height(x - LEFT_TERRAIN_LOW[0], z - LEFT_TERRAIN_LOW[1])


def surface_point(px, py, width, height):
    """The point of the ground (either terrain) that pixel (px, py) shows, or None above the horizon.
    The ray is followed down from the terrain's highest height to y = 0, then the crossing is narrowed."""
    on_plane = ground_point(px, py, width, height)
    if on_plane is None:
        return None
    towards = tuple(on_plane[i] - CAMERA[i] for i in range(3))  # reaches y = 0 at t = 1
    at = lambda t: tuple(CAMERA[i] + towards[i] * t for i in range(3))
    above = lambda t: at(t)[1] - surface_height(at(t)[0], at(t)[2])
    low = 1.0 - DrawTerrain.HEIGHT / CAMERA[1]
    steps = 60
    for step in range(1, steps + 1):
        high = low + (1.0 - low) * step / steps if step < steps else 1.0
        if above(high) <= 0.0:
            break
        low = high
    for _ in range(20):
        middle = (low + high) / 2.0
        low, high = (middle, high) if above(middle) > 0.0 else (low, middle)
    return at(high)


def surface_normal(x, z):
    step = 0.05
    dx = (surface_height(x + step, z) - surface_height(x - step, z)) / (2.0 * step)
    dz = (surface_height(x, z + step) - surface_height(x, z - step)) / (2.0 * step)
    length = math.sqrt(dx * dx + 1.0 + dz * dz)
    return (-dx / length, 1.0 / length, -dz / length)


def near_grass(point):
    """Whether a tuft may stand over the ground point: not on the bare strip along the terrain's left edge
    from the sand to the plain ground, where the crate lands, nor on the plain ground (whose detail cells
    lie wholly behind the grass)."""
    bare = point[0] <= BARE_RIGHT - GRASS_REACH and point[2] >= BARE_NEAR + GRASS_REACH
    return not bare and point[2] <= PLAIN_Z + GRASS_REACH


def hidden_by_terrain(point):
    """Whether the camera's view of the ground point passes through the terrain's grass (the tufts hide the
    ground right behind them); `surface_point` already stops at the terrain's surface."""
    for step in range(1, 200):
        t = step / 200.0
        x, y, z = (CAMERA[i] + (point[i] - CAMERA[i]) * t for i in range(3))
        if near_grass((x, y, z)) and over_terrain((x, y, z), GRASS_REACH) and \
                y < terrain_height(x, z) + GRASS_HEIGHT:
            return True
    return False


def in_footprint(point, margin):
    """Whether the sun's ray from the ground point passes through the crate (grown by `margin`)."""
    towards = tuple(10.0 * c for c in TOWARDS_LIGHT)
    return hits_box(point, towards, CRATE_LOW, CRATE_HIGH, margin)


def check_crate_shadow(image):
    width, height = image.size
    shadowed = [AMBIENT[i] * 255.0 for i in range(3)]
    counts = {"shadowed": 0, "lit": 0, "shadowed terrain": 0, "lit terrain": 0}
    problems = []
    for py in range(height // 2, height):
        for px in range(width // 2, width):
            point = ground_point(px, py, width, height)
            if point is None or not (3.0 <= point[0] <= 7.0 and -2.0 <= point[2] <= 3.0):
                continue
            point = surface_point(px, py, width, height)
            if not (3.3 <= point[0] <= 6.7 and -1.5 <= point[2] <= 2.5):
                continue
            on_terrain = over_terrain(point, 0.0)
            # The grass and sand in front are not judged, nor the left terrain right beside them: the
            # terrain's raised front edge also shades it in the shadow map.
            if point[2] < PLAIN_JUDGED_Z and over_terrain(point, 0.2):
                continue
            if hidden_by_terrain(point):
                continue
            towards_point = tuple(point[i] - CAMERA[i] for i in range(3))
            if hits_box(CAMERA, towards_point, CRATE_LOW, CRATE_HIGH, MARGIN):
                continue
            from_plateau = math.hypot(point[0] - PLATEAU[0], point[2] - PLATEAU[1])
            if in_footprint(point, -MARGIN):
                if PLATEAU_SIDE[1][0] <= from_plateau <= PLATEAU_SIDE[1][1]:
                    continue
                kind, expected = "shadowed", shadowed
            elif not in_footprint(point, MARGIN):
                if PLATEAU_SIDE[3][0] <= from_plateau <= PLATEAU_SIDE[3][1]:
                    continue
                normal = surface_normal(point[0], point[2])
                n_dot_l = max(0.0, sum(normal[i] * TOWARDS_LIGHT[i] for i in range(3)))
                kind = "lit"
                expected = [min(1.0, AMBIENT[i] + LIGHT[i] * n_dot_l * 2.0) * 255.0 for i in range(3)]
            else:
                continue
            counts[kind] += 1
            if on_terrain:
                counts[kind + " terrain"] += 1
            got = image.getpixel((px, py))
            if any(abs(got[i] - expected[i]) > TOLERANCE for i in range(3)) and len(problems) < 5:
                where = "terrain" if on_terrain else "left terrain"
                problems.append(f"{kind} {where} at ({px}, {py}) {tuple(round(c, 2) for c in point)} is {got}, "
                                f"not {[round(v, 1) for v in expected]}")
    for kind, count in counts.items():
        if count < MINIMUM[kind]:
            problems.append(f"only {count} {kind} pixels in view")
    return ["the crate's shadow: " + problem for problem in problems]


def check_terrain_cracks(image):
    """No pixel whose ground point lies well inside the two terrains' outline shows the background."""
    width, height = image.size
    judged, cracks = 0, []
    for py in range(height // 2, height):
        for px in range(width // 2, width):
            point = ground_point(px, py, width, height)
            if point is None or not over_terrain(point, -0.1, LEFT_TERRAIN_LOW):
                continue
            judged += 1
            got = image.getpixel((px, py))
            if all(abs(got[i] - BACKGROUND[i]) <= TOLERANCE + 2 for i in range(3)):
                cracks.append((px, py))
    problems = [f"the terrains: {len(cracks)} background pixels inside their outline, as at {cracks[:5]}"] if cracks else []
    if judged < 300:
        problems.append(f"the terrains: only {judged} pixels inside their outline in view")
    return problems


def shadowed_pixels(image):
    """The pixels of the colour of shadowed ground where the floating quads' shadows fall (forward path),
    below the foot of the flag's pole, whose unlit side has that colour too."""
    shadowed = [AMBIENT[i] * 255.0 for i in range(3)]
    return sum(1 for y in range(266, 300) for x in range(150, 380)
               if all(abs(image.getpixel((x, y))[i] - shadowed[i]) <= TOLERANCE for i in range(3)))


def lit_quad_colour():
    """The lit quad's colour (0 to 255 a channel): its clay texel lit by the sun and the ambient, doubled."""
    clay = Image.open(os.path.join(os.path.dirname(__file__), "../../SampleGame/Textures/Clay.png"))
    texel = [v / 255.0 for v in clay.convert("RGB").getpixel((0, 0))]
    n_dot_l = -TOWARDS_LIGHT[2]
    primary = [min(1.0, AMBIENT[i] / 2.0 + LIGHT[i] * n_dot_l) for i in range(3)]
    return [min(1.0, texel[i] * primary[i] * 2.0) * 255.0 for i in range(3)]


def lit_quad_centre(width, height):
    """The pixel where the lit quad's centre is seen from the camera's first view."""
    half = math.tan(math.radians(30))
    return (int((1.0 - 2.5 / (5.0 * half * width / height)) * width / 2.0),
            int((1.0 - 1.5 / (5.0 * half)) * height / 2.0))


def check_vertex_lit(image, forward):
    problems = []
    if shadowed_pixels(forward) < 100 or shadowed_pixels(image) != 0:
        problems.append(f"the floating quads' shadows: {shadowed_pixels(forward)} pixels on the forward path, "
                        f"{shadowed_pixels(image)} on the vertex-lit path, which casts none")
    expected = lit_quad_colour()
    x, y = lit_quad_centre(*image.size)
    got = image.getpixel((x, y))
    if any(abs(got[i] - expected[i]) > TOLERANCE for i in range(3)):
        problems.append(f"the vertex-lit quad's centre ({x}, {y}) is {got}, not {[round(v, 1) for v in expected]}")
    return problems


def ball_mean(image):
    """The mean colour of a disc of 5 pixels on the probe ball's lower part, which faces away from the sun
    (0.8 of its radius below its centre (0.8, 0.3, -7)), where the sun alone does not fill the red channel."""
    width, height = image.size
    half = math.tan(math.radians(30))
    cx = (1.0 + 0.8 / (3.0 * half * width / height)) * width / 2.0
    cy = (1.0 + (0.7 + 0.8 * 0.3) / (3.0 * half)) * height / 2.0
    pixels = [image.getpixel((x, y)) for y in range(int(cy) - 5, int(cy) + 6)
              for x in range(int(cx) - 5, int(cx) + 6) if (x - cx) ** 2 + (y - cy) ** 2 <= 5 * 5]
    return [sum(p[i] for p in pixels) / len(pixels) for i in range(3)]


def check_probe_ball(forward, vertex_lit):
    """The white ball takes the red probes' light on the forward path, and not on the vertex-lit one."""
    lit, unlit = ball_mean(forward), ball_mean(vertex_lit)
    redness = lambda colour: colour[0] - max(colour[1], colour[2])
    if redness(lit) < 40 or redness(lit) - redness(unlit) < 30:
        return [f"the probe ball is {[round(v) for v in lit]} among red probes, "
                f"{[round(v) for v in unlit]} on the vertex-lit path without them"]
    return []


def check_blob_shadow(image):
    """The ground under the player's blob is darker than the lit ground beside it."""
    width, height = image.size
    under, beside = [], []
    for py in range(height // 2, height):
        for px in range(width):
            point = ground_point(px, py, width, height)
            if point is None:
                continue
            got = image.getpixel((px, py))
            if abs(got[0] - got[2]) > 6 or got[1] > got[0]:
                continue
            distance = math.hypot(point[0], point[2])
            if distance < 0.6:
                under.append(got)
            elif 2.2 < distance < 3.2 and point[2] < 1.0:
                beside.append(got)
    if len(under) < 30 or len(beside) < 200:
        return [f"the blob shadow: only {len(under)} ground pixels under it and {len(beside)} beside it in view"]
    median = lambda pixels, channel: sorted(p[channel] for p in pixels)[len(pixels) // 2]
    n_dot_l = TOWARDS_LIGHT[1]
    lit = [min(1.0, AMBIENT[i] + LIGHT[i] * n_dot_l * 2.0) * 255.0 for i in range(3)]
    under_median = [median(under, i) for i in range(3)]
    beside_median = [median(beside, i) for i in range(3)]
    if any(abs(beside_median[i] - lit[i]) > TOLERANCE or under_median[i] > 0.75 * lit[i] for i in range(3)):
        return [f"the blob shadow: the ground under it is {under_median} and beside it {beside_median}, "
                f"where lit ground is {[round(v, 1) for v in lit]} and under the blob at most three quarters of that"]
    return []


# The parts of the frame where nothing moves between two shots half a second apart: the title, the lit
# quad and its neighbours (up left), and the ground with the probe ball (down right), clear of the
# windmill, the fountain, the turning rock, the bouncing capsule, the flag waving below y = 150 and the
# HUD's frame count.
STILL_REGIONS = ((0, 0, 420, 145), (330, 300, 640, 440))


def check_deferred(deferred, forward):
    """In the still regions, off the forward frame's edges (a channel more than 8 levels from a
    neighbour's), the deferred frame is within 8 levels on every channel, and within 2 on average."""
    f, d = forward.load(), deferred.load()
    total = judged = worst = 0
    area = sum((right - left - 2) * (bottom - top - 2) for left, top, right, bottom in STILL_REGIONS)
    for left, top, right, bottom in STILL_REGIONS:
        for y in range(top + 1, bottom - 1):
            for x in range(left + 1, right - 1):
                centre = f[x, y]
                neighbours = (f[x - 1, y], f[x + 1, y], f[x, y - 1], f[x, y + 1])
                for i in range(3):
                    if any(abs(n[i] - centre[i]) > 8 for n in neighbours):
                        continue
                    difference = abs(d[x, y][i] - centre[i])
                    total, judged, worst = total + difference, judged + 1, max(worst, difference)
    mean = total / judged if judged else 0.0
    if judged < area * 3 // 2 or mean > 2.0 or worst > 8:
        return [f"the deferred frame against the forward one: mean difference {mean:.2f}, worst {worst} "
                f"over {judged} channels off edges"]
    return []


SPOT_LAMP = (1.4, 0.2, -6.2)
SPOT_TAN = math.tan(math.radians(10))  # of the cone's half angle
STAGE_FACE_X, STAGE_FACE_Z, STAGE_FACE_Y = 2.375, (-6.9, -5.5), (0.0, 0.4)
SPOT_CUBE = ((1.96, 0.19, -6.19), (2.04, 0.27, -6.11))
# Points this close to the face's outline, and lamp rays this close to the cube, are not judged.
STAGE_MARGIN, SPOT_CUBE_MARGIN = 0.02, 0.012


def stage_point(px, py, width, height):
    """The point of the stage's face that pixel (px, py) shows, or None."""
    dx, dy = view_ray(px, py, width, height)
    if dx <= 0.0:
        return None
    t = (STAGE_FACE_X - CAMERA[0]) / dx
    point = (STAGE_FACE_X, CAMERA[1] + dy * t, CAMERA[2] + t)
    inside = (STAGE_FACE_Z[0] + STAGE_MARGIN <= point[2] <= STAGE_FACE_Z[1] - STAGE_MARGIN and
              STAGE_FACE_Y[0] + STAGE_MARGIN <= point[1] <= STAGE_FACE_Y[1] - STAGE_MARGIN)
    return point if inside else None


def cone_radius(point):
    """How far the point lies from the lamp's axis, in radii of the cone at its distance."""
    towards = [point[i] - SPOT_LAMP[i] for i in range(3)]
    return math.hypot(towards[1], towards[2]) / (towards[0] * SPOT_TAN)


def check_spot_lamp(image, path):
    width, height = image.size
    unlit = [AMBIENT[i] * 255.0 for i in range(3)]
    low, high = SPOT_CUBE
    radius = {}
    for py in range(height // 2, height):
        for px in range(width // 2, width):
            point = stage_point(px, py, width, height)
            if point is not None and not hits_box(CAMERA, tuple(point[i] - CAMERA[i] for i in range(3)), low, high,
                                                  STAGE_MARGIN):
                radius[px, py] = cone_radius(point)
    counts = {"past the cone": 0, "in the cube's shadow": 0, "lit": 0}
    problems, reach = [], 0.0
    for (px, py), r in radius.items():
        got = image.getpixel((px, py))
        point = stage_point(px, py, width, height)
        to_lamp = tuple(SPOT_LAMP[i] - point[i] for i in range(3))
        lit = any(got[i] > unlit[i] + TOLERANCE for i in range(3))
        if lit:
            reach = max(reach, r)
        ring = [radius.get((px + dx, py + dy), 0.0) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        if min(ring) > 1.0:
            kind, expected_lit = "past the cone", False
        elif hits_box(point, to_lamp, low, high, -SPOT_CUBE_MARGIN):
            kind, expected_lit = "in the cube's shadow", False
        elif r < 0.5 and not hits_box(point, to_lamp, low, high, SPOT_CUBE_MARGIN):
            kind, expected_lit = "lit", True
        else:
            continue
        counts[kind] += 1
        unlit_here = all(abs(got[i] - unlit[i]) <= TOLERANCE for i in range(3))
        if (lit if expected_lit else unlit_here) is False and len(problems) < 5:
            problems.append(f"{kind} at ({px}, {py}) {tuple(round(c, 3) for c in point)} is {got}")
    minimum = {"past the cone": 1000, "in the cube's shadow": 30, "lit": 50}
    for kind, count in counts.items():
        if count < minimum[kind]:
            problems.append(f"only {count} pixels {kind} in view")
    if reach < 0.75:
        problems.append(f"the light reaches only {reach:.2f} of the cone's radius")
    return [f"the spot lamp ({path}): " + problem for problem in problems]


def changed_pixels(first, second, region, levels):
    left, top, right, bottom = region
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if any(abs(first.getpixel((x, y))[i] - second.getpixel((x, y))[i]) > levels for i in range(3)))


def check_waving_grass(first, second):
    """The grass moved between the two shots; the sky above it did not."""
    grass = changed_pixels(first, second, GRASS_REGION, 8)
    sky = changed_pixels(first, second, SKY_REGION, 2)
    if grass < 20 or sky != 0:
        return [f"the waving grass: {grass} of its pixels changed between the shots, {sky} of the sky's"]
    return []


# Right of the flag's pole, below the magenta quad that hides its upper part: where level 1's flag waves
# in the picture, and nothing else moves (the primitives' sphere behind it stands still).
FLAG_REGION = (216, 140, 262, 200)


def check_waving_flag(first, second):
    """The flag moved between two shots at least half a second apart."""
    flag = changed_pixels(first, second, FLAG_REGION, 40)
    if flag < 40:
        return [f"the flag: {flag} pixels changed between two shots half a second apart, where it waves"]
    return []


def main(crate_shot, forward_shot, deferred_shot, vertex_lit_shot, grass_first_shot, grass_second_shot,
         flag_shot):
    forward = Image.open(crate_shot).convert("RGB")
    problems = check_crate_shadow(forward)
    problems += check_terrain_cracks(forward)
    problems += check_waving_grass(Image.open(grass_first_shot).convert("RGB"),
                                   Image.open(grass_second_shot).convert("RGB"))
    problems += check_deferred(Image.open(deferred_shot).convert("RGB"), Image.open(forward_shot).convert("RGB"))
    problems += check_spot_lamp(Image.open(forward_shot).convert("RGB"), "forward")
    problems += check_spot_lamp(Image.open(deferred_shot).convert("RGB"), "deferred")
    vertex_lit = Image.open(vertex_lit_shot).convert("RGB")
    problems += check_vertex_lit(vertex_lit, forward)
    problems += check_probe_ball(forward, vertex_lit)
    problems += check_blob_shadow(forward)
    problems += check_waving_flag(vertex_lit, Image.open(flag_shot).convert("RGB"))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:8]))
