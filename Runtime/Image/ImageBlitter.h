#pragma once
// The engine's own blitter: converts and scales pixels between any two pixel-access formats, driven
// by a seven-word descriptor of each layout. Byte-channel layouts of equal size take a byte-shuffle
// fast path and exact halvings of one byte-channel layout a 2x2 averaging fast path; everything else
// goes through float channels one row at a time.

#include "Runtime/Utilities/BaseTypes.h"

class ImageReference;

// Kind-word flags; bits per pixel sit in the low 16 bits.
enum
{
    kBlitKindLuminanceAlpha = 0x08000000,
    kBlitKindColorMask = 0x10000000,
    kBlitKindFloat = 0x20000000,
    kBlitKindInteger = 0x80000000u
};

// Indices into the width and high-bit bytes.
enum BlitChannel
{
    kBlitChannelBlue = 0,
    kBlitChannelGreen = 1,
    kBlitChannelRed = 2,
    kBlitChannelAlpha = 3
};

// Seven 32-bit words. For integer layouts the masks select the channel bits of one little-endian
// pixel word; for float layouts each mask has one bit, the index of the channel's float; for a
// luminance/alpha layout the blue mask is the luminance mask.
struct BlitPixelFormat
{
    UInt32 kind;
    UInt32 redMask;
    UInt32 greenMask;
    UInt32 blueMask;
    UInt32 alphaMask;
    UInt8 widths[4];   // channel widths in bits, blue, green, red, alpha
    UInt8 highBits[4]; // highest set bit of each mask, 255 for an absent channel
};
static_assert(sizeof(BlitPixelFormat) == 28, "the descriptor is seven 32-bit words");

// Index of the highest / lowest set bit; -1 for 0.
int HighestBit(UInt32 value);
int LowestBit(UInt32 value);

// The descriptor of a pixel-access format; all seven words 0 for any other format.
BlitPixelFormat GetBlitPixelFormat(int format);

enum
{
    kBlitModeCopy = 0,    // conversion; a size change picks the nearest source pixel
    kBlitModeFiltered = 2 // a size change averages the covered source box
};

// Converts and scales the source's pixels into the destination; nothing when either has no pixels.
void BlitImage(const ImageReference& source, const ImageReference& destination, int blitMode);

// Sets the channels chosen by channelMask (bit 0 colour, bit 1 alpha) of every pixel to the packed
// colour (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
void FillImagePixels(const ImageReference& image, UInt32 packedColor, int channelMask);

// Swaps row i with row height-1-i.
void FlipImageRows(const ImageReference& image);
