"""Checks two screenshots of the sample game, taken a second apart, for the movie quad: each shows one of
the movie's pictures, and not the same one. The movie (SampleGame/Movie/DrawMovieFrames.py) loops its 12
pictures at 8 a second, so pictures a second apart are 8 pictures apart.

The quad spans x -3 to -2 and y 0.7 to 1.7 at z = -5, its texture's u and v across it; only its right half
is read (the figure stands before its left half and its sparks fly about its middle)."""
import os
import sys

from SampleGameScreen import HEIGHT, WIDTH, load_screenshots, project

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../SampleGame/Movie"))
import DrawMovieFrames as movie  # noqa: E402

LEFT, RIGHT, BOTTOM, TOP, DEPTH = -2.4, -2.05, 0.8, 1.6, -5.0


def world(column, row):
    """The point of the quad's plane seen at the pixel's centre."""
    x0, y0 = project(0.0, 1.0, DEPTH)
    x1, y1 = project(1.0, 2.0, DEPTH)
    return (column + 0.5 - x0) / (x1 - x0), 1.0 + (row + 0.5 - y0) / (y1 - y0)


def nearness(image, frame):
    """The share of the read pixels within 40 of the picture's colour at that place."""
    (left, top), (right, bottom) = project(LEFT, TOP, DEPTH), project(RIGHT, BOTTOM, DEPTH)
    near = total = 0
    for row in range(int(top), int(bottom), 2):
        for column in range(int(left), int(right), 2):
            x, y = world(column, row)
            source = movie.picture_pixel(frame, int((x + 3.0) * movie.SIZE), int((1.7 - y) * movie.SIZE))
            near += max(abs(a - b) for a, b in zip(image.getpixel((column, row)), source)) <= 40
            total += 1
    return near / max(total, 1)


def shown_picture(image):
    best = max(range(movie.FRAMES), key=lambda frame: nearness(image, frame))
    return best, nearness(image, best)


def main():
    images = load_screenshots(*sys.argv[1:3])
    if images is None:
        return 1
    shown = [shown_picture(image) for image in images]
    for (frame, share), path in zip(shown, sys.argv[1:3]):
        if share < 0.8:
            print("FAIL: %s shows none of the movie's pictures (at best %d%% of picture %d)" %
                  (path, 100 * share, frame))
            return 1
    if shown[0][0] == shown[1][0]:
        print("FAIL: the movie showed picture %d in both screenshots a second apart" % shown[0][0])
        return 1
    print("the movie showed pictures %d and %d a second apart" % (shown[0][0], shown[1][0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
