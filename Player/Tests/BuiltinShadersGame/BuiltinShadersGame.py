"""Checks one screenshot of the built-in shaders game (640 x 480, y down): the six-sided skybox fills the
background, the cube-map skybox the lower right corner, and each cube's front face shows its shader's
colours on its left half (texture alpha 1) and its right half (texture alpha 0.25), computed here from
the material's values: _Color (0.8, 0.4, 0.2, 1), a white directional light of intensity 0.4 head-on
(lit = albedo times twice the light), no ambient light, no specular colour; the base, glow and detail
textures white with those alphas, the decal green, opaque on the left and clear on the right, the cube
map one colour, reflected at half strength. The normal map's one texel tilts the normal 60 degrees
towards the tangent: the shaders that light per pixel by it, on the devices whose programs read it
(OpenGL and OpenGL ES, forward and deferred paths), give the lit colour times the cosine of the tilt.
Every pixel of a small square at each place must lie within TOLERANCE of its colour in every channel.

The run "... specular" is the highlight on black walls of the specular shaders (check_specular), the run
"... parallax" the parallax shaders' texture moved by their height map (check_parallax), the runs
"... cutoutshadow", "... cutoutspotshadow" and "... cutoutpointshadow" the cut-out squares' shadows on a
white "Diffuse" wall under the sun turned 45 degrees, a spot light and a point light in its place
(check_cutout_shadow, check_cutout_lamp_shadow); NOT_CHECKED names the runs whose device draws otherwise.

usage: BuiltinShadersGame.py SCREENSHOT LOG RUN
"""
import math
import re
import sys

from PIL import Image

TOLERANCE = 10
WIDTH, HEIGHT = 640, 480
COLOR = (0.8, 0.4, 0.2)
LIGHT = 0.4
SKY = (0.4, 0.6, 0.8)           # white faces times the tint (0.2, 0.3, 0.4), doubled
CUBE_SKY = (0.9, 0.2, 0.1)      # the cube map's colour, the tint grey leaving it as it is
NAMES_IN_GRID = 49
LAMP_LIT_AT_LEAST = 60          # the lamp-lit wall beside the square's shadow (about 128 under the spot)


def over(colour, alpha, behind):
    return tuple(c * alpha + b * (1 - alpha) for c, b in zip(colour, behind))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


LIT = scale(COLOR, 2 * LIGHT)


def tilt_cosine():
    """The cosine between the face's normal and the normal map's texel as a shader unpacks it (bytes)."""
    texel = [round((0.5 + 0.5 * c) * 255) / 255 * 2 - 1
             for c in (math.sin(math.pi / 3), 0.0, math.cos(math.pi / 3))]
    return texel[2] / math.sqrt(sum(c * c for c in texel))


# The shaders lit per pixel by the normal map, and the runs whose programs read it.
NORMAL_MAPPED = {"Bumped Diffuse", "Self-Illumin/Bumped Diffuse", "Reflective/Bumped Diffuse", "Bumped Specular",
                 "Self-Illumin/Bumped Specular", "Reflective/Bumped Specular", "Parallax Diffuse", "Parallax Specular",
                 "Self-Illumin/Parallax Diffuse", "Self-Illumin/Parallax Specular", "Reflective/Parallax Diffuse",
                 "Reflective/Parallax Specular"}
NORMAL_MAP_RUNS = ("opengl forward", "opengl deferred", "gles20 forward", "gles20 deferred")
WHITE = (1.0, 1.0, 1.0)


