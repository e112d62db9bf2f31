/*
 * Keeps vertices in one memory block, divided into up to four interleaved streams, and describes
 * where each channel lies. UpdateStreams derives the description from a channel mask and two
 * layout tables without touching the block; Resize and the reading side of Transfer call it first
 * and then provide the memory. Reading takes the data size from the file, so description and block
 * can disagree, which IsConsistent detects. CopyChannels moves values between two layouts and
 * hands differing formats to ConvertVertexFormat, which widens halves and signed bytes to float.
 */
#include "Runtime/Filters/Mesh/VertexData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <utility>

// ---- Layout tables ---------------------------------------------------------------------------------

const StreamsLayout kStreamsLayoutSingle = {{kVertexChannelMaskAll, 0, 0, 0}};
// 0x23 puts position, normal and tangent in the first stream, and 0x1C puts colour and both uv
// sets in the second. In the default formats that is 40 and 20 bytes per vertex.
const StreamsLayout kStreamsLayoutSplitSkin = {{0x23, 0x1C, 0, 0}};

const ChannelsLayout kChannelsLayoutDefault = {{{kVertexFormatFloat, 3},
                                                {kVertexFormatFloat, 3},
                                                {kVertexFormatColor32, 1},
                                                {kVertexFormatFloat, 2},
                                                {kVertexFormatFloat, 2},
                                                {kVertexFormatFloat, 4}}};
// Four halves make a normal 8 bytes long; three would take 6 and leave the colour and the channels
// after it off a 4-byte boundary.
const ChannelsLayout kChannelsLayoutHalf = {{{kVertexFormatFloat, 3},
                                             {kVertexFormatHalf, 4},
                                             {kVertexFormatColor32, 1},
                                             {kVertexFormatHalf, 2},
                                             {kVertexFormatHalf, 2},
                                             {kVertexFormatHalf, 4}}};
const ChannelsLayout kChannelsLayoutByte = {{{kVertexFormatFloat, 3},
                                             {kVertexFormatByte, 4},
                                             {kVertexFormatColor32, 1},
                                             {kVertexFormatHalf, 2},
                                             {kVertexFormatHalf, 2},
                                             {kVertexFormatByte, 4}}};

namespace
{
const int kVertexDataAlignment = 32;
const UInt32 kVertexDataSlack = 16; // bytes behind the data, read by vectorised loops
const int kMaxVertexDimension = 4;

UInt32 AlignStreamOffset(UInt32 offset)
{
    return (offset + 15u) & ~15u;
}
} // namespace

// The format may be a byte read from a file, so it is checked before the size lookup. An unknown
// one counts as 0 bytes, which lets the layout arithmetic finish and leaves the rejection to
// IsConsistent.
int GetVertexFormatSize(int format)
{
    return format >= 0 && format < kVertexFormatCount ? GetChannelFormatSize(format) : 0;
}

// ---- VertexData ------------------------------------------------------------------------------------

VertexData::VertexData()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0),
      m_DataSize(0)
{
}

void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        ENGINE_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

// Overwrites m_Data without freeing it, so the caller must have released the previous block or
// left it with another owner. The slack is added here and is not counted in m_DataSize.
void VertexData::Allocate(UInt32 dataSize)
{
    m_Data = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemVertexData, dataSize + kVertexDataSlack,
                                                       kVertexDataAlignment));
}

