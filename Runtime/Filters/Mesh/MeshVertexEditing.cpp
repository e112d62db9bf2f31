// Mesh: channel views, the vertex setters, re-formatting with defaults, and change bookkeeping.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Channel numbers double as bit positions in the channel masks used throughout, so channel 3 gives
// mask 8.
UInt32 ChannelBit(int channel)
{
    return 1u << channel;
}
} // namespace

// ---- Layout choice ---------------------------------------------------------------------------------

const StreamsLayout& Mesh::GetStreamsLayout() const
{
    // Skinning works on stream 0 alone, and SkinnedMeshRenderer::PrepareSkin reports an error when
    // that stream holds anything but positions, normals and tangents. A mesh with skin weights or
    // blend shapes therefore takes the split layout. Gaining the first weights or shapes changes
    // this answer, and the stored data follows at the next FormatVertices.
    return m_Skin.empty() && m_Shapes.empty() ? kStreamsLayoutSingle : kStreamsLayoutSplitSkin;
}

const ChannelsLayout& Mesh::GetChannelsLayout() const
{
    // Both compressed layouts depend on half-float support; without it, compression 1 and 2 use
    // the default layout like any other value.
    if (!GetGraphicsCaps().hasHalfVertexFormats)
        return kChannelsLayoutDefault;
    if (m_StreamCompression == 1)
        return kChannelsLayoutHalf;
    if (m_StreamCompression == 2)
        return kChannelsLayoutByte;
    return kChannelsLayoutDefault;
}

// ---- Views and copies ------------------------------------------------------------------------------

StrideIterator<Vector3f> Mesh::GetVertexBegin() const
{
    return m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
}
StrideIterator<Vector3f> Mesh::GetNormalBegin() const
{
    return m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
}
StrideIterator<ColorRGBA32> Mesh::GetColorBegin() const
{
    return m_VertexData.MakeStrideIterator<ColorRGBA32>(kVertexChannelColor);
}
StrideIterator<Vector2f> Mesh::GetUvBegin(int uvIndex) const
{
    return m_VertexData.MakeStrideIterator<Vector2f>(uvIndex == 0 ? kVertexChannelUV0 : kVertexChannelUV1);
}
StrideIterator<Vector4f> Mesh::GetTangentBegin() const
{
    return m_VertexData.MakeStrideIterator<Vector4f>(kVertexChannelTangent);
}

void Mesh::CopyVertices(Vector3f* dest) const
{
    // A null iterator, as for a missing channel, leaves dest untouched, so a caller that needs
    // defined values fills it beforehand. Otherwise dest needs room for GetVertexCount() elements.
    StrideIterator<Vector3f> it = GetVertexBegin();
    for (UInt32 v = 0; !it.IsNull() && v < GetVertexCount(); ++v)
        dest[v] = it[v];
}

void Mesh::CopyUv(int uvIndex, Vector2f* dest) const
{
    StrideIterator<Vector2f> it = GetUvBegin(uvIndex);
    for (UInt32 v = 0; !it.IsNull() && v < GetVertexCount(); ++v)
        dest[v] = it[v];
}

void Mesh::GetColors32(ColorRGBA32* dest) const
{
    StrideIterator<ColorRGBA32> it = GetColorBegin();
    for (UInt32 v = 0; !it.IsNull() && v < GetVertexCount(); ++v)
    {
        // The swap is done on the copy in dest, so the stored bytes keep the order that
        // m_ColorsSwizzled describes.
        dest[v] = it[v];
        if (m_ColorsSwizzled)
            SwapColorRedBlue(dest[v], dest[v]);
    }
}

void Mesh::GetColors(ColorRGBAf* dest) const
{
    StrideIterator<ColorRGBA32> it = GetColorBegin();
    for (UInt32 v = 0; !it.IsNull() && v < GetVertexCount(); ++v)
    {
        ColorRGBA32 c = it[v];
        if (m_ColorsSwizzled)
            SwapColorRedBlue(c, c);
        // Byte 255 becomes 1.0 and 51 becomes 0.2.
        dest[v] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

// ---- Setters ---------------------------------------------------------------------------------------

bool Mesh::HasIndexAtOrAbove(UInt32 count) const
{
    // The index buffer is raw bytes holding 16-bit indices, hence the division by two: 72 bytes
    // are 36 indices.
    const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
    const size_t indexCount = m_IndexBuffer.size() / 2;
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] >= count)
            return true;
    return false;
}

