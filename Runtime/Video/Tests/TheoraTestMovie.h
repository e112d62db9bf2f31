#pragma once
// Small Ogg Theora movies for the video tests, encoded by libtheora's own encoder from generated
// pictures: a moving gradient of the given size, none, one or two video streams, with or without a
// DURATION comment, and a damaged comment header on request, or solid red then blue pictures; and
// optionally a sine tone as a Vorbis stream, encoded by libvorbisenc. The pages of the streams are
// interleaved by time.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

struct TheoraTestMovieOptions
{
    int width = 64;
    int height = 48;
    int frames = 4;
    int framesPerSecond = 10;
    int streams = 1;               // 2: a second Theora stream of half the size follows the first; 0 none
    std::string durationComment;   // a whole comment such as "DURATION=12.5"; empty for none
    bool damageCommentHeader = false;
    int audioChannels = 0; // a Vorbis tone when above 0
    int audioRate = 44100;
    double toneFrequency = 440.0;
    double toneAmplitude = 0.5;
    double audioSeconds = 1.0;
    int redPictures = -1; // 0 or more: solid pictures, this many red, then blue
};

std::vector<UInt8> MakeTheoraTestMovie(const TheoraTestMovieOptions& options);
