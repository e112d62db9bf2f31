/*
 * Answers device calls by appending lines of text to a log in place of driving a GPU, so that a
 * test can compare what was asked for. Beside the log it keeps the state that getters and later
 * calls read back, such as matrices, viewport, fog and active targets. Surfaces, combiners and
 * buffers are numbered in creation order, and lines show those numbers instead of addresses, so
 * equal runs give equal text. Prepared shader values are decoded back into text with the parameter
 * lists of the program's owner, which CreateGpuProgram remembers. Surfaces, combiners and state
 * objects still held at the end are freed by the destructor.
 */
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/SharedSetShaders.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Digest.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// ===================================================================================================
// Formatting

namespace
{
// Declared apart from the definition to carry the attribute, which lets the compiler check the
// arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 1023 characters, as vsnprintf keeps the last byte for the terminator. Lines
// with open-ended lists are therefore joined from several small results, so that the limit applies
// to each piece and not to the whole line.
std::string Printf(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

// The recorded name of a handed-out object: a prefix and its creation number.
struct RecordingSurface : RenderSurfaceBase
{
    // Printed as rs# plus this number by SurfaceName; color and depth surfaces draw from the same
    // counter.
    int number;
    // Width and height are kept for GetRenderSurfaceSize.
    int width;
    int height;
    // True for a color surface, false for a depth surface.
    bool color;
};

// The object behind a TextureCombinersHandle; the device casts the handle back to this type, so it
// must not be given a handle from elsewhere.
struct RecordingCombiners
{
    int number;
    // Kept as passed in; for a negative count the stage list is empty.
    int count;
    std::vector<TextureBinding> stages; // bound to units 0.. each time the combiners are set
};

// Used when a state is created and again when it is set, so the same state reads the same in both
// lines. States carry no number: this text is what identifies them in the log.
std::string FormatBlend(const GfxBlendState& s)
{
    return Printf("blend{%d %d %d %d op %d %d mask %d alphaTest %d a2m %d}", s.srcBlend, s.dstBlend,
                  s.srcBlendAlpha, s.dstBlendAlpha, s.blendOp, s.blendOpAlpha, s.renderTargetWriteMask,
                  s.alphaTest, s.alphaToMask ? 1 : 0);
}
std::string FormatDepth(const GfxDepthState& s)
{
    return Printf("depth{write %d func %d}", s.depthWrite ? 1 : 0, s.depthFunc);
}
// Front and back faces are each printed in the order function, pass, fail, depth fail.
std::string FormatStencil(const GfxStencilState& s)
{
    return Printf("stencil{on %d read %d write %d front %d %d %d %d back %d %d %d %d}",
                  s.stencilEnable ? 1 : 0, s.readMask, s.writeMask, s.stencilFuncFront, s.stencilPassOpFront,
                  s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilFuncBack, s.stencilPassOpBack,
                  s.stencilFailOpBack, s.stencilZFailOpBack);
}
std::string FormatRaster(const GfxRasterState& s)
{
    return Printf("raster{cull %d bias %d slope %g}", s.cullMode, s.depthBias, s.slopeScaledDepthBias);
}

} // namespace

// Prints the floats in memory order. The %g format keeps six significant digits, so 1 prints as 1
// and values that differ further down look equal in the log.
std::string RecordingGfxDevice::FormatMatrix(const float m[16])
{
    std::string text = "{";
    for (int i = 0; i < 16; ++i)
        text += Printf(i == 0 ? "%g" : " %g", m[i]);
    return text + "}";
}

std::string RecordingGfxDevice::FormatVector(const float v[4])
{
    return Printf("(%g %g %g %g)", v[0], v[1], v[2], v[3]);
}

// The cast is unchecked, so the handle must be null or a live surface made by this device.
std::string RecordingGfxDevice::SurfaceName(RenderSurfaceHandle surface) const
{
    if (surface == nullptr)
        return "null";
    return Printf("rs#%d", static_cast<const RecordingSurface*>(surface)->number);
}

// ===================================================================================================
// Buffers

// A CPU-side buffer whose calls are logged through its device.
class RecordingVBO : public SystemMemoryVBO
{
public:
    // Holds a reference to the device, which must outlive the buffer. The name is built once and
    // opens the lines this buffer logs.
    RecordingVBO(RecordingGfxDevice& device, int number) : m_Device(device), m_Name(Printf("vbo#%d", number))
    {
    }

    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        m_Device.Log(Printf("%s.UpdateVertexData(vertices %u, bytes %u)", m_Name.c_str(), buffer.vertexCount,
                            buffer.bufferSize));
        // The data also goes to the base class, so the buffer takes in its vertices and does not
        // merely report them.
        UpdateAllVertexStreams(buffer);
    }
    // Just the count is recorded; the indices themselves are neither logged nor kept here.
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        m_Device.Log(Printf("%s.UpdateIndexData(count %d)", m_Name.c_str(), buffer.count));
    }
    void DrawVBO(const ChannelAssigns&, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology,
                 UInt32 firstVertex, UInt32 vertexCount) override
    {
        m_Device.Log(Printf("%s.DrawVBO(%u, %u, %d, %u, %u)", m_Name.c_str(), firstIndexByte, indexCount,
                            topology, firstVertex, vertexCount));
    }
    // The channel assignments and the index pointer stay out of the line; an address would differ
    // from run to run.
    void DrawCustomIndexed(const ChannelAssigns&, void*, UInt32 indexCount, GfxPrimitiveType topology,
                           UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) override
    {
        m_Device.Log(Printf("%s.DrawCustomIndexed(%u, %d, %u, %u, %u)", m_Name.c_str(), indexCount, topology,
                            vertexRangeBegin, vertexRangeEnd, drawVertexCount));
    }
    void Recreate() override { m_Device.Log(m_Name + ".Recreate()"); }
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override
    {
        // Logged before the base class maps the stream, so an attempt that fails is recorded as
        // well.
        m_Device.Log(Printf("%s.MapVertexStream(%u)", m_Name.c_str(), stream));
        return SystemMemoryVBO::MapVertexStream(outData, stream);
    }
    void UnmapVertexStream(unsigned stream) override
    {
        m_Device.Log(Printf("%s.UnmapVertexStream(%u)", m_Name.c_str(), stream));
        SystemMemoryVBO::UnmapVertexStream(stream);
    }
    // The device answers for its buffers, so they report being lost together. The question itself
    // leaves no line.
    bool IsVertexBufferLost() const override { return m_Device.AreVertexBuffersLost(); }