// Walks the streams in order and packs each one's channels without gaps, in channel index order.
// m_Data is not touched, so the caller must bring the block into line with the new m_DataSize. For
// all channels, 3 vertices and the split layout, stream 0 has stride 40 and ends at 120, stream 1
// starts at 128 with stride 20, and m_DataSize becomes 188.
void VertexData::UpdateStreams(UInt32 channelMask, UInt32 vertexCount, const StreamsLayout& streams,
                               const ChannelsLayout& channels)
{
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    UInt32 end = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        const UInt32 mask = channelMask & streams.channelMasks[s];
        stream.channelMask = mask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = UInt8(s);
            // The stride so far is this channel's offset, so it must be read before the channel's
            // own size is added below.
            channel.offset = stream.stride;
            channel.format = channels.channels[c].format;
            channel.dimension = channels.channels[c].dimension;
            stream.stride = UInt8(stream.stride + channel.dimension * GetVertexFormatSize(channel.format));
        }
        stream.offset = AlignStreamOffset(end);
        m_VertexSize += stream.stride;
        end = stream.offset + stream.stride * vertexCount;
    }
    // Channels left out may still hold an entry from an earlier layout; resetting it gives them
    // dimension 0, which the other methods take as absent.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    }
    m_DataSize = end;
}

// Changes layout and count while keeping the values of channels present both before and after, as
// far as their formats can be converted. New vertices and channels are not initialised here.
void VertexData::Resize(UInt32 vertexCount, UInt32 channelMask, const StreamsLayout& streams,
                        const ChannelsLayout& channels)
{
    // old takes over the description and, for now, shares the block with this object. Each path
    // below must leave the block with exactly one owner, or it would be freed twice.
    VertexData old;
    std::memcpy(old.m_Channels, m_Channels, sizeof(m_Channels));
    std::memcpy(old.m_Streams, m_Streams, sizeof(m_Streams));
    old.m_Data = m_Data;
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;

    UpdateStreams(channelMask, vertexCount, streams, channels);

    // Offsets take part in the comparison, so a split layout whose second stream moves, as from
    // 128 to 288 when 3 vertices become 7, takes the copying path.
    if (old.m_Data != nullptr && std::memcmp(old.m_Channels, m_Channels, sizeof(m_Channels)) == 0 &&
        std::memcmp(old.m_Streams, m_Streams, sizeof(m_Streams)) == 0)
    {
        // Same description: only the count of a single layout may differ, and the bytes stay where
        // they are.
        m_Data = static_cast<UInt8*>(realloc_internal(old.m_Data, m_DataSize + kVertexDataSlack,
                                                      kVertexDataAlignment, kMemVertexData, 0, __FILE__,
                                                      __LINE__));
        // The block now belongs to this object, possibly at a new address, so old must not free
        // it.
        old.m_Data = nullptr;
        return;
    }
    Allocate(m_DataSize);
    if (old.m_Data != nullptr)
        CopyChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels, old,
                     *this);
    // old frees its block when it goes out of scope.
}

StreamsLayout VertexData::GetStreamsLayout() const
{
    StreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

ChannelsLayout VertexData::GetChannelsLayout() const
{
    ChannelsLayout layout;
    for (int c = 0; c < kVertexChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

// A subset is enough: a stream holding 0x03 conforms to a layout that admits 0x23.
bool VertexData::ConformsToStreamsLayout(const StreamsLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
            return false;
    }
    return true;
}

// Absent channels match any layout; present ones must agree in both format and dimension.
bool VertexData::ConformsToChannelsLayout(const ChannelsLayout& layout) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension != 0 && (channel.format != layout.channels[c].format ||
                                       channel.dimension != layout.channels[c].dimension))
            return false;
    }
    return true;
}

// Finds the furthest byte a used stream reaches. It works in 64 bits because the count may come
// from a file: 0x08000000 vertices of 32 bytes make 2^32, which would wrap to 0 in 32 bits and
// seem to fit.
UInt64 VertexData::GetLayoutDataSize() const
{
    UInt64 end = 0;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.channelMask != 0)
            end = std::max(end, UInt64(stream.offset) + UInt64(stream.stride) * m_VertexCount);
    }
    return end;
}