void Mesh::SetVertices(const Vector3f* vertices, UInt32 count)
{
    // A compressed mesh ignores the call without reporting an error; the other setters do the
    // same.
    if (m_StreamCompression != 0)
        return;
    if (count > kMaxMeshVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                          GetInstanceID());
        return;
    }
    const UInt32 oldCount = GetVertexCount();
    // Shrinking must not leave a triangle pointing at a removed vertex. If the highest index is 9,
    // a count of 10 passes and 9 is refused, before anything has been changed.
    if (count < oldCount && HasIndexAtOrAbove(count))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                          "referenced by the triangles array.",
                          GetInstanceID());
        return;
    }
    // This comes before the first change to layout or values, because the render thread may still
    // be using the vertex data.
    WaitForRenderThread();
    if (count != oldCount)
    {
        FormatVertices(count, GetAvailableChannels() | ChannelBit(kVertexChannelPosition));
        // Vertices added at the end need values in the channels this call does not supply: growing
        // from 4 to 6 gives vertices 4 and 5 defaults in those channels.
        const UInt32 others = GetAvailableChannels() & ~ChannelBit(kVertexChannelPosition);
        if (oldCount > 0 && count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    StrideIterator<Vector3f> positions = GetVertexBegin();
    for (UInt32 v = 0; !positions.IsNull() && v < std::min(count, GetVertexCount()); ++v)
        positions[v] = vertices[v];
    m_VertexDataDirty = true;
    // The cached bone boxes depend on the vertex positions, so they are dropped whenever positions
    // are written.
    m_CachedBoneBounds.clear();
    NotifyObjectUsers(kOnDidModifyMesh);
    // Moving vertices without changing their number leaves the bounds as they were; a caller doing
    // that calls RecalculateBounds itself.
    if (count != oldCount)
        RecalculateBounds();
}

// Shared path of the normal, tangent, uv and colour setters. A zero count or null values removes
// the channel; otherwise the count must equal the vertex count, so vertices have to be set first.
// The values are copied as raw bytes and must already be in the channel's stored format.
void Mesh::SetChannelValues(int channel, const void* values, UInt32 count, const char* name)
{
    if (m_StreamCompression != 0)
        return;
    WaitForRenderThread();
    if (count != 0 && values != nullptr)
    {
        if (count != GetVertexCount())
        {
            const std::string message = std::string("Mesh.") + name +
                                        " is out of bounds. The supplied array needs to be the same size as "
                                        "the Mesh.vertices array.";
            ErrorStringObject(message.c_str(), GetInstanceID());
            return;
        }
        if (!m_VertexData.HasChannel(channel))
            FormatVertices(GetVertexCount(), GetAvailableChannels() | ChannelBit(channel));
        // Pointer, stride and format are read only now, because adding the channel above can lay
        // the vertex data out anew.
        UInt8* dest = m_VertexData.GetChannelPointer(channel);
        const int stride = m_VertexData.GetChannelStride(channel);
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        // The source is tightly packed while the destination is interleaved: a channel of three
        // 4-byte floats advances 12 bytes in the source but a whole stride in the mesh.
        const size_t size = size_t(GetVertexFormatSize(info.format)) * info.dimension;
        const UInt8* source = static_cast<const UInt8*>(values);
        for (UInt32 v = 0; dest != nullptr && v < count; ++v)
            std::memcpy(dest + size_t(v) * stride, source + v * size, size);
    }
    else
        FormatVertices(GetVertexCount(), GetAvailableChannels() & ~ChannelBit(channel));
    m_VertexDataDirty = true;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::SetNormals(const Vector3f* normals, UInt32 count)
{
    SetChannelValues(kVertexChannelNormal, normals, count, "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, UInt32 count)
{
    SetChannelValues(kVertexChannelTangent, tangents, count, "tangents");
}

void Mesh::SetUv(int uvIndex, const Vector2f* uv, UInt32 count)
{
    SetChannelValues(uvIndex == 0 ? kVertexChannelUV0 : kVertexChannelUV1, uv, count,
                           uvIndex == 0 ? "uv" : "uv2");
}

void Mesh::SetColors32(const ColorRGBA32* colors, UInt32 count)
{
    if (m_StreamCompression != 0)
        return;
    // Removal and a wrong count both go to SetChannelValues, which drops the channel or reports
    // the mismatch; m_ColorsSwizzled then stays as it was.
    const bool present = count != 0 && colors != nullptr && count == GetVertexCount();
    if (!present)
    {
        SetChannelValues(kVertexChannelColor, colors, count, "colors");
        return;
    }
    // The swap needs a copy, as the caller's array is const.
    std::vector<ColorRGBA32> stored(colors, colors + count);
    const bool swizzle = GetGraphicsCaps().usesBGRAVertexColors;
    if (swizzle)
        for (ColorRGBA32& c : stored)
            SwapColorRedBlue(c, c);
    SetChannelValues(kVertexChannelColor, stored.data(), count, "colors");
    // The call above cannot be refused, since compression and count were checked first, so the
    // flag matches the bytes just stored. GetColors and GetColors32 rely on it to swap back.
    m_ColorsSwizzled = swizzle;
}

void Mesh::SetColors(const ColorRGBAf* colors, UInt32 count)
{
    if (m_StreamCompression != 0)
        return;
    std::vector<ColorRGBA32> bytes;
    if (colors != nullptr)
    {
        bytes.resize(count);
        for (UInt32 v = 0; v < count; ++v)
            bytes[v] = ColorRGBA32(colors[v]);
    }
    // Null is passed on as null, so that SetColors(nullptr, n) removes the channel.
    SetColors32(colors != nullptr ? bytes.data() : nullptr, count);
}

// ---- Re-formatting ---------------------------------------------------------------------------------

UInt32 Mesh::ResizeVertices(UInt32 count, UInt32 channels, const StreamsLayout& streams,
                            const ChannelsLayout& channelsLayout)
{
    const UInt32 oldChannels = GetAvailableChannels();
    // Returning here when nothing would change also spares the wait for the render thread.
    if (count == GetVertexCount() && channels == oldChannels && m_VertexData.ConformsToStreamsLayout(streams) &&
        m_VertexData.ConformsToChannelsLayout(channelsLayout))
        return 0;
    WaitForRenderThread();
    m_VertexData.Resize(count, channels, streams, channelsLayout);
    // A skinned mesh keeps one influence per vertex; an unskinned one keeps its list empty.
    if (!m_Skin.empty())
        m_Skin.resize(count);
    // Returns the channels that were added, for a caller to fill: old mask 1 and new mask 5 give
    // 4.
    return GetAvailableChannels() & ~oldChannels;
}

UInt32 Mesh::FormatVertices(UInt32 count, UInt32 channels)
{
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

void Mesh::InitChannelsToDefault(UInt32 first, UInt32 count, UInt32 channels)
{
    const UInt32 end = first + count;
    // A channel is filled only if it is both requested and present.
    auto has = [&](int channel) {
        return (channels & ChannelBit(channel)) != 0 && m_VertexData.HasChannel(channel);
    };
    if (has(kVertexChannelPosition))
        for (UInt32 v = first; v < end; ++v)
            GetVertexBegin()[v] = Vector3f::zero;
    if (has(kVertexChannelNormal))
        for (UInt32 v = first; v < end; ++v)
            GetNormalBegin()[v] = Vector3f::zero;
    // White reads the same with red and blue exchanged, so m_ColorsSwizzled does not matter here.
    if (has(kVertexChannelColor))
        for (UInt32 v = first; v < end; ++v)
            GetColorBegin()[v] = ColorRGBA32(255, 255, 255, 255);
    if (has(kVertexChannelUV0))
        for (UInt32 v = first; v < end; ++v)
            GetUvBegin(0)[v] = Vector2f(0, 0);
    if (has(kVertexChannelTangent))
        for (UInt32 v = first; v < end; ++v)
            GetTangentBegin()[v] = Vector4f(0, 0, 0, 0);
    // The second uv set starts as a copy of the first where there is one. It comes after UV0 so
    // that, when both are requested, it copies the fresh defaults.
    if (has(kVertexChannelUV1))
    {
        const bool copyUv0 = m_VertexData.HasChannel(kVertexChannelUV0);
        for (UInt32 v = first; v < end; ++v)
            GetUvBegin(1)[v] = copyUv0 ? GetUvBegin(0)[v] : Vector2f(0, 0);
    }
}

void Mesh::EnsureColorChannel(UInt32 requestedChannels)
{
    // A mesh without vertex data is left alone, and an existing colour channel keeps its values;
    // only a newly added one is filled with white.
    if (m_VertexData.GetDataPtr() == nullptr || (requestedChannels & ChannelBit(kVertexChannelColor)) == 0 ||
        m_VertexData.HasChannel(kVertexChannelColor))
        return;
    FormatVertices(GetVertexCount(), GetAvailableChannels() | ChannelBit(kVertexChannelColor));
    InitChannelsToDefault(0, GetVertexCount(), ChannelBit(kVertexChannelColor));
}

void Mesh::SetChannelsDirty(UInt32 changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_VertexDataDirty = true;
    if (indicesChanged)
        m_IndexDataDirty = true;
    // Index changes drop the bone boxes as well as position changes do; edits to normals, colours
    // or uv keep them.
    if ((changedChannels & ChannelBit(kVertexChannelPosition)) != 0 || indicesChanged)
        m_CachedBoneBounds.clear();
    NotifyObjectUsers(kOnDidModifyMesh);
}