def expected(name, run):
    """(left, right): the colours of a cube's front face where the texture's alpha is 1 and 0.25."""
    lit = scale(LIT, tilt_cosine()) if name in NORMAL_MAPPED and run in NORMAL_MAP_RUNS else LIT
    if name.startswith("Self-Illumin/"):
        return add(lit, COLOR), add(lit, scale(COLOR, 0.25))
    if name.startswith("Reflective/"):
        base = COLOR if name == "Reflective/Bumped Unlit" else lit
        return add(base, scale(CUBE_SKY, 0.5)), add(base, scale(CUBE_SKY, 0.5 * 0.25))
    if name == "Diffuse Detail":
        return scale(lit, 2), scale(lit, 2)
    if name == "Decal":
        return tuple(c * g for c, g in zip(lit, (0, 1, 0))), lit
    if name == "GUI/Text Shader":
        return COLOR, over(COLOR, 0.25, SKY)
    if name == "Transparent/Cutout/Soft Edge Unlit":
        # In front of a white cube lit as "Diffuse" is.
        return COLOR, over(COLOR, 0.25, scale(WHITE, 2 * LIGHT))
    if name.startswith("Transparent/Cutout/"):
        return lit, SKY
    if name.startswith("Transparent/"):
        return lit, over(lit, 0.25, SKY)
    particles = {
        "FX/Flare": (add(SKY, WHITE), add(SKY, WHITE)),
        "Particles/Additive": (add(SKY, WHITE), add(SKY, scale(WHITE, 0.25))),
        "Particles/~Additive-Multiply": ((0.5, 0.5, 0.5), add((0.5, 0.5, 0.5), scale(SKY, 0.75))),
        "Particles/Additive (Soft)": (WHITE, add(scale(WHITE, 0.25), scale(SKY, 0.75))),
        "Particles/Alpha Blended": (WHITE, over(WHITE, 0.25, SKY)),
        "Particles/Multiply": (SKY, SKY),
        "Particles/Multiply (Double)": (scale(SKY, 2), scale(SKY, 1.25)),
        "Particles/Alpha Blended Premultiply": (WHITE, add(WHITE, scale(SKY, 0.75))),
        "Particles/VertexLit Blended": ((0.6, 0.6, 0.6), over((0.6, 0.6, 0.6), 0.25, SKY)),
    }
    if name in particles:
        return particles[name]
    return lit, lit


def to_bytes(colour):
    return tuple(max(0, min(255, int(round(c * 255)))) for c in colour)