// Tests the description against the block. A block larger than the layout needs passes; a nonzero
// size without memory, as after UpdateStreams alone, does not.
bool VertexData::IsConsistent() const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // A listed channel of dimension 0 would be handed out as null although it counts as present.
        if (HasChannel(c) && channel.dimension == 0)
            return false;
        // An unknown format adds nothing to the stride, so the size test below could not notice
        // it.
        if (channel.dimension != 0 &&
            (channel.format >= kVertexFormatCount || channel.dimension > kMaxVertexDimension))
            return false;
    }
    // Vertices without a single channel occupy no bytes, so a file could claim any count of them.
    if (m_VertexCount != 0 && m_VertexSize == 0)
        return false;
    if (GetLayoutDataSize() > m_DataSize)
        return false;
    return m_Data != nullptr || m_DataSize == 0;
}

// Returns the channel's place in the first vertex, or null if the channel is absent or there is no
// block. With 3 vertices in the split layout and default formats, the second uv set starts at 128
// + 12 = 140.
UInt8* VertexData::GetChannelPointer(int channel) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Data == nullptr)
        return nullptr;
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

namespace
{
void SwapComponentBytes(UInt8* bytes, int size)
{
    std::reverse(bytes, bytes + size);
}
} // namespace

// Reverses the bytes of multi-byte components in place, so a second call restores the data. Data
// that fails IsConsistent is left as it is.
void VertexData::SwapEndianess()
{
    if (!IsConsistent() || m_Data == nullptr)
        return;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        UInt8* vertex = m_Data + stream.offset;
        for (UInt32 v = 0; v < m_VertexCount; ++v, vertex += stream.stride)
        {
            // Visits the channels in index order, the order in which UpdateStreams packed them, so
            // adding up sizes arrives at each channel's offset. Colour must advance the pointer
            // too, although it is not swapped.
            UInt8* component = vertex;
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                const int size = GetVertexFormatSize(channel.format);
                // Colours are byte sequences; their order is the same in both byte orders.
                if (c != kVertexChannelColor && size > 1)
                {
                    for (int d = 0; d < channel.dimension; ++d)
                        SwapComponentBytes(component + d * size, size);
                }
                component += size * channel.dimension;
            }
        }
    }
}

// Ownership of the blocks changes hands with the pointers, and no vertices are copied. A field
// added to the class has to be exchanged here as well.
void swap(VertexData& a, VertexData& b)
{
    std::swap(a.m_Channels, b.m_Channels);
    std::swap(a.m_Streams, b.m_Streams);
    std::swap(a.m_VertexSize, b.m_VertexSize);
    std::swap(a.m_Data, b.m_Data);
    std::swap(a.m_CurrentChannels, b.m_CurrentChannels);
    std::swap(a.m_VertexCount, b.m_VertexCount);
    std::swap(a.m_DataSize, b.m_DataSize);
}

// ---- Transfer --------------------------------------------------------------------------------------

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if (transfer.GetFlags() & kTransferLegacyFile)
    {
        TransferLegacyLayout(transfer);
        return;
    }
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);

    std::vector<ChannelInfo> channels;
    std::vector<StreamInfo> streams;
    // A reader that matches a stored tree keeps the current records for fields the file lacks.
    if (transfer.IsWriting() || transfer.IsReadingBackwardsCompatible())
    {
        channels.assign(m_Channels, m_Channels + kVertexChannelCount);
        streams.assign(m_Streams, m_Streams + kMaxVertexStreams);
    }
    transfer.Transfer(channels, "m_Channels", kHideInEditorMask);
    transfer.Transfer(streams, "m_Streams", kHideInEditorMask);

    if (transfer.IsReading())
    {
        // A channel array of another length leaves m_Channels as it was, while a stream array of
        // another length clears the streams and so leads to the default layout below.
        if (channels.size() == kVertexChannelCount)
            std::copy(channels.begin(), channels.end(), m_Channels);
        if (streams.size() == kMaxVertexStreams)
            std::copy(streams.begin(), streams.end(), m_Streams);
        else
            std::fill(m_Streams, m_Streams + kMaxVertexStreams, StreamInfo());

        // UpdateStreams resets m_Streams and rewrites m_Channels while it runs, so both layouts
        // are passed to it as copies.
        StreamsLayout layout = GetStreamsLayout();
        const UInt32 mask = layout.channelMasks[0] | layout.channelMasks[1] | layout.channelMasks[2] |
                            layout.channelMasks[3];
        // Stored offsets and strides are recomputed, never trusted.
        if (mask != 0)
            UpdateStreams(mask, m_VertexCount, layout, GetChannelsLayout());
        else
            UpdateStreams(m_CurrentChannels, m_VertexCount, kStreamsLayoutSingle, kChannelsLayoutDefault);
    }
    TransferData(transfer);
}