private:
    RecordingGfxDevice& m_Device;
    std::string m_Name;
};

// Lends out CPU memory for geometry built on the fly. The order is GetChunk, filling the memory,
// ReleaseChunk with the counts really used, then DrawChunk, which reports those counts.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}
    ~RecordingDynamicVBO() override
    {
        // Both blocks are reused from chunk to chunk and freed here alone.
        ENGINE_FREE(kMemGfxDevice, m_Vertices);
        ENGINE_FREE(kMemGfxDevice, m_Indices);
    }

    // Always succeeds. The blocks are reallocated for each request, so pointers from an earlier
    // chunk must not be used after the next call.
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override
    {
        m_Device.Log(Printf("dynvbo.GetChunk(mask %u, %u, %u, mode %d)", channelMask, maxVertices, maxIndices,
                            renderMode));
        // These inherited fields describe the chunk being lent; m_LendedChunk stays true until
        // ReleaseChunk.
        m_LastChunkShaderChannelMask = channelMask;
        m_LastChunkStride = GetDefaultVertexStride(channelMask);
        m_LastRenderMode = renderMode;
        m_LendedChunk = true;
        // One vertex more than asked, so a request for 0 still has room for one. With a stride of
        // 24, a request for 4 vertices takes 5 * 24 = 120 bytes.
        m_Vertices = ENGINE_REALLOC(kMemGfxDevice, m_Vertices, size_t(maxVertices + 1) * m_LastChunkStride);
        *outVertices = m_Vertices;
        // A null outIndices means the caller wants no indices; the index block is then left as it
        // was.
        if (outIndices != nullptr)
        {
            // Indices take two bytes each: a request for 6 allocates 7 * 2 = 14 bytes.
            m_Indices = ENGINE_REALLOC(kMemGfxDevice, m_Indices, size_t(maxIndices + 1) * 2);
            *outIndices = m_Indices;
        }
        return true;
    }
    // The actual counts may be smaller than the ones asked for in GetChunk; they are stored
    // because DrawChunk receives no counts of its own.
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override
    {
        m_Device.Log(Printf("dynvbo.ReleaseChunk(%u, %u)", actualVertices, actualIndices));
        m_LendedChunk = false;
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
    }
    // Reports the counts of the last ReleaseChunk, so it has to come after that call.
    void DrawChunk(const ChannelAssigns&) override
    {
        m_Device.Log(
            Printf("dynvbo.DrawChunk(vertices %u, indices %u)", m_LastChunkVertices, m_LastChunkIndices));
    }

private:
    RecordingGfxDevice& m_Device;
    void* m_Vertices = nullptr;
    void* m_Indices = nullptr;
};

// ===================================================================================================
// Device and log

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer)
{
    m_Renderer = renderer;
    // Starting from identity makes GetWorldViewMatrix return identity before any matrix has been
    // set.
    std::memcpy(m_World, Matrix4x4f::identity.m_Data, sizeof(m_World));
    std::memcpy(m_View, Matrix4x4f::identity.m_Data, sizeof(m_View));
    std::memcpy(m_Projection, Matrix4x4f::identity.m_Data, sizeof(m_Projection));
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Created on first use, so it may never have been made.
    if (m_DynamicVBO != nullptr)
        ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    // State objects are shared by equal descriptions, so they live as long as the device.
    DeleteDeviceStates(m_BlendStates, m_DepthStates, m_StencilStates, m_RasterStates);
    // What remains here was not destroyed by the caller. DestroyRenderSurface and
    // DeleteTextureCombiners take their objects out of these sets, so none is freed twice. The
    // cast to the concrete type makes the right destructor run, which for combiners also frees the
    // stage list.
    for (RenderSurfaceHandle surface : m_Surfaces)
        DeleteWithLabel(static_cast<RecordingSurface*>(surface), kMemGfxDevice);
    for (TextureCombinersHandle combiners : m_Combiners)
        DeleteWithLabel(static_cast<RecordingCombiners*>(combiners), kMemGfxDevice);
}

// The line is complete before the lock is taken, so the mutex is held just for the append. The
// functions that read the log take the same mutex, so none of them may call Log while holding it.
void RecordingGfxDevice::Log(const std::string& line)
{
    Mutex::AutoLock lock(m_LogMutex);
    m_Log.push_back(line);
}

// Returns a copy made under the lock, so the caller can go through it while other threads go on
// logging.
std::vector<std::string> RecordingGfxDevice::GetLog() const
{
    Mutex::AutoLock lock(m_LogMutex);
    return m_Log;
}

// Each line gets a newline, the last one too; an empty log gives an empty string.
std::string RecordingGfxDevice::GetLogText() const
{
    Mutex::AutoLock lock(m_LogMutex);
    std::string text;
    for (const std::string& line : m_Log)
        text += line + "\n";
    return text;
}

void RecordingGfxDevice::ClearLog()
{
    Mutex::AutoLock lock(m_LogMutex);
    m_Log.clear();
}

// Matches the start of the line, so the prefix should include the bracket: Clear alone would also
// count ClearRandomWriteTargets(), while Clear( does not. Calls on a buffer start with the
// buffer's name, such as vbo#3.DrawVBO.
int RecordingGfxDevice::CountCalls(const char* prefix) const
{
    Mutex::AutoLock lock(m_LogMutex);
    const size_t length = std::strlen(prefix);
    int count = 0;
    // A line shorter than the prefix compares unequal, and an empty prefix counts every line.
    for (const std::string& line : m_Log)
        count += line.compare(0, length, prefix) == 0 ? 1 : 0;
    return count;
}

