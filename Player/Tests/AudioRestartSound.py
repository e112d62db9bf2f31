"""Checks what the audio restart game played into OpenAL Soft's wave writer after its last restart.

The writer starts its file afresh when the sound system reopens the device, so the file holds what the
game played since its last restart: the three looping tones (500 Hz of mainData's level objects, 1500 Hz
of level 1's, 2500 Hz of the shared assets), each a fifth of the full scale in 2D, at half the listener
volume, so a tenth, at the output rate the game chose last.
"""
import math
import sys

import numpy

from SampleGameSound import read_wave

TONES = {"mainData's level objects": 500, "level 1": 1500, "the shared assets": 2500}
WANT_DB = 20 * math.log10(0.2 * 0.5)


def main():
    left, rate = read_wave(sys.argv[1])
    if rate != int(sys.argv[2]):
        sys.exit("the file is at %d Hz, not the game's last rate %s" % (rate, sys.argv[2]))
    # Half a second from a fifth of a second in, where every source plays again.
    start, size = rate // 5, rate // 2
    if len(left) < start + size:
        sys.exit("only %d frames after the last restart" % len(left))
    window = numpy.hanning(size)
    spectrum = numpy.abs(numpy.fft.rfft(left[start:start + size] * window)) * 2 / window.sum()
    failed = False
    for where, frequency in TONES.items():
        at = int(round(frequency * size / rate))
        level = 20 * math.log10(max(spectrum[at - 1:at + 2].max(), 1e-9))
        print("%s: %d Hz at %.2f dB (want %.2f)" % (where, frequency, level, WANT_DB))
        if abs(level - WANT_DB) > 1.0:
            failed = True
    if failed:
        sys.exit("a tone is missing or not at its level")


main()
