#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// ===================================================================================================
// Buffers

namespace
{
// Keeps vertex data in CPU memory so that skinning and particle code can map and write its streams;
// indices and draws are dropped.
class NullVBO : public SystemMemoryVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override { UpdateAllVertexStreams(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32,
                           UInt32) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
};
} // namespace

// Scratch memory for one chunk: a vertex block and an index block that grow to the largest size asked
// for and are reused.
class NullDynamicVBO : public DynamicVBO
{
public:
    ~NullDynamicVBO() override
    {
        ENGINE_FREE(kMemGfxDevice, m_Vertices);
        ENGINE_FREE(kMemGfxDevice, m_Indices);
    }

    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override
    {
        m_LastChunkShaderChannelMask = shaderChannelMask;
        m_LastRenderMode = renderMode;
        m_LastChunkStride = GetDefaultVertexStride(shaderChannelMask);
        m_LendedChunk = true;

        // A chunk of no vertices still gets room for 8.
        const size_t vertexBytes = size_t(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
        *outVertices = Grow(m_Vertices, m_VertexCapacity, vertexBytes);
        if (maxIndices != 0 && IsIndexed(renderMode))
            *outIndices = Grow(m_Indices, m_IndexCapacity, size_t(maxIndices) * 2);
        return true;
    }

    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override
    {
        m_LendedChunk = false;
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = IsIndexed(m_LastRenderMode) ? actualIndices : 0;
    }

    void DrawChunk(const ChannelAssigns&) override {}

private:
    static void* Grow(void*& block, size_t& capacity, size_t wanted)
    {
        if (wanted > capacity)
        {
            block = ENGINE_REALLOC(kMemGfxDevice, block, wanted);
            capacity = wanted;
        }
        return block;
    }

    void* m_Vertices = nullptr;
    size_t m_VertexCapacity = 0;
    void* m_Indices = nullptr;
    size_t m_IndexCapacity = 0;
};

// ===================================================================================================
// Device

namespace
{
// Every description gets the same state objects, which hold the default descriptions.
const DeviceBlendState s_BlendState = {GfxBlendState()};
const DeviceDepthState s_DepthState = {GfxDepthState()};
const DeviceStencilState s_StencilState = {GfxStencilState()};
const DeviceRasterState s_RasterState = {GfxRasterState()};

// Nothing writes these: the matrix getters answer with zero matrices.
const float s_WorldMatrix[16] = {};
const float s_ViewMatrix[16] = {};
const float s_ProjectionMatrix[16] = {};
} // namespace

NullGfxDevice::NullGfxDevice() : m_DynamicVBO(nullptr)
{
    m_Renderer = kGfxRendererNull;
    m_UsesReverseY = false;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = -1;
    m_Stats.ResetFrame();
}

NullGfxDevice::~NullGfxDevice()
{
    if (m_DynamicVBO != nullptr)
        ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
}

const DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState&)
{
    return &s_BlendState;
}

const DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState&)
{
    return &s_DepthState;
}

const DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState&)
{
    return &s_StencilState;
}

const DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState&)
{
    return &s_RasterState;
}

void NullGfxDevice::GetWorldViewMatrix(float outMatrix[16]) const
{
    std::memset(outMatrix, 0, sizeof(float) * 16);
}

const float* NullGfxDevice::GetWorldMatrix() const
{
    return s_WorldMatrix;
}

const float* NullGfxDevice::GetViewMatrix() const
{
    return s_ViewMatrix;
}

const float* NullGfxDevice::GetProjectionMatrix() const
{
    return s_ProjectionMatrix;
}

void NullGfxDevice::GetViewport(int outRect[4]) const
{
    outRect[0] = 0;
    outRect[1] = 0;
    outRect[2] = 1;
    outRect[3] = 1;
}

void NullGfxDevice::GetScissorRect(int outRect[4]) const
{
    GetViewport(outRect);
}

VBO* NullGfxDevice::CreateVBO()
{
    VBO* vbo = ENGINE_NEW(NullVBO, kMemGfxDevice)();
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& NullGfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(NullDynamicVBO, kMemGfxDevice)();
    return *m_DynamicVBO;
}

GfxDevice* CreateNullGfxDevice()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps = GraphicsCaps();
    caps.rendererString = "Null Device";
    caps.vendorString = "Zelta Technologies";
    caps.driverVersionString = "1.0";
    caps.fixedVersionString = "NULL 1.0 [1.0]";
    caps.driverLibraryString = "(null)";
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.videoMemoryMB = 64.0f;
    caps.shaderLevel = 5;
    caps.maxLights = 8;
    caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoords = 2;
    caps.hasMultitexture = true;
    caps.maxTextureSize = 1024;
    caps.maxCubeMapSize = 0;
    caps.maxRenderTextureSize = 0;
    // No programs, render textures, shadows, compute or instancing: those flags keep their false starting
    // values. The flags that start true stay true, so that fixed-function passes count as supported
    // and the engine takes its normal paths.

    ConsolePrintf("NullGfxDevice:\n");
    ConsolePrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
    ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());

    return ENGINE_NEW(NullGfxDevice, kMemGfxDevice)();
}