// ===================================================================================================
// State objects, matrices and fixed-function state

void RecordingGfxDevice::InvalidateState()
{
    Log("InvalidateState()");
}

void RecordingGfxDevice::SetMaxBufferedFrames(int frames)
{
    Log(Printf("SetMaxBufferedFrames(%d)", frames));
    GfxDevice::SetMaxBufferedFrames(frames);
}

void RecordingGfxDevice::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    Log(Printf("Clear(%u, %s, %g, %d)", clearFlags, FormatVector(color).c_str(), depth, stencil));
}

// The flag is remembered but changes nothing else here: SetProjectionMatrix logs and stores the
// matrix exactly as given.
void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Log(Printf("SetInvertProjectionMatrix(%s)", Bool(enable)));
    m_InvertProjection = enable;
}

// Gives one object per distinct description, so a repeated request returns the same pointer.
// Comparison is by bytes and not by value: slopes of 0 and -0 make two objects. The key is built
// with an explicit length because the bytes may contain zeros.
template <class Device, class Desc>
const Device* RecordingGfxDevice::FindOrCreateState(std::map<std::string, Device*>& states, const Desc& desc,
                                                    const char* kind, const std::string& text)
{
    // Keyed by the whole byte image, as the real devices do.
    const std::string key(reinterpret_cast<const char*>(&desc), sizeof(desc));
    // Written before the search, so the log shows each request, including those answered by an
    // existing object.
    Log(Printf("Create%sState(%s)", kind, text.c_str()));
    auto found = states.find(key);
    if (found != states.end())
        return found->second;
    Device* state = ENGINE_NEW(Device, kMemGfxDevice)();
    // The description is kept so that the matching Set call can print it from the pointer alone.
    state->sourceState = desc;
    // The map owns the object from here on; callers hold a plain pointer that stays good until the
    // device is destroyed.
    states[key] = state;
    return state;
}

const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateState(m_BlendStates, state, "Blend", FormatBlend(state));
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateState(m_DepthStates, state, "Depth", FormatDepth(state));
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateState(m_StencilStates, state, "Stencil", FormatStencil(state));
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateState(m_RasterStates, state, "Raster", FormatRaster(state));
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The temporary string lives to the end of the whole expression, so its c_str() is still valid
    // while Printf reads it. The other state setters rely on the same rule. A null state is
    // accepted and logged as null.
    Log(Printf("SetBlendState(%s, %g)", state ? FormatBlend(state->sourceState).c_str() : "null", alphaRef));
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Log(Printf("SetRasterState(%s)", state ? FormatRaster(state->sourceState).c_str() : "null"));
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Log(Printf("SetDepthState(%s)", state ? FormatDepth(state->sourceState).c_str() : "null"));
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Log(Printf("SetStencilState(%s, %d)", state ? FormatStencil(state->sourceState).c_str() : "null",
               stencilRef));
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Log(Printf("SetSRGBWrite(%s)", Bool(enable)));
    m_SRGBWrite = enable;
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    Log(Printf("SetUserBackfaceMode(%s)", Bool(enable)));
}

void RecordingGfxDevice::SetWireframe(bool wire)
{
    Log(Printf("SetWireframe(%s)", Bool(wire)));
    m_Wireframe = wire;
}

void RecordingGfxDevice::SetWorldMatrix(const float matrix[16])
{
    Log("SetWorldMatrix(" + FormatMatrix(matrix) + ")");
    // Copied, so the caller's array need not outlive the call; view and projection are treated
    // alike.
    std::memcpy(m_World, matrix, sizeof(m_World));
}

void RecordingGfxDevice::SetViewMatrix(const float matrix[16])
{
    Log("SetViewMatrix(" + FormatMatrix(matrix) + ")");
    std::memcpy(m_View, matrix, sizeof(m_View));
}

void RecordingGfxDevice::SetProjectionMatrix(const float matrix[16])
{
    Log("SetProjectionMatrix(" + FormatMatrix(matrix) + ")");
    std::memcpy(m_Projection, matrix, sizeof(m_Projection));
}

void RecordingGfxDevice::GetWorldViewMatrix(float out[16]) const
{
    // view x world, column-major.
    for (int column = 0; column < 4; ++column)
    {
        // The element at a row and column sits at column * 4 + row. For out[12], row 0 of column
        // 3, the sum is View[0] * World[12] + View[4] * World[13] + View[8] * World[14] + View[12]
        // * World[15]; an identity view and a world moved by 5 along x give 5. The product is
        // formed on request, so the two matrices may be set in either order.
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m_View[k * 4 + row] * m_World[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    }
}

void RecordingGfxDevice::SetInverseScale(float invScale)
{
    Log(Printf("SetInverseScale(%g)", invScale));
    GfxDevice::SetInverseScale(invScale);
}

void RecordingGfxDevice::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    Log(Printf("SetNormalizationAndBackface(%d, %s)", normalization, Bool(flipBackface)));
}

void RecordingGfxDevice::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    Log(Printf("SetFFLighting(%s, %s, %d)", Bool(on), Bool(separateSpecular), colorMaterialMode));
}

void RecordingGfxDevice::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                     const float emissive[4], float shininess)
{
    Log(Printf("SetMaterial(%s, %s, %s, %s, %g)", FormatVector(ambient).c_str(),
               FormatVector(diffuse).c_str(), FormatVector(specular).c_str(), FormatVector(emissive).c_str(),
               shininess));
}

void RecordingGfxDevice::SetColor(const float color[4])
{
    Log("SetColor(" + FormatVector(color) + ")");
}

