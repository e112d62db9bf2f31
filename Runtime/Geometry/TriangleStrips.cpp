/*
 * Converts strips to triangle lists and back. The public overloads forward to templates that walk
 * a strip with a window of three indices, while StripifyTriangleList links the triangles first and
 * lets the stripper join them into one strip.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include "Runtime/Geometry/TriangleStripper.h"

namespace
{
template <typename T> bool IsDegenerate(T a, T b, T c)
{
    return a == b || b == c || a == c;
}

template <typename T> int CountTriangles(const T* strip, int count)
{
    int triangles = 0;
    // Must skip the same triangles as ToTriangleList, since AppendTriangles sizes its output by
    // this count.
    for (int i = 0; i + 2 < count; ++i)
        if (!IsDegenerate(strip[i], strip[i + 1], strip[i + 2]))
            ++triangles;
    return triangles;
}

template <typename In, typename Out> Out* ToTriangleList(const In* strip, int count, Out* out)
{
    // The strip 0 1 2 3 gives 0 1 2, then at i = 1 the swapped 2 1 3. The output outgrows the
    // input, so out must not overlap strip.
    for (int i = 0; i + 2 < count; ++i)
    {
        In a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // The winding follows the position in the strip, skipped triangles included.
        if (i & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
    return out;
}

template <typename In, typename Out> void AppendTriangles(const In* strip, int count, std::vector<Out>& out)
{
    // The resize can move the storage of out, so strip must not point into it.
    size_t oldSize = out.size();
    out.resize(oldSize + 3 * static_cast<size_t>(CountTriangles(strip, count)));
    ToTriangleList(strip, count, out.data() + oldSize);
}
} // namespace

int CountTrianglesInStrip(const UInt16* strip, int count)
{
    return CountTriangles(strip, count);
}

int CountTrianglesInStrip(const UInt32* strip, int count)
{
    return CountTriangles(strip, count);
}

UInt16* StripToTriangleList(const UInt16* strip, int count, UInt16* out)
{
    return ToTriangleList(strip, count, out);
}

UInt32* StripToTriangleList(const UInt16* strip, int count, UInt32* out)
{
    return ToTriangleList(strip, count, out);
}

UInt32* StripToTriangleList(const UInt32* strip, int count, UInt32* out)
{
    return ToTriangleList(strip, count, out);
}

void AppendStripAsTriangles(const UInt16* strip, int count, std::vector<UInt16>& out)
{
    AppendTriangles(strip, count, out);
}

void AppendStripAsTriangles(const UInt16* strip, int count, std::vector<UInt32>& out)
{
    AppendTriangles(strip, count, out);
}

void AppendStripAsTriangles(const UInt32* strip, int count, std::vector<UInt32>& out)
{
    AppendTriangles(strip, count, out);
}

bool StripifyTriangleList(const UInt32* indices, int count, std::vector<UInt32>& out)
{
    out.clear();
    // out is already cleared here, so indices must not point into it. Leftover indices are
    // ignored: a count of 7 gives 2 triangles.
    if (indices == nullptr || count < 3)
        return false;
    TriangleAdjacency adjacency;
    if (!adjacency.Build(UInt32(count / 3), indices))
        return false;
    // The stripper keeps a reference to the adjacency's triangles, so the adjacency has to outlive
    // it.
    TriangleStripper stripper(adjacency);
    stripper.Compute(out);
    return !out.empty();
}
