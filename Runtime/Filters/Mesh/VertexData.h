#pragma once
// VertexData: every per-vertex attribute of one mesh in a single owned block, split into up to four
// interleaved streams. The description (where each of the six channels lives) is always recomputed
// from a channel mask, a vertex count and two layout tables, never trusted from a file.
//
// Sections: channels and formats / layout tables / strided views / VertexData / conversions.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// ---- Channels and formats --------------------------------------------------------------------------

// The same numbers as the shader channels: a mesh's channel mask is what the device is handed.
enum VertexChannel
{
    kVertexChannelPosition = kShaderChannelVertex,
    kVertexChannelNormal = kShaderChannelNormal,
    kVertexChannelColor = kShaderChannelColor,
    kVertexChannelUV0 = kShaderChannelTexCoord0,
    kVertexChannelUV1 = kShaderChannelTexCoord1,
    kVertexChannelTangent = kShaderChannelTangent,
    kVertexChannelCount = kShaderChannelCount
};

enum : UInt32
{
    kVertexChannelMaskAll = (1u << kVertexChannelCount) - 1 // 0x3F
};

enum VertexFormat
{
    kVertexFormatFloat = kChannelFormatFloat,
    kVertexFormatHalf = kChannelFormatFloat16,
    kVertexFormatColor32 = kChannelFormatColor,
    kVertexFormatByte = kChannelFormatByte,
    kVertexFormatCount = kChannelFormatCount
};

// Bytes of one component; 0 for a value outside the formats (only a corrupt file carries one).
int GetVertexFormatSize(int format);

// ---- Layout tables ---------------------------------------------------------------------------------

// Which channels may go into each of the four streams.
struct StreamsLayout
{
    UInt32 channelMasks[kMaxVertexStreams];
};

struct ChannelFormatAndDimension
{
    UInt8 format;
    UInt8 dimension; // 0: absent
};

struct ChannelsLayout
{
    ChannelFormatAndDimension channels[kVertexChannelCount];
};

extern const StreamsLayout kStreamsLayoutSingle;    // every channel in stream 0
extern const StreamsLayout kStreamsLayoutSplitSkin; // skinned channels (0x23) apart from the rest (0x1C)
extern const ChannelsLayout kChannelsLayoutDefault;
extern const ChannelsLayout kChannelsLayoutHalf;
extern const ChannelsLayout kChannelsLayoutByte;

// ---- Strided views ---------------------------------------------------------------------------------

// A channel handed out as its first value and the stride of its stream; null for an absent channel.
template <class T> struct StrideIterator
{
    T* pointer = nullptr;
    int stride = 0;

    StrideIterator() = default;
    StrideIterator(void* p, int s) : pointer(static_cast<T*>(p)), stride(s) {}

    T& operator[](size_t index) const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<UInt8*>(pointer) + index * size_t(stride));
    }
    bool IsNull() const { return pointer == nullptr; }
};

// ---- VertexData ------------------------------------------------------------------------------------

class VertexData
{
public:
    VertexData();
    ~VertexData() { Deallocate(); }
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Frees the block; the description stays.
    void Deallocate();

    // Computes the description for the channels and count; does not touch the block. Channels that no
    // stream of the layout admits are dropped.
    void UpdateStreams(UInt32 channelMask, UInt32 vertexCount, const StreamsLayout& streams,
                       const ChannelsLayout& channels);
    // New layout and a block that keeps the surviving channels of the surviving vertices (converted
    // where the format changed). New channels and vertices are left uninitialised.
    void Resize(UInt32 vertexCount, UInt32 channelMask, const StreamsLayout& streams,
                const ChannelsLayout& channels);

    StreamsLayout GetStreamsLayout() const;
    ChannelsLayout GetChannelsLayout() const;
    bool ConformsToStreamsLayout(const StreamsLayout& layout) const;
    bool ConformsToChannelsLayout(const ChannelsLayout& layout) const;

    // Byte-swaps every component but the colours' in place. Does nothing for a description whose
    // formats or byte count do not fit (IsConsistent false).
    void SwapEndianess();

    // Every present channel of a known format and a dimension of 1 to 4, vertices only with channels,
    // and the block at least as large as the layout: what a read record must satisfy before anything
    // reads its vertices.
    bool IsConsistent() const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    UInt32 GetVertexSize() const { return m_VertexSize; }
    UInt32 GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    UInt32 GetVertexCount() const { return m_VertexCount; }
    UInt32 GetDataSize() const { return m_DataSize; }
    UInt8* GetDataPtr() const { return m_Data; }

    // The channel's value of vertex 0 inside the block; null when absent or there is no block.
    UInt8* GetChannelPointer(int channel) const;
    int GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    template <class T> StrideIterator<T> MakeStrideIterator(int channel) const
    {
        return StrideIterator<T>(GetChannelPointer(channel), GetChannelStride(channel));
    }

    friend void swap(VertexData& a, VertexData& b);

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void Allocate(UInt32 dataSize);
    // Bytes the description needs: the end of the last stream (64-bit: a file may carry any count).
    UInt64 GetLayoutDataSize() const;
    template <class TransferFunction> void TransferLegacyLayout(TransferFunction& transfer);
    template <class TransferFunction> void TransferData(TransferFunction& transfer);

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    UInt32 m_VertexSize;      // the four strides summed
    UInt8* m_Data;            // 32-byte aligned, m_DataSize + 16 bytes, label kMemVertexData; may be null
    UInt32 m_CurrentChannels; // mask of the channels present
    UInt32 m_VertexCount;
    UInt32 m_DataSize; // bytes of vertex data in the block
};

// ---- Conversions -----------------------------------------------------------------------------------

// Copies the listed channels of the first vertexCount vertices between two descriptions; both hold at
// least that many vertices and every listed channel.
void CopyChannels(UInt32 vertexCount, UInt32 channelMask, const VertexData& source, VertexData& dest);

// Half or signed byte to float; every other pair is refused with an error and nothing is written.
void ConvertVertexFormat(UInt32 count, int srcFormat, const UInt8* src, int srcStride, int srcDimension,
                         UInt8* dst, int dstStride, int dstFormat, int dstDimension);

// Exact for every input: subnormals, infinities and NaNs (payload kept) included.
float HalfToFloat(UInt16 bits);

// ---- Serialized records ----------------------------------------------------------------------------

template <> struct SerializeTraits<ChannelInfo> : SerializeTraitsBase<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

template <> struct SerializeTraits<StreamInfo> : SerializeTraitsBase<StreamInfo>
{
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction> static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        transfer.Transfer(data.frequency, "frequency");
    }
};