void RecordingGfxDevice::SetViewport(int x, int y, int width, int height)
{
    Log(Printf("SetViewport(%d, %d, %d, %d)", x, y, width, height));
    // Stored as x, y, width, height, the order in which GetViewport hands them back.
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

// Getters leave no line, so asking for state does not change the log being compared.
void RecordingGfxDevice::GetViewport(int outRect[4]) const
{
    std::memcpy(outRect, m_Viewport, sizeof(m_Viewport));
}

void RecordingGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    Log(Printf("SetScissorRect(%d, %d, %d, %d)", x, y, width, height));
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    // Setting a rectangle also switches scissoring on; there is no separate enable call here.
    m_ScissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    Log("DisableScissor()");
    // The rectangle itself is kept, so GetScissorRect still returns the last one set.
    m_ScissorEnabled = false;
}

void RecordingGfxDevice::GetScissorRect(int outRect[4]) const
{
    std::memcpy(outRect, m_Scissor, sizeof(m_Scissor));
}

// ===================================================================================================
// Textures, stages, programs and lights

TextureCombinersHandle RecordingGfxDevice::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                                  const ShaderPropertySheet*,
                                                                  bool hasVertexColor, bool addSpecular)
{
    // Taken before logging so that the line can show the result as well as the arguments.
    const int number = m_NextCombiners++;
    Log(Printf("CreateTextureCombiners(%d, %s, %s) = tc#%d", count, Bool(hasVertexColor), Bool(addSpecular),
               number));
    RecordingCombiners* combiners = ENGINE_NEW(RecordingCombiners, kMemGfxDevice)();
    combiners->number = number;
    combiners->count = count;
    // The bindings are copied, so the caller's array may go away afterwards. The max turns a
    // negative count into an empty range; without it the end would lie before the beginning.
    combiners->stages.assign(texEnvs, texEnvs + std::max(count, 0));
    // Registered so that the destructor can free combiners the caller never deletes.
    m_Combiners.insert(combiners);
    return combiners;
}

void RecordingGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    RecordingCombiners* combiners = static_cast<RecordingCombiners*>(textureCombiners);
    // The line is built first, while the number can still be read from the object.
    Log(combiners ? Printf("DeleteTextureCombiners(tc#%d)", combiners->number)
                  : "DeleteTextureCombiners(null)");
    // The device frees what is left at its end: a deleted state must not be freed there again.
    m_Combiners.erase(textureCombiners);
    ENGINE_DELETE(combiners, kMemGfxDevice);
    // The handle came by reference, so the caller's variable is cleared; other copies of it are
    // left dangling.
    textureCombiners = nullptr;
}

void RecordingGfxDevice::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                             const ShaderPropertySheet* properties)
{
    const RecordingCombiners* combiners = static_cast<const RecordingCombiners*>(textureCombiners);
    Log(combiners ? Printf("SetTextureCombiners(tc#%d)", combiners->number) : "SetTextureCombiners(null)");
    // Null is a legal argument: it is logged and binds nothing.
    if (!combiners)
        return;
    // Each stage's texture reaches its unit as a real device binds it.
    for (size_t unit = 0; unit < combiners->stages.size(); ++unit)
    {
        TexEnvUnitData data;
        // The lookup gives a default environment when the stage's texture is not found, so its
        // result needs no null test. Lines logged while the unit is applied follow the
        // SetTextureCombiners line, in stage order.
        FindTexEnvForBinding(combiners->stages[unit], properties)->PrepareData(int(unit), properties, data);
        ApplyTexEnvToTextureUnit(int(unit), int(unit), data);
    }
}

void RecordingGfxDevice::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                       const TexEnvUnitData*, const float[][4])
{
    // The prepared unit data is not read. The stages are resolved again without a sheet, so
    // textures come from the built-in table, the global sheet or the defaults.
    SetTextureCombiners(textureCombiners, nullptr);
}

void RecordingGfxDevice::SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture,
                                    int dimension, float mipBias)
{
    Log(Printf("SetTexture(%d, %d, %d, %u, %d, %g)", shaderType, unit, samplerUnit, texture, dimension,
               mipBias));
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                          int anisoLevel, bool hasMipMaps, int colorSpace)
{
    Log(Printf("SetTextureParams(%u, %d, %d, %d, %d, %s, %d)", texture, dimension, filterMode, wrapMode,
               anisoLevel, Bool(hasMipMaps), colorSpace));
}

void RecordingGfxDevice::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                             const float matrix[16])
{
    Log(Printf("SetTextureTransform(%d, %d, %d, %s, %s)", unit, dimension, texGenMode, Bool(identity),
               FormatMatrix(matrix).c_str()));
}

// Records that a block was set, without its contents.
void RecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlock&)
{
    Log("SetMaterialProperties()");
}

namespace
{
// Stands in for the program a real device of the recorded kind would make from the text.
class RecordingGpuProgram : public GpuProgram
{
public:
    RecordingGpuProgram(RecordingGfxDevice& device, GpuProgramType type) : m_Device(device)
    {
        m_GpuProgramType = type;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override
    {
        m_Device.Log(Printf("ApplyGpuProgram(%d)", int(m_GpuProgramType)));
    }

private:
    RecordingGfxDevice& m_Device;
};

GpuProgramType RecordingProgramType(GpuProgramSourceKind kind)
{
    switch (kind)
    {
    case kProgramSourceGLSL:
    case kProgramSourceGLES:
        return kGpuProgramGLSL;
    case kProgramSourceARBFragment:
    case kProgramSourceD3D9Pixel:
    case kProgramSourceD3D11Level9Pixel:
    case kProgramSourceD3D11Pixel:
        return kGpuProgramFragment;
    case kProgramSourceD3D11Geometry:
        return kGpuProgramGeometry;
    case kProgramSourceD3D11Hull:
        return kGpuProgramHull;
    case kProgramSourceD3D11Domain:
        return kGpuProgramDomain;
    // Vertex kinds land here together with any kind not listed above, so a new kind for another
    // stage needs its own case.
    default:
        return kGpuProgramVertex;
    }
}
} // namespace

GpuProgram* RecordingGfxDevice::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                                 ShaderErrorList& outErrors)
{
    // The first 32 characters are enough to recognise the text; a shorter source is logged whole.
    Log("CreateGpuProgram(" + source.substr(0, 32) + ")");
    GpuProgram* program = GfxDevice::CreateGpuProgram(owner, source, outErrors);
    // The texts its kind of device accepts get a stand-in program, so shaders keep their programs.
    GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    if (!program && kind != kProgramSourceUnknown && kind != kProgramSourceATIfs &&
        IsGpuProgramSourceForDevice(kind, GetRenderer(), GetCurrentD3D11FeatureLevelRank(), false))
        program = new RecordingGpuProgram(*this, RecordingProgramType(kind));
    // SetShadersThreadable needs the owner to find the parameter lists that describe a value
    // buffer. A program made without an owner can be bound, but its values are not logged.
    if (program && owner)
        m_ProgramOwners[program] = owner;
    return program;
}

