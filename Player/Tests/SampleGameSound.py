"""Checks what the sample game played into OpenAL Soft's wave writer, given the file and the game's log.

- The tone level 0 plays on awake (1 kHz): half level 2 m in front of the listener, logarithmic
  rolloff from 1 m, so a quarter; its blocks come before the radio is first heard.
- The sound of level 0's movie, 440 Hz at half level in 2D, heard at its level before the radio. The
  radio holds 440 Hz too: the movie's script mutes the movie once the radio is there (the two would
  beat), the radio is found by its 4 kHz alone, and each tone is measured in its own band.
- The radio of level 1: 440 Hz and 4 kHz, each at a quarter level, through a 1 kHz low-pass (Q 1)
  switched on and off each second; the log says when ("Radio: low-pass on at dsp 2.9867"). The file
  must hold the logged windows in turn: while the filter is on, the 4 kHz level lies the cookbook
  biquad's gain below the unfiltered level (within 1 dB), and 440 Hz the biquad's gain there (within
  0.5 dB); while it is off, both are at the unfiltered level.

The windows are found in the file by their sound, not placed by their logged times: the writer keeps
its own pace, which falls behind the audio clock on a loaded machine, so a window of the clock may be
shorter in the file. Each window is measured away from its edges, where switching the filter is heard.
"""
import math
import re
import struct
import sys

import numpy
from scipy import signal

QUARTER_DB = 20 * math.log10(0.25)
MOVIE_DB = 20 * math.log10(0.5)  # the movie's tone, at half level, plays in 2D
BLOCK_SECONDS = 0.05
EDGE_SECONDS = 0.1


def read_wave(path):
    # The wave writer leaves its sizes unset until it closes: the samples run to the end of the file.
    data = open(path, "rb").read()
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        if kind == b"data":
            samples = data[at + 8:]
            break
        at += 8 + size
    _, channels, rate, _, _, bits = fmt
    width = bits // 8
    values = numpy.frombuffer(samples[:len(samples) // width * width], dtype="<f4" if bits == 32 else "<i2")
    values = values.astype(float) / (1.0 if bits == 32 else 32768.0)
    return values[0::channels], rate


def band_level(levels, band, want, what):
    # The median of the blocks where the band sounds: a slow (sanitizer) build may leave gaps in the
    # output, and the blocks where a sound starts or stops hold only part of it.
    sounding = levels[:, band][levels[:, band] > want - 10]
    if len(sounding) < 4:
        sys.exit("only %d blocks of %s" % (len(sounding), what))
    return numpy.median(sounding) - want


def band_levels(left, rate):
    """dB levels of 440 Hz, 4 kHz and 1 kHz in each block (Hann window, amplitude scale), and block
    starts."""
    size = int(rate * BLOCK_SECONDS)
    window = numpy.hanning(size)
    starts = numpy.arange(0, len(left) - size, size)
    levels = []
    for start in starts:
        spectrum = numpy.abs(numpy.fft.rfft(left[start:start + size] * window)) * 2 / window.sum()
        bins = [int(round(frequency * size / rate)) for frequency in (440, 4000, 1000)]
        levels.append([20 * math.log10(max(spectrum[b - 1:b + 2].max(), 1e-9)) for b in bins])
    return numpy.array(levels), starts / rate


def biquad_gain_db(frequency, rate, cutoff=1000.0, q=1.0):
    w0 = 2 * math.pi * cutoff / rate
    alpha = math.sin(w0) / (2 * q)
    b = [(1 - math.cos(w0)) / 2, 1 - math.cos(w0), (1 - math.cos(w0)) / 2]
    a = [1 + alpha, -2 * math.cos(w0), 1 - alpha]
    _, response = signal.freqz(b, a, worN=[frequency], fs=rate)
    return 20 * math.log10(abs(response[0]))


def main(wave_path, log_path):
    left, rate = read_wave(wave_path)
    switches = [(state == "on", float(time)) for state, time in
                re.findall(r"Radio: low-pass (on|off) at dsp ([0-9.]+)", open(log_path, errors="replace").read())]
    if len(switches) < 3:
        sys.exit("the radio switched %d times" % len(switches))
    levels, times = band_levels(left, rate)
    on_gain = {440: biquad_gain_db(440, rate), 4000: biquad_gain_db(4000, rate)}
    # The radio starts with its low-pass on or off: its 4 kHz is found at the filtered level.
    radio = numpy.nonzero(levels[:, 1] > QUARTER_DB + on_gain[4000] - 10)[0]
    if len(radio) == 0:
        sys.exit("the radio was not heard")
    level = band_level(levels[:radio[0]], 2, QUARTER_DB, "the tone")
    if abs(level) > 0.5:
        sys.exit("the tone is %.2f dB off its level" % level)
    movie = band_level(levels[:radio[0]], 0, MOVIE_DB, "the movie's sound")
    if abs(movie) > 1.0:
        sys.exit("the movie's sound is %.2f dB off its level" % movie)

    # Silent blocks are where the writer went on while the game's mix came late (a loaded machine):
    # they hold nothing of the radio and join no window.
    heard = levels[radio[0]:]
    sounding = heard[:, 0] > QUARTER_DB - 10
    heard, block_times = heard[sounding], times[radio[0]:][sounding]
    filtered = heard[:, 1] < QUARTER_DB + on_gain[4000] / 2
    # Runs of blocks in one state; a run of one block is the switch itself and joins no window.
    windows, start = [], 0
    for at in range(1, len(heard) + 1):
        if at == len(heard) or filtered[at] != filtered[start]:
            if at - start > 1:
                if windows and windows[-1][0] == filtered[start]:
                    windows[-1] = (windows[-1][0], windows[-1][1], at)
                else:
                    windows.append((filtered[start], start, at))
            start = at
    # The last window heard may be cut short by the end of the game.
    complete = windows[:-1]
    logged = [on for on, _ in switches]
    if [bool(on) for on, _, _ in complete] != logged[:len(complete)] or len(complete) < len(logged) - 2:
        sys.exit("the radio's windows heard %s, logged %s" % ([bool(w[0]) for w in windows], logged))
    edge = int(round(EDGE_SECONDS / BLOCK_SECONDS))
    failures = []
    for on, first, end in complete:
        inside = heard[first + edge:end - edge]
        if len(inside) < 2:
            failures.append("a window of %d blocks" % (end - first))
            continue
        low, high = numpy.median(inside[:, :2], axis=0)
        want_low = QUARTER_DB + (on_gain[440] if on else 0.0)
        want_high = QUARTER_DB + (on_gain[4000] if on else 0.0)
        where = "filter %s at %.2f s" % ("on" if on else "off", block_times[first])
        if abs(low - want_low) > 0.5:
            failures.append("%s: 440 Hz at %.2f dB, not %.2f" % (where, low, want_low))
        if abs(high - want_high) > 1.0:
            failures.append("%s: 4 kHz at %.2f dB, not %.2f" % (where, high, want_high))
    if failures:
        sys.exit("the radio: " + "; ".join(failures))
    print("radio: %d windows heard as switched, 4 kHz %.1f dB while filtered" % (len(complete), on_gain[4000]))

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