namespace
{
// A stream record of the earlier form: four 32-bit fields, of which the low byte of "stride" is kept.
struct LegacyStreamInfo
{
    UInt32 channelMask = 0;
    UInt32 offset = 0;
    UInt32 stride = 0;
    UInt32 align = 0;

    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(align, "align");
    }
};
} // namespace

// Handles the earlier form, with four separately named stream records and no channel array. On
// reading, the stored stream fields last only until UpdateStreams rebuilds them; their combined
// mask serves when the file names no channels, so masks 0x03 and 0x08 give 0x0B.
template <class TransferFunction> void VertexData::TransferLegacyLayout(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);
    static const char* const kStreamNames[kMaxVertexStreams] = {"m_Streams[0]", "m_Streams[1]",
                                                                "m_Streams[2]", "m_Streams[3]"};
    UInt32 streamMasks = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        LegacyStreamInfo stream;
        stream.channelMask = m_Streams[s].channelMask;
        stream.offset = m_Streams[s].offset;
        stream.stride = m_Streams[s].stride;
        transfer.Transfer(stream, kStreamNames[s], kHideInEditorMask);
        streamMasks |= stream.channelMask;
        if (transfer.IsReading())
        {
            m_Streams[s].channelMask = stream.channelMask;
            m_Streams[s].offset = stream.offset;
            m_Streams[s].stride = UInt8(stream.stride);
        }
    }
    if (transfer.IsReading())
    {
        if (m_VertexCount != 0 && m_CurrentChannels == 0)
            m_CurrentChannels = streamMasks;
        // The old bytes are in the single-stream default layout.
        UpdateStreams(m_CurrentChannels, m_VertexCount, kStreamsLayoutSingle, kChannelsLayoutDefault);
    }
    TransferData(transfer);
}

// Must run after UpdateStreams, because on reading the stored size replaces the m_DataSize
// computed there. The previous block is freed before Allocate overwrites the pointer, and its
// contents are lost.
template <class TransferFunction> void VertexData::TransferData(TransferFunction& transfer)
{
    UInt32 dataSize = m_DataSize;
    transfer.TransferTypeless(&dataSize, "m_DataSize", kHideInEditorMask);
    if (transfer.IsReading())
    {
        m_DataSize = dataSize;
        Deallocate();
        Allocate(m_DataSize);
        // Bytes a short stream does not reach stay zero rather than undefined.
        std::memset(m_Data, 0, m_DataSize + kVertexDataSlack);
    }
    transfer.TransferTypelessData(dataSize, m_Data);
}

INSTANTIATE_OBJECT_TRANSFER(VertexData)

// ---- Conversions -----------------------------------------------------------------------------------