void RecordingGfxDevice::SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                                    const ShaderPropertySheet* properties)
{
    // Note which shader types are in use before the values are prepared.
    for (int type = 0; type < kShaderTypeCount; ++type)
        m_ShaderActive[type] = programs[type] != nullptr;
    // For OpenGL the fog mode is passed as the index of the parameter set; other renderers use 0.
    SetShadersWithPreparedValues(*this, programs, properties, GetRenderer() == kGfxRendererOpenGL ? int(m_FogParams.mode) : 0);
}

namespace
{
// Decodes a packed value buffer using the parameter lists as its map. The buffer does not say
// where a value starts, so the walk must follow the packing order: plain values, values of each
// constant buffer, then textures. A different order or slot size would misread everything that
// follows.
std::string FormatPreparedValues(const GpuProgramParameters& params, const UInt8* buffer)
{
    std::string text;
    // The read position, shared by the lambda and the texture loop, which carries on where the
    // values end.
    const UInt8* in = buffer;
    auto appendList = [&](const GpuProgramParameters::ValueParameterArray& list) {
        for (const GpuProgramParameters::ValueParameter& param : list)
        {
            text += Printf(", %s=", param.m_Name.GetName());
            // Matrices and arrays use a slot that starts with a float count, followed by the
            // floats. The step to the next value is the full slot size however many floats are
            // filled in: a count of 12 prints 12 numbers but skips the same distance as 16.
            if (param.m_RowCount != 1 || param.m_ArraySize > 1)
            {
                SInt32 count = 0;
                std::memcpy(&count, in, sizeof(count));
                const float* values = reinterpret_cast<const float*>(in + sizeof(count));
                text += "{";
                for (int i = 0; i < count; ++i)
                    text += Printf(i == 0 ? "%g" : " %g", values[i]);
                text += "}";
                in += GpuProgramParameters::kMatrixValueSize;
            }
            else
            {
                // A single-row value that is no array is a bare vector of four floats with no
                // count in front.
                text += RecordingGfxDevice::FormatVector(reinterpret_cast<const float*>(in));
                in += GpuProgramParameters::kVectorValueSize;
            }
        }
    };
    appendList(params.GetValueParams());
    for (const GpuProgramParameters::ConstantBuffer& constantBuffer : params.GetConstantBuffers())
        appendList(constantBuffer.m_ValueParams);
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        // Copied into a local, so the structure's place in the byte buffer need not be aligned.
        // Just the texture ID and dimension are printed.
        std::memcpy(&data, in, sizeof(data));
        text += Printf(", %s=tex %u dim %d", texture.m_Name.GetName(), data.textureID, data.GetDimension());
        in += sizeof(data);
    }
    return text;
}
} // namespace

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                              const UInt8* const paramsBuffer[kShaderTypeCount])
{
    // Collects one flag per shader type, 1 for bound and 0 for empty, separated by spaces.
    std::string bound;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        m_ShaderActive[type] = programs[type] != nullptr;
        bound += Printf(type == 0 ? "%d" : " %d", m_ShaderActive[type] ? 1 : 0);
    }
    // The summary comes first; the lines with values follow it in order of shader type.
    Log("SetShaders(" + bound + ")");
    // Must select the same parameter set the buffer was packed with, or the values would be
    // decoded against the wrong list. The max keeps a negative mode from becoming an index.
    const int fogIndex = GetRenderer() == kGfxRendererOpenGL ? std::max(int(m_FogParams.mode), 0) : 0;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        // An empty type looks up null, which finds no owner because CreateGpuProgram stores
        // non-null programs only. Types without a value buffer are skipped as well.
        auto owner = m_ProgramOwners.find(programs[type]);
        if (!paramsBuffer[type] || owner == m_ProgramOwners.end())
            continue;
        // Joined with + and not formatted in one go, so a long list of values is not cut at
        // Printf's limit.
        Log(Printf("ShaderValues(%d", type) +
            FormatPreparedValues(owner->second->GetParams(fogIndex), paramsBuffer[type]) + ")");
    }
}

void RecordingGfxDevice::DestroySubProgram(GpuProgram* subprogram)
{
    Log("DestroySubProgram()");
    // Forgotten before deletion: a later program could be given the same address and would
    // otherwise be matched with the old owner.
    m_ProgramOwners.erase(subprogram);
    delete subprogram;
}

void RecordingGfxDevice::AddConstantBuffer(int nameID, int size)
{
    Log(Printf("AddConstantBuffer(%d, %d)", nameID, size));
}

void RecordingGfxDevice::DisableLights(int firstLight)
{
    Log(Printf("DisableLights(%d)", firstLight));
}

void RecordingGfxDevice::SetLight(int index, const GfxVertexLight& light)
{
    Log(Printf("SetLight(%d, pos %s, dir %s, color %s, range %g, atten %g, spot %g, type %d)", index,
               FormatVector(light.position).c_str(), FormatVector(light.spotDirection).c_str(),
               FormatVector(light.color).c_str(), light.range, light.quadAtten, light.spotAngle, light.type));
}