def face_centre(index):
    """The screen pixel of the centre of a cube's front face (z = -0.5, 9.5 units from the camera)."""
    x = -4.2 + 1.4 * (index % 7)
    y = 4.2 - 1.4 * (index // 7)
    half_height = 9.5 * math.tan(math.radians(30))
    half_width = half_height * WIDTH / HEIGHT
    return WIDTH / 2 + x / half_width * WIDTH / 2, HEIGHT / 2 - y / half_height * HEIGHT / 2


def worst(image, centre, colour):
    """The pixel of the 5 x 5 square round the centre farthest from the colour, and that distance."""
    far, distance = None, -1
    cx, cy = int(round(centre[0])), int(round(centre[1]))
    for y in range(cy - 2, cy + 3):
        for x in range(cx - 2, cx + 3):
            pixel = image.getpixel((x, y))[:3]
            d = max(abs(a - b) for a, b in zip(pixel, colour))
            if d > distance:
                far, distance = pixel, d
    return far, distance


def wall_point_pixel(x, y):
    """The screen pixel of the point (x, y) of a wall's front face (z = 0.95, 10.95 units from the camera)."""
    half_height = 10.95 * math.tan(math.radians(30))
    half_width = half_height * WIDTH / HEIGHT
    return WIDTH / 2 + x / half_width * WIDTH / 2, HEIGHT / 2 - y / half_height * HEIGHT / 2


def check_cutout_shadow(image):
    """Each square's opaque half shadows the wall where the sun's rays through it land, 0.45 units either
    side of x = -0.05 at the square's height (which half is opaque depends on the plane's UVs); the cut-out
    half lets the light through. Lit: white times twice the light times cos 45; in shadow: black (no
    ambient light)."""
    failures = []
    lit = to_bytes(scale(WHITE, 2 * LIGHT * math.cos(math.radians(45))))
    for name, y in (("Transparent/Cutout/Diffuse", 1.2), ("Transparent/Cutout/Soft Edge Unlit", -1.2)):
        places = [wall_point_pixel(-0.5, y), wall_point_pixel(0.4, y)]
        straight = [worst(image, p, c)[1] for p, c in zip(places, ((0, 0, 0), lit))]
        mirrored = [worst(image, p, c)[1] for p, c in zip(places, (lit, (0, 0, 0)))]
        if min(max(straight), max(mirrored)) > TOLERANCE:
            got = [worst(image, p, (0, 0, 0))[0] for p in places]
            failures.append('"%s" sun shadow: %s and %s beside each other, expected %s and %s in either order' %
                            (name, got[0], got[1], (0, 0, 0), lit))
    return failures


def check_cutout_lamp_shadow(image):
    """The spot (or point) light's rays through the "Transparent/Cutout/Diffuse" square's halves land on the
    wall around x = -1 and x = 0.95 at y = 1.2 * 1.975: one place black, the other lit (its brightness
    follows the light's falloff: above LAMP_LIT_AT_LEAST)."""
    places = [wall_point_pixel(-1.0, 1.2 * 1.975), wall_point_pixel(0.95, 1.2 * 1.975)]
    # The lowest channel of the darkest pixel, and the distance from black of the brightest, round each place.
    darkest = [min(worst(image, p, (255, 255, 255))[0]) for p in places]
    brightest = [worst(image, p, (0, 0, 0))[1] for p in places]
    for shadowed, lit in ((0, 1), (1, 0)):
        if brightest[shadowed] <= TOLERANCE and darkest[lit] >= LAMP_LIT_AT_LEAST:
            return []
    got = [worst(image, p, (0, 0, 0))[0] for p in places]
    return ["the cut-out square's lamp shadow: %s and %s beside each other, expected black and one lit "
            "above %d in either order" % (got[0], got[1], LAMP_LIT_AT_LEAST)]


SPECULAR_WALLS = ("Specular", "Bumped Specular", "Self-Illumin/Specular", "Self-Illumin/Bumped Specular",
                  "Reflective/Specular", "Reflective/Bumped Specular")


def check_specular(image):
    """Each black wall (three rows of two, 4 x 2 units, centred at x = -2.05 and 2.05, y = 2.2, 0 and -2.2)
    shows the head-on sun's Blinn-Phong highlight alone: the light's colour times _SpecColor (white) times
    twice the light times the cosine between the face's normal and the half vector of the light's and the
    eye's directions, to the power 100 (_Shininess times 128), at two places on each wall. The bumped ones'
    normal is the default normal map's texel (127, 127, 255), a little off the face's along its tangent and
    binormal, whose signs on the cube's face are left open here: any of the four may match."""
    failures = []
    light = (0.0, 0.0, -1.0)            # towards the light, which shines along +z
    off = 127 / 255 * 2 - 1
    for i, name in enumerate(SPECULAR_WALLS):
        centre = -2.05 if i % 2 == 0 else 2.05
        y = 2.2 - 2.2 * (i // 2)
        normals = [(0.0, 0.0, -1.0)]
        if "Bumped" in name:
            normals = [normalised((off * sx, off * sy, -1.0)) for sx in (-1, 1) for sy in (-1, 1)]
        for x in (centre - 1.0, centre + 1.0):
            eye = normalised((-x, -y, -10.0 - 0.95))
            halfway = normalised(add(light, eye))
            colours = [to_bytes((2 * LIGHT * max(0.0, dot(n, halfway)) ** 100,) * 3) for n in normals]
            place = wall_point_pixel(x, y)
            if min(worst(image, place, colour)[1] for colour in colours) > TOLERANCE:
                expected_ones = " or ".join(map(str, sorted(set(colours))))
                failures.append('"%s" highlight at (%g, %g): %s, expected %s' %
                                (name, x, y, worst(image, place, (0, 0, 0))[0], expected_ones))
    return failures


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


PARALLAX_WALLS = ("Parallax Diffuse", "Parallax Specular", "Self-Illumin/Parallax Diffuse",
                  "Self-Illumin/Parallax Specular", "Reflective/Parallax Diffuse", "Reflective/Parallax Specular")


def check_parallax(image):
    """The texture's edge on each parallax wall (three rows of two, 4 x 2 units, centred at x = -3 and 3,
    y = 2.2, 0 and -2.2) moves from the wall's centre by the parallax offset: a point shows the texture at
    its own coordinate plus (height times _Parallax less half of _Parallax) times the eye's direction in the
    surface's tangent space over its normal component plus 0.42. With height 1 and _Parallax 1 the edge
    lies where x = centre - 0.5 / (eye_n + 0.42) * 4 * eye_x. Five pixels either side of it: black and
    white lit head-on (either order: which half is white depends on the cube's UVs)."""
    failures = []
    white = to_bytes(scale(WHITE, 2 * LIGHT))
    for i, name in enumerate(PARALLAX_WALLS):
        centre = -3.0 if i % 2 == 0 else 3.0
        y = 2.2 - 2.2 * (i // 2)
        x = centre
        for _ in range(20):
            eye = normalised((-x, -y, -10.95))
            x = centre - 0.5 / (-eye[2] + 0.42) * 4.0 * eye[0]
        cx, cy = wall_point_pixel(x, y)
        sides = [(cx - 5, cy), (cx + 5, cy)]
        straight = max(worst(image, p, c)[1] for p, c in zip(sides, ((0, 0, 0), white)))
        mirrored = max(worst(image, p, c)[1] for p, c in zip(sides, (white, (0, 0, 0))))
        if min(straight, mirrored) > TOLERANCE:
            got = [worst(image, p, (0, 0, 0))[0] for p in sides]
            failures.append('"%s": %s and %s either side of x = %.3f (pixel %.1f), expected black and %s' %
                            (name, got[0], got[1], x, cx, white))
    return failures


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


SCENE_SHOTS = {"specular": check_specular, "parallax": check_parallax, "cutoutshadow": check_cutout_shadow,
               "cutoutspotshadow": check_cutout_lamp_shadow, "cutoutpointshadow": check_cutout_lamp_shadow}
# Runs whose device draws otherwise: the highlight per vertex, no height map.
NOT_CHECKED = {"d3d9 specular": "the highlight is lit per vertex there",
               "d3d11 specular": "the highlight is lit per vertex there",
               "d3d9 parallax": "the height map is not read there",
               "d3d11 parallax": "the height map is not read there"}


def main():
    screenshot, log_path, run = sys.argv[1:4]
    shot = run.split()[-1]
    if run in NOT_CHECKED:
        print("%s: not checked: %s" % (run, NOT_CHECKED[run]))
        return 0
    if shot in SCENE_SHOTS:
        failures = SCENE_SHOTS[shot](Image.open(screenshot).convert("RGB"))
        for failure in failures:
            print("FAIL: %s: %s" % (run, failure))
        if not failures:
            print("%s: as expected" % run)
        return 1 if failures else 0
    log = open(log_path, encoding="utf-8", errors="replace").read()
    cubes = [(int(i), n) for i, n in re.findall(r'^BuiltinShaders: cube (\d+) "(.*)"$', log, re.M)]
    failures = []
    if "BuiltinShaders: %d of %d found by name and by stored reference" % (NAMES_IN_GRID, NAMES_IN_GRID) not in log:
        failures.append("not every shader was found by name and by its stored reference: " +
                        "; ".join(re.findall(r"^BuiltinShaders: (?:Shader.Find|the stored|\").*$", log, re.M)))
    if len(cubes) != NAMES_IN_GRID:
        failures.append("%d cubes logged, not %d" % (len(cubes), NAMES_IN_GRID))
    image = Image.open(screenshot).convert("RGB")
    places = [("the skybox above the grid", (WIDTH / 2, 8), SKY),
              ("the cube-map skybox", (WIDTH - 32, HEIGHT - 24), CUBE_SKY)]
    for index, name in cubes:
        left, right = expected(name, run)
        cx, cy = face_centre(index)
        # The face's left and right halves; a mirrored texture would swap them, so either order passes.
        halves = [(cx - 10, cy), (cx + 10, cy)]
        straight = [worst(image, p, to_bytes(c))[1] for p, c in zip(halves, (left, right))]
        mirrored = [worst(image, p, to_bytes(c))[1] for p, c in zip(halves, (right, left))]
        if max(straight) > TOLERANCE and max(mirrored) > TOLERANCE:
            got = [worst(image, p, (0, 0, 0))[0] for p in halves]
            failures.append('"%s" (cell %d): left %s right %s, expected %s and %s' %
                            (name, index, got[0], got[1], to_bytes(left), to_bytes(right)))
    for what, place, colour in places:
        pixel, distance = worst(image, place, to_bytes(colour))
        if distance > TOLERANCE:
            failures.append("%s: %s, expected %s" % (what, pixel, to_bytes(colour)))
    for failure in failures:
        print("FAIL: %s: %s" % (run, failure))
    if not failures:
        print("%s: %d shaders drawn as their names say" % (run, len(cubes)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