void CopyChannels(UInt32 vertexCount, UInt32 channelMask, const VertexData& source, VertexData& dest)
{
    for (int c = 0; c < kVertexChannelCount && channelMask != 0; ++c)
    {
        const UInt32 bit = 1u << c;
        if ((channelMask & bit) == 0)
            continue;
        channelMask &= ~bit;
        const ChannelInfo& srcChannel = source.GetChannel(c);
        const ChannelInfo& dstChannel = dest.GetChannel(c);
        const UInt8* src = source.GetChannelPointer(c);
        UInt8* dst = dest.GetChannelPointer(c);
        if (src == nullptr || dst == nullptr)
            continue;
        const int srcStride = source.GetChannelStride(c);
        const int dstStride = dest.GetChannelStride(c);
        // Conversion fills components the source lacks with zero, whereas the plain copy below
        // leaves them unwritten.
        if (srcChannel.format != dstChannel.format)
        {
            ConvertVertexFormat(vertexCount, srcChannel.format, src, srcStride, srcChannel.dimension, dst,
                                dstStride, dstChannel.format, dstChannel.dimension);
            continue;
        }
        // Never more than the narrower channel holds.
        const size_t size = size_t(GetVertexFormatSize(srcChannel.format)) *
                            std::min(srcChannel.dimension, dstChannel.dimension);
        for (UInt32 v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            std::memcpy(dst, src, size);
    }
}

namespace
{
// Normals and tangents in the byte format hold components scaled to -127..127.
float SignedByteToFloat(SInt8 value)
{
    // 127 maps to 1 and -127 to -1; -128 would give about -1.008 and is held at -1.
    return std::max(float(value) / 127.0f, -1.0f);
}
} // namespace

// Accepts only half to float and signed byte to float; other pairs log an error and return before
// dst is touched. Two halves going to a four-component channel leave 0 in the last two components.
void ConvertVertexFormat(UInt32 count, int srcFormat, const UInt8* src, int srcStride, int srcDimension,
                         UInt8* dst, int dstStride, int dstFormat, int dstDimension)
{
    const bool fromHalf = srcFormat == kVertexFormatHalf;
    if (dstFormat != kVertexFormatFloat || (!fromHalf && srcFormat != kVertexFormatByte))
    {
        ErrorString("Unsupported conversion of vertex formats");
        return;
    }
    const int n = std::min(srcDimension, dstDimension);
    for (UInt32 v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        float values[kMaxVertexDimension] = {};
        for (int d = 0; d < n; ++d)
        {
            if (fromHalf)
            {
                UInt16 bits;
                std::memcpy(&bits, src + 2 * d, sizeof(bits));
                values[d] = HalfToFloat(bits);
            }
            else
                values[d] = SignedByteToFloat(SInt8(src[d]));
        }
        std::memcpy(dst, values, sizeof(float) * size_t(std::min(dstDimension, kMaxVertexDimension)));
    }
}

// Shifts exponent and mantissa to their place in a 32-bit float and adds 112 to the exponent, the
// difference between the biases 127 and 15. For 0x3C00 the shift gives 0x07800000, and adding
// 0x38000000 gives 0x3F800000, which is 1.
float HalfToFloat(UInt16 bits)
{
    const UInt32 magnitude = bits & 0x7FFFu;
    const UInt32 sign = UInt32(bits & 0x8000u) << 16;
    UInt32 pattern;
    float result;
    // Zero and subnormals have no implicit leading one, so rebiasing the exponent alone would give
    // wrong values.
    if (magnitude < 0x0400u)
    {
        // (m << 13) + 0x38800000 is 2^-14 * (1 + m / 1024); subtracting 2^-14 leaves m * 2^-24 exactly.
        pattern = (magnitude << 13) + 0x38800000u;
        std::memcpy(&result, &pattern, sizeof(result));
        result -= 6.103515625e-05f;
        std::memcpy(&pattern, &result, sizeof(pattern));
    }
    else
    {
        pattern = (magnitude << 13) + 0x38000000u;
        if (magnitude >= 0x7C00u)
            pattern += 0x38000000u; // infinities and NaNs keep an all-ones exponent and their payload
    }
    // The sign goes on after the subtraction, so 0x8000 comes out as -0.
    pattern |= sign;
    std::memcpy(&result, &pattern, sizeof(result));
    return result;
}