void RecordingGfxDevice::SetAmbient(const float ambient[4])
{
    Log("SetAmbient(" + FormatVector(ambient) + ")");
}

void RecordingGfxDevice::SetFog(const GfxFogParams& fog)
{
    Log(Printf("SetFog(%d, %s, %g, %g, %g)", fog.mode, FormatVector(fog.color).c_str(), fog.start, fog.end,
               fog.density));
    // Kept because the mode chooses the parameter set when shaders are set on OpenGL.
    m_FogParams = fog;
}

void RecordingGfxDevice::DisableFog()
{
    Log("DisableFog()");
    // Color, range and density keep their last values; just the mode changes.
    m_FogParams.mode = kFogDisabled;
}

// ===================================================================================================
// Geometry

VBO* RecordingGfxDevice::CreateVBO()
{
    const int number = m_NextVBO++;
    Log(Printf("CreateVBO() = vbo#%d", number));
    VBO* vbo = ENGINE_NEW(RecordingVBO, kMemGfxDevice)(*this, number);
    // Tells the base class about the new buffer; DeleteVBO goes through the base class as well.
    OnCreateVBO(vbo);
    return vbo;
}

void RecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    Log("DeleteVBO()");
    GfxDevice::DeleteVBO(vbo);
}

// One buffer serves the whole device. It is made at the first request, without a line in the log,
// and the reference stays good until the device is destroyed.
DynamicVBO& RecordingGfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(RecordingDynamicVBO, kMemGfxDevice)(*this);
    return *m_DynamicVBO;
}

// ===================================================================================================
// Render targets and textures

namespace
{
// Fills in a surface but does not register it; the caller must insert it into m_Surfaces or the
// destructor will not free it.
RecordingSurface* NewSurface(int number, int width, int height, bool color)
{
    RecordingSurface* surface = ENGINE_NEW(RecordingSurface, kMemGfxDevice)();
    surface->number = number;
    surface->width = width;
    surface->height = height;
    surface->color = color;
    return surface;
}
} // namespace

RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                                 int samples, int dimension, int format,
                                                                 UInt32 createFlags)
{
    // Color and depth surfaces share the counter, so an rs# number names one surface whatever its
    // kind.
    RecordingSurface* surface = NewSurface(m_NextSurface++, width, height, true);
    m_Surfaces.insert(surface);
    Log(Printf("CreateRenderColorSurface(%u, %d, %d, %d, %d, %d, %u) = rs#%d", textureID, width, height,
               samples, dimension, format, createFlags, surface->number));
    return surface;
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                                 int dimension, int depthFormat,
                                                                 UInt32 createFlags)
{
    // The false marks a depth surface; numbering and ownership work as for color.
    RecordingSurface* surface = NewSurface(m_NextSurface++, width, height, false);
    m_Surfaces.insert(surface);
    Log(Printf("CreateRenderDepthSurface(%u, %d, %d, %d, %d, %u) = rs#%d", textureID, width, height,
               dimension, depthFormat, createFlags, surface->number));
    return surface;
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // The name is read here, while the surface still exists. A null handle is logged too and then
    // ignored.
    Log("DestroyRenderSurface(" + SurfaceName(surface) + ")");
    if (surface == nullptr)
        return;
    // A destroyed surface must not stay behind as an active target. The loop does not stop at the
    // first match, since the same surface may sit in more than one slot.
    for (RenderSurfaceHandle& active : m_ActiveColor)
    {
        if (active == surface)
            active = nullptr;
    }
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
    // Removed from the set before deletion so that the destructor does not free it again.
    m_Surfaces.erase(surface);
    RecordingSurface* recorded = static_cast<RecordingSurface*>(surface);
    ENGINE_DELETE(recorded, kMemGfxDevice);
    surface = nullptr;
}

void RecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                          RenderSurfaceHandle depthHandle, int cubeFace)
{
    std::string colors;
    // All four slots are rewritten on each call, so going from two targets to one clears the
    // second instead of leaving the old surface there. The text lists the slots below count: two
    // surfaces read as [rs#3 rs#4], and a null array with count 2 reads as [null null].
    for (int i = 0; i < 4; ++i)
    {
        m_ActiveColor[i] = i < count && colorHandles != nullptr ? colorHandles[i] : nullptr;
        if (i < count)
            colors += (i == 0 ? "" : " ") + SurfaceName(m_ActiveColor[i]);
    }
    m_ActiveDepth = depthHandle;
    Log(Printf("SetRenderTargets(%d, [%s], %s, %d)", count, colors.c_str(), SurfaceName(depthHandle).c_str(),
               cubeFace));
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    // A discard is recorded but the surface lives on, and the caller's handle is unchanged.
    Log("DiscardContents(" + SurfaceName(surface) + ")");
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    Log("ResolveColorSurface(" + SurfaceName(srcHandle) + ", " + SurfaceName(dstHandle) + ")");
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    Log("ResolveDepthIntoTexture(" + SurfaceName(colorHandle) + ", " + SurfaceName(depthHandle) + ")");
}

void RecordingGfxDevice::GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight)
{
    // For a null surface the outputs are left untouched, so the caller has to give them a value
    // beforehand.
    if (surface == nullptr)
        return;
    *outWidth = static_cast<const RecordingSurface*>(surface)->width;
    *outHeight = static_cast<const RecordingSurface*>(surface)->height;
}

void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceHandle surface, UInt32 flags, UInt32 keepFlags)
{
    Log(Printf("SetSurfaceFlags(%s, %u, %u)", SurfaceName(surface).c_str(), flags, keepFlags));
}

namespace
{
// The CRC-32 of the uploaded bytes, so a test sees what reached the device and not only how much.
UInt32 UploadedBytesCRC(const UInt8* data, int size)
{
    // Missing or empty data gives 0. The size is tested before the cast, because a negative int
    // would turn into a huge size_t.
    return data != nullptr && size > 0 ? CRCDone(CRCFeed(CRCBegin(), data, size_t(size))) : 0;
}
} // namespace

