#pragma once
// Conversions between triangle strips and triangle lists of 16- or 32-bit vertex indices.
// A strip of n indices describes the triangles (s[i], s[i+1], s[i+2]) for i = 0 .. n-3; a triangle with
// two equal indices is degenerate (a joint between strips) and skipped. Winding alternates along the
// strip: an odd i is emitted as (s[i+1], s[i], s[i+2]) so every triangle faces the same way.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// Non-degenerate triangles of the strip; 0 for fewer than 3 indices.
int CountTrianglesInStrip(const UInt16* strip, int count);
int CountTrianglesInStrip(const UInt32* strip, int count);

// Writes 3 indices per non-degenerate triangle, in strip order, and returns the end of what it wrote.
// out must hold 3 * CountTrianglesInStrip indices.
UInt16* StripToTriangleList(const UInt16* strip, int count, UInt16* out);
UInt32* StripToTriangleList(const UInt16* strip, int count, UInt32* out);
UInt32* StripToTriangleList(const UInt32* strip, int count, UInt32* out);

// Grows out by the strip's triangles, after what it already holds.
void AppendStripAsTriangles(const UInt16* strip, int count, std::vector<UInt16>& out);
void AppendStripAsTriangles(const UInt16* strip, int count, std::vector<UInt32>& out);
void AppendStripAsTriangles(const UInt32* strip, int count, std::vector<UInt32>& out);

// Turns count / 3 triangles into one strip, joining separate pieces with repeated vertices. Clears out;
// false (out empty) for no whole triangle or an edge shared by three or more triangles.
bool StripifyTriangleList(const UInt32* indices, int count, std::vector<UInt32>& out);