void RecordingGfxDevice::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                         int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                         int skipMipLevels, int usageMode, int colorSpace)
{
    // The checksum stands in for the pixels and is padded to eight hex digits. Uploads of the same
    // size but different content can thus be told apart without writing the data into the log.
    Log(Printf("UploadTexture2D(%u, %d, %d bytes crc %08x, %d, %d, %d, %d, %u, %d, %d, %d)", texture, dimension,
               srcSize, UploadedBytesCRC(srcData, srcSize), width, height, format, mipCount, uploadFlags,
               skipMipLevels, usageMode, colorSpace));
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const UInt8*, int srcSize, int mipLevel,
                                                int x, int y, int width, int height, int format,
                                                int colorSpace)
{
    // Partial uploads record the byte count and the target rectangle, with no checksum of the
    // content.
    Log(Printf("UploadTextureSubData2D(%u, %d bytes, %d, %d, %d, %d, %d, %d, %d)", texture, srcSize, mipLevel,
               x, y, width, height, format, colorSpace));
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize,
                                           int size, int format, int mipCount, UInt32 uploadFlags,
                                           int colorSpace)
{
    Log(Printf("UploadTextureCube(%u, %d bytes crc %08x, %d, %d, %d, %d, %u, %d)", texture, srcSize,
               UploadedBytesCRC(srcData, srcSize), faceDataSize, size, format, mipCount, uploadFlags, colorSpace));
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width,
                                         int height, int depth, int format, int mipCount, UInt32 uploadFlags)
{
    Log(Printf("UploadTexture3D(%u, %d bytes crc %08x, %d, %d, %d, %d, %d, %u)", texture, srcSize,
               UploadedBytesCRC(srcData, srcSize), width, height, depth, format, mipCount, uploadFlags));
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Log(Printf("DeleteTexture(%u)", texture));
}

// ===================================================================================================
// Frames, immediate mode and readback

void RecordingGfxDevice::BeginFrame()
{
    Log("BeginFrame()");
    // True from BeginFrame to EndFrame; PresentFrame does not touch it.
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Log("EndFrame()");
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame()
{
    Log("PresentFrame()");
}

void RecordingGfxDevice::ResetDynamicResources()
{
    Log("ResetDynamicResources()");
}

void RecordingGfxDevice::FinishRendering()
{
    Log("FinishRendering()");
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    // Each immediate-mode call gets its own line and no vertices are collected, so the geometry
    // can be read from the log in call order.
    Log(Printf("ImmediateVertex(%g, %g, %g)", x, y, z));
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Log(Printf("ImmediateNormal(%g, %g, %g)", x, y, z));
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Log(Printf("ImmediateColor(%g, %g, %g, %g)", r, g, b, a));
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Log(Printf("ImmediateTexCoordAll(%g, %g, %g)", x, y, z));
}

void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Log(Printf("ImmediateTexCoord(%d, %g, %g, %g)", unit, x, y, z));
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    Log(Printf("ImmediateBegin(%d)", type));
}

void RecordingGfxDevice::ImmediateEnd()
{
    Log("ImmediateEnd()");
}

bool RecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    Log(Printf("CaptureScreenshot(%d, %d, %d, %d)", left, bottom, width, height));
    // Fills the picture with one fixed byte, alpha included, so that the caller reads the same
    // defined pixels each time. At four bytes per pixel, 2 x 3 pixels take 24 bytes; widening to
    // size_t first keeps a large product from overflowing int. With no buffer or an empty size
    // nothing is written, yet the call still reports success.
    if (rgba32 != nullptr && width > 0 && height > 0)
        std::memset(rgba32, 0x7F, size_t(width) * size_t(height) * 4);
    return true;
}

bool RecordingGfxDevice::ReadbackImage(ImageReference&, int left, int bottom, int width, int height,
                                       int destX, int destY)
{
    // The request is recorded and reported as done, while the image keeps the content it had.
    Log(Printf("ReadbackImage(%d, %d, %d, %d, %d, %d)", left, bottom, width, height, destX, destY));
    return true;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                               int y, int width, int height)
{
    Log(Printf("GrabIntoRenderTexture(%s, %s, %d, %d, %d, %d)", SurfaceName(color).c_str(),
               SurfaceName(depth).c_str(), x, y, width, height));
}

void RecordingGfxDevice::BeforeDrawCall(bool immediateMode)
{
    Log(Printf("BeforeDrawCall(%s)", Bool(immediateMode)));
}

bool RecordingGfxDevice::SetActiveContext(void*)
{
    // The context pointer is left out of the line, as its address would vary between runs.
    Log("SetActiveContext()");
    return true;
}

// ===================================================================================================
// Statistics, sizes, plug-ins, compute and procedural draws

void RecordingGfxDevice::BeginFrameStats()
{
    Log("BeginFrameStats()");
    // The base class still does its own bookkeeping after the line is written; the other
    // statistics calls below work the same way.
    GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndClientFrameStats()
{
    Log("EndClientFrameStats()");
    GfxDevice::EndClientFrameStats();
}

void RecordingGfxDevice::EndRenderFrameStats()
{
    Log("EndRenderFrameStats()");
    GfxDevice::EndRenderFrameStats();
}

void RecordingGfxDevice::SaveStats()
{
    Log("SaveStats()");
    GfxDevice::SaveStats();
}

void RecordingGfxDevice::RestoreStats()
{
    Log("RestoreStats()");
    GfxDevice::RestoreStats();
}

// Changes the stored size without leaving a line in the log.
void RecordingGfxDevice::SetCurrentTargetSize(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
}

void RecordingGfxDevice::SetBackBufferSize(int width, int height)
{
    // The back buffer size is simply taken over as the size of the current target.
    SetCurrentTargetSize(width, height);
}

void RecordingGfxDevice::IssuePluginEvent(int eventId)
{
    // Logged before the event is passed on, so that any lines it causes come after this one.
    Log(Printf("IssuePluginEvent(%d)", eventId));
    GfxDevice::IssuePluginEvent(eventId);
}

void RecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void*, int size)
{
    Log(Printf("SetComputeBufferData(%u, %d)", buffer, size));
}

void RecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void*, int destSize)
{
    // The destination memory is not written, so the caller finds there whatever it held before.
    Log(Printf("GetComputeBufferData(%u, %d)", buffer, destSize));
}

void RecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer,
                                                UInt32 dstOffset)
{
    Log(Printf("CopyComputeBufferCount(%u, %u, %u)", srcBuffer, dstBuffer, dstOffset));
}

void RecordingGfxDevice::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    Log(Printf("SetRandomWriteTargetTexture(%d, %u)", index, texture));
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    Log(Printf("SetRandomWriteTargetBuffer(%d, %u)", index, buffer));
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    Log("ClearRandomWriteTargets()");
}

void RecordingGfxDevice::CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags)
{
    Log(Printf("CreateComputeBuffer(%u, %d, %d, %u)", id, count, stride, flags));
}

void RecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID handle)
{
    Log(Printf("DestroyComputeBuffer(%u)", handle));
}

namespace
{
// Turns a compute handle back into the counter value it was made from. There is no object behind
// such a handle, so it must not be dereferenced.
std::string ComputeHandleNumber(const void* handle)
{
    return std::to_string(reinterpret_cast<uintptr_t>(handle));
}
} // namespace

ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const UInt8*, int codeSize)
{
    // Programs and constant buffers draw from the same counter, so a number is not handed out
    // twice.
    ComputeProgramHandle program = reinterpret_cast<ComputeProgramHandle>(m_NextComputeObject++);
    Log(Printf("CreateComputeProgram(%d) = ", codeSize) + ComputeHandleNumber(program));
    return program;
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Log("DestroyComputeProgram(" + ComputeHandleNumber(program) + ")");
    // Nothing has to be freed; clearing the caller's handle is all that destruction means here.
    program = nullptr;
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outCBs)
{
    std::string line = Printf("CreateComputeConstantBuffers(%d:", count);
    for (int i = 0; i < count; ++i)
    {
        // The caller supplies room for count handles. The line records the sizes in order but not
        // the handles.
        outCBs[i] = reinterpret_cast<ConstantBufferHandle>(m_NextComputeObject++);
        line += Printf(" %u", sizes[i]);
    }
    Log(line + ")");
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* cbs)
{
    // Clears the handles in the caller's array; they stand for no memory.
    for (int i = 0; i < count; ++i)
        cbs[i] = nullptr;
    Log(Printf("DestroyComputeConstantBuffers(%d)", count));
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(int count, ConstantBufferHandle*, UInt32 cbDirty,
                                                      int dataSize, const UInt8*, const UInt32* cbSizes,
                                                      const UInt32* cbOffsets, const int* bindPoints)
{
    // The dirty mask is printed in hex, so that single bits can be picked out.
    std::string line = Printf("UpdateComputeConstantBuffers(%d, 0x%X, %d, [", count, cbDirty, dataSize);
    // Each entry reads offset+size@bind point: 64 bytes at offset 16 bound to point 2 appear as
    // 16+64@2. The data itself is not logged.
    for (int i = 0; i < count; ++i)
        line += Printf("%s%u+%u@%d", i > 0 ? " " : "", cbOffsets[i], cbSizes[i], bindPoints[i]);
    Log(line + "])");
}

void RecordingGfxDevice::UpdateComputeResources(int texCount, const TextureID* textures, const int* texBindPoints,
                                                int samplerCount, const UInt32* samplers, int inBufferCount,
                                                const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                                int outBufferCount, const ComputeBufferID* outBuffers,
                                                const TextureID* outTextures, const UInt32* outBufferBindPoints)
{
    // Built from four bracketed lists that are present even when empty, which keeps the shape of
    // the line constant. Appending entry by entry keeps long lists clear of Printf's length limit.
    std::string line = "UpdateComputeResources(textures [";
    for (int i = 0; i < texCount; ++i)
        line += Printf("%s%u@%d", i > 0 ? " " : "", textures[i], texBindPoints[i]);
    line += "], samplers [";
    for (int i = 0; i < samplerCount; ++i)
        line += Printf("%s0x%X", i > 0 ? " " : "", samplers[i]);
    line += "], in [";
    for (int i = 0; i < inBufferCount; ++i)
        line += Printf("%s%u@%d", i > 0 ? " " : "", inBuffers[i], inBufferBindPoints[i]);
    line += "], out [";
    // An output slot shows buffer and texture together, followed by its bind point in hex: 7/0@0x1
    // is buffer ID 7 and texture ID 0 at bind point 1.
    for (int i = 0; i < outBufferCount; ++i)
        line += Printf("%s%u/%u@0x%X", i > 0 ? " " : "", outBuffers[i], outTextures[i], outBufferBindPoints[i]);
    Log(line + "])");
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle, int threadsX, int threadsY,
                                                int threadsZ)
{
    // The line gives the thread counts but not the program, whose handle is ignored.
    Log(Printf("DispatchComputeProgram(%d, %d, %d)", threadsX, threadsY, threadsZ));
}

void RecordingGfxDevice::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Log(Printf("DrawProcedural(%d, %d, %d)", topology, vertexCount, instanceCount));
}

void RecordingGfxDevice::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                                UInt32 argsOffset)
{
    // The draw arguments live in the buffer and are not read here, so the line can show just the
    // buffer and the offset.
    Log(Printf("DrawProceduralIndirect(%d, %u, %u)", topology, bufferHandle, argsOffset));
}

void RecordingGfxDevice::OnDeviceCreated(bool onRenderThread)
{
    Log(Printf("OnDeviceCreated(%s)", Bool(onRenderThread)));
}
