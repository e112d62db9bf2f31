// The common base of every graphics device: construction of the shared state, the default bodies of
// the base operations, the process-wide device pointers, the two scope objects and the free helpers.
//
// Sections: [Construction] [Default bodies] [Device pointers] [Scopes] [Free functions]

#include "Runtime/GfxDevice/GfxDevice.h"

#include "PlatformDependent/Linux/Clock.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>

// ===================================================================================================
// [Construction]

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(vectors, 0, sizeof(vectors));
    std::memset(matrices, 0, sizeof(matrices));
    // The values block has no destructor, so these environments are deleted by ~GfxDevice. The
    // plain new here pairs with the plain delete there.
    for (TexEnv*& texEnv : texEnvs)
        texEnv = new TexEnv();
    std::memset(instanceScale, 0, sizeof(instanceScale));
    // The first four light positions start as (1, 0, 0, 0).
    for (int i = 0; i < 4; ++i)
        vectors[kShaderVecLightPosition0 + i][0] = 1.0f;
}

GfxDevice::GfxDevice()
    : m_InsideFrame(false), m_ActiveRenderTexture(nullptr), m_Renderer(kGfxRendererNull),
      m_UsesReverseY(false), m_UsesHalfTexelOffset(false), m_MaxBufferedFrames(-1)
{
    // The header repeats the table sizes as plain numbers so that it need not include the name
    // tables. A built-in name added to a table stops the build here until the number in the header
    // is changed too.
    static_assert(int(BuiltinShaderParamValues::kVectorCount) == int(kShaderVecCount) &&
                      int(BuiltinShaderParamValues::kMatrixCount) == int(kShaderMatCount) &&
                      int(BuiltinShaderParamValues::kTexEnvCount) == int(kShaderTexEnvCount) &&
                      int(BuiltinShaderParamValues::kLightPosition0) == int(kShaderVecLightPosition0),
                  "the values block matches the built-in name tables");
    std::memset(&m_FogParams, 0, sizeof(m_FogParams));
    // Must exist before the loop below points every program type at it. GetBuiltinParamIndices
    // dereferences its slot without a null test and relies on this set standing in for an unbound
    // program.
    m_EmptyBuiltinParamIndices = ENGINE_NEW(BuiltinShaderParamIndices, kMemGfxDevice)();
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = m_EmptyBuiltinParamIndices;
}

// Runs after the derived device's destructor, so a virtual call made from here would reach only
// the base bodies.
GfxDevice::~GfxDevice()
{
    // Buffers still alive are owned by their meshes; they only stop pointing into this device's list.
    m_LiveVBOs.UnlinkAll();
    FreeStaticBatchingBuffer();
    ENGINE_DELETE(m_EmptyBuiltinParamIndices, kMemGfxDevice);
    // These are freed here because the values block is a plain member without cleanup of its own.
    for (TexEnv*& texEnv : m_BuiltinParamValues.texEnvs)
    {
        delete texEnv;
        texEnv = nullptr;
    }
}

// ===================================================================================================
// [Default bodies]

void GfxDevice::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int transformType)
{
    SetWorldMatrix(matrix);
    // transformType packs two facts: bits 0 and 1 hold the scale kind, bit 2 the backface flip.
    // For example 6 (binary 110) gives normalization 2 with the flip on, and 1 gives normalization
    // 1 with it off.
    SetNormalizationAndBackface(transformType & 3, ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    float* scale = m_BuiltinParamValues.instanceScale;
    scale[0] = scale[1] = scale[2] = 0.0f;
    scale[3] = invScale;
}

void GfxDevice::SetBlendStateFromValues(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                        const ShaderPropertySheet* properties)
{
    // The reference value is looked up per call and passed beside the state, because one state
    // object is shared by all users of the same description.
    SetBlendState(state, alphaRef.Evaluate(properties));
}

void GfxDevice::SetMaterialFromValues(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                      const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                      const ShaderFloatValue& shininess,
                                      const ShaderPropertySheet* properties)
{
    // These arrays live only until SetMaterial returns, so a device that needs the values later
    // has to copy them.
    float ambientValue[4], diffuseValue[4], specularValue[4], emissiveValue[4];
    emissive.Evaluate(properties, emissiveValue);
    specular.Evaluate(properties, specularValue);
    diffuse.Evaluate(properties, diffuseValue);
    ambient.Evaluate(properties, ambientValue);
    const float shininessValue = shininess.Evaluate(properties);
    SetMaterial(ambientValue, diffuseValue, specularValue, emissiveValue, shininessValue);
}

void GfxDevice::SetColorFromValues(const ShaderVectorValue& color, const ShaderPropertySheet* properties)
{
    float value[4];
    color.Evaluate(properties, value);
    SetColor(value);
}

void GfxDevice::SetFogFromValues(int fogMode, const ShaderFloatValue& fogStart,
                                 const ShaderFloatValue& fogEnd, const ShaderFloatValue& fogDensity,
                                 const ShaderVectorValue& fogColor, const ShaderPropertySheet* properties)
{
    // The struct starts without values and is filled field by field, so a field added to
    // GfxFogParams needs a line here as well. m_FogParams is not touched; recording the fog is
    // left to the device's SetFog.
    GfxFogParams fog;
    fog.mode = static_cast<FogMode>(fogMode);
    fogColor.Evaluate(properties, fog.color);
    fog.start = fogStart.Evaluate(properties);
    fog.end = fogEnd.Evaluate(properties);
    fog.density = fogDensity.Evaluate(properties);
    SetFog(fog);
}

void GfxDevice::IssuePluginEvent(int eventId)
{
    PluginsRenderEvent(eventId);
}

void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                          RenderSurfaceHandle depthHandle, int cubeFace, UInt32 /*flags*/)
{
    SetRenderTargets(count, colorHandles, depthHandle, cubeFace);
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height, int /*colorFormat*/, int /*depthFormat*/)
{
    // Unsigned, so that a negative size counts as too large.
    const unsigned maxSize = static_cast<unsigned>(GetGraphicsCaps().maxRenderTextureSize);
    // With a limit of 4096, a side of 4096 passes and 4097 fails. A side of -1 converts to
    // 4294967295 and fails, while 0 passes.
    return static_cast<unsigned>(width) <= maxSize && static_cast<unsigned>(height) <= maxSize;
}

namespace
{
// Both counters are advanced from loading threads too. Names are never reused.
std::atomic<UInt32> s_TextureIDCounter{10};
std::atomic<UInt32> s_ComputeBufferIDCounter{0};
} // namespace

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the value before the increment, so adding 1 gives the counter's new value,
    // and the first name handed out is 11. The atomic step gives two threads different names
    // without a lock.
    return s_TextureIDCounter.fetch_add(1) + 1;
}

ComputeBufferID CreateComputeBufferID()
{
    // Counting starts from 0, so the first ID is 1, and 0 does not come out unless the 32-bit
    // counter wraps.
    return s_ComputeBufferIDCounter.fetch_add(1) + 1;
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.ResetFrame();
}

// The timed part runs from here to EndRenderFrameStats, which subtracts the start time stored
// here. The two must be called in this order, or the elapsed time is measured from an old start.
void GfxDevice::EndClientFrameStats()
{
    m_Stats.active = true;
    m_Stats.timerStart = GetTimeSinceStartup();
}

void GfxDevice::EndRenderFrameStats()
{
    m_Stats.active = false;
    // The time is added rather than assigned, so several timed parts between two resets sum up.
    // The difference is taken before narrowing to float, which keeps short intervals exact even
    // after a long run.
    m_Stats.renderTime += static_cast<float>(GetTimeSinceStartup() - m_Stats.timerStart);
}

void GfxDevice::SaveStats()
{
    // There is a single saved record, so a second SaveStats overwrites the first and save and
    // restore pairs cannot be nested.
    m_SavedStats.CopyFrameCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyFrameCountersFrom(m_SavedStats);
}

// ---- Live vertex buffers ---------------------------------------------------------------------------

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    // The list node belongs to the buffer itself, so linking does not hand over ownership. A
    // buffer added at the front is not visited by a walk of the list that is already under way.
    m_LiveVBOs.push_front(vbo->GetLiveListNode());
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    vbo->GetLiveListNode().RemoveFromList();
}

void GfxDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unlink before deleting, because the node is reached through the buffer and the list would
    // otherwise keep pointing at freed memory.
    OnDeleteVBO(vbo);
    ENGINE_DELETE(vbo, kMemGfxDevice);
}

void GfxDevice::RecreateAllVBOs()
{
    // The next node is read only after Recreate returns, so Recreate must not unlink or delete its
    // own buffer.
    for (ListNode<VBO>* node = m_LiveVBOs.begin(); node != m_LiveVBOs.end(); node = node->GetNext())
        node->GetData()->Recreate();
    // The dynamic buffer is asked for separately from the list walk. As it is made on first use,
    // this call can also be what creates it.
    GetDynamicVBO().Recreate();
}

void GfxDevice::UnloadAllDynamicVBOBuffers()
{
    // Unlike RecreateAllVBOs, this covers the listed buffers only and leaves the shared dynamic
    // buffer alone. The same rule holds for the walk: a callback must not unlink its own node.
    for (ListNode<VBO>* node = m_LiveVBOs.begin(); node != m_LiveVBOs.end(); node = node->GetNext())
        node->GetData()->UnloadDynamicBuffers();
}

// ---- Immediate shapes --------------------------------------------------------------------------------

namespace
{
// Corner sign patterns of the six cube faces, four corners each, in drawing order.
const signed char kCubeCorners[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, // -z
    {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}, // +z
    {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, // -x
    {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1}, // +x
    {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1}, // -y
    {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, // +y
};

// The 20 corners of a regular dodecahedron of circumradius 1 as four rings of five.
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},    {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f}, {0.188f, -0.577f, 0.795f}, // top ring
    {0.982f, 0.0f, 0.188f},     {0.304f, 0.934f, 0.188f},    {-0.795f, 0.577f, 0.188f},
    {-0.795f, -0.577f, 0.188f}, {0.304f, -0.934f, 0.188f},   {0.795f, 0.577f, -0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.982f, 0.0f, -0.188f},    {-0.304f, -0.934f, -0.188f},
    {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},   {-0.188f, 0.577f, -0.795f},
    {-0.607f, 0.0f, -0.795f},   {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f}, // bottom ring
};

// The 12 pentagons as corner indices, each drawn as a fan from its first corner; the top one first.
const unsigned char kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4}, // top
    {0, 5, 10, 6, 1},    {1, 6, 11, 7, 2},    {2, 7, 12, 8, 3},     {3, 8, 13, 9, 4},
    {4, 9, 14, 5, 0},    {15, 10, 5, 14, 19}, {16, 11, 6, 10, 15},  {17, 12, 7, 11, 16},
    {18, 13, 8, 12, 17}, {19, 14, 9, 13, 18}, {19, 18, 17, 16, 15}, // bottom
};

// Radius of the corners for a dodecahedron whose faces touch the sphere of radius 1.
const float kDodecahedronCircumradius = 1.2584079504013062f;
} // namespace

// The size is the radius of a sphere that both shapes enclose with their faces touching it, so a
// caller can swap one shape for the other. No colour is set here.
void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
    if (shape == kImmediateShapeCube)
    {
        // Corners lie at the centre plus or minus size, so the edge is twice the size: x 5 with
        // size 2 spans 3 to 7. The 24 corners make six quads.
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
    }
    else if (shape == kImmediateShapeDodecahedron)
    {
        // The corner table has radius 1, so it is scaled up until the faces, not the corners,
        // reach size. For size 10, r is about 12.58 and the top ring lies at 0.795 * 12.58, about
        // 10 above the centre.
        const float r = size * kDodecahedronCircumradius;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const unsigned char* face : kDodecahedronFaces)
        {
            for (int triangle = 0; triangle < 3; ++triangle)
            {
                // Splits the pentagon into three triangles sharing its first corner. The face {0,
                // 5, 10, 6, 1} gives 0-5-10, 0-10-6 and 0-6-1, which keeps the winding of the
                // face. All 12 faces together send 108 vertices.
                const int corners[3] = {face[0], face[triangle + 1], face[triangle + 2]};
                for (int corner : corners)
                {
                    const float* c = kDodecahedronCorners[corner];
                    ImmediateVertex(x + c[0] * r, y + c[1] * r, z + c[2] * r);
                }
            }
        }
        ImmediateEnd();
    }
    else
    {
        // Reached before any ImmediateBegin, so an unknown shape leaves no primitive open.
        ErrorString("Unknown ImmediateShape");
    }
}

// ---- Clearing by drawing ----------------------------------------------------------------------------

namespace
{
// While this is null, ClearWithQuad returns without drawing.
ClearQuadPassFunction s_ClearQuadPass = nullptr;
} // namespace

void SetClearQuadPassFunction(ClearQuadPassFunction function)
{
    RecordHookTableInstalled("ClearQuadPassFunction", function != nullptr);
    s_ClearQuadPass = function;
}

void GfxDevice::ClearWithQuad(UInt32 clearFlags, const float color[4])
{
    // The call does more than test: it sets the shader pass the quad is drawn with, so it has to
    // come before the drawing. Returning here skips the wireframe and matrix changes, so there is
    // nothing to restore.
    if (s_ClearQuadPass == nullptr || !s_ClearQuadPass(clearFlags))
        return;

    // In wireframe mode only the edges of the quad would be drawn and the inside would stay
    // uncleared, so the mode is switched off and put back at the end.
    const bool wireframe = GetWireframe();
    SetWireframe(false);
    {
        // The inner block limits the life of this object, so the caller's matrices are back before
        // the wireframe mode is restored.
        DeviceMVPMatricesState savedMatrices(*this);
        // The depth range ends at 100 and the corners are drawn at z -100. Looking down the
        // negative z axis that is the far plane, so the quad carries the farthest depth, as a
        // depth clear needs.
        LoadFullScreenOrthoMatrix(*this, -1.0f, 100.0f);
        ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& corner : corners)
        {
            ImmediateColor(color[0], color[1], color[2], color[3]);
            ImmediateVertex(corner[0], corner[1], -100.0f);
        }
        ImmediateEnd();
    }
    SetWireframe(wireframe);
}

// ===================================================================================================
// [Device pointers]

namespace
{
// A plain pointer: replacing it through SetGfxDevice does not free the old device, only
// DestroyGfxDevice does.
GfxDevice* s_GfxDevice = nullptr;
// Null when no separate real device has been set; GetRealGfxDevice then falls back to the current
// device.
GfxDevice* s_RealGfxDevice = nullptr;
// Handed between the main thread and the device worker; read from either.
std::atomic<ThreadID> s_RenderThreadID{0};
GfxThreadingMode s_GfxThreadingMode = kGfxThreadingModeDirect;
} // namespace

GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

namespace
{
// How native plug-ins reach the device (they sit below the device layer).
bool PluginIsGfxDevice()
{
    return IsGfxDevice();
}
void* PluginGetNativeGfxDevice()
{
    return GetGfxDevice().GetNativeGfxDevice();
}
int PluginGetGfxDeviceRenderer()
{
    return GetGfxDevice().GetRenderer();
}
void PluginInvalidateRealDeviceState()
{
    // Goes to the real device because its cached state has to match the graphics API. With a
    // client in front, GetGfxDevice would return the client instead.
    GetRealGfxDevice().InvalidateState();
}
// The entries are matched to the hook struct by position, so their order must follow its
// declaration. The table is static, so its address stays valid after it has been handed out.
const NativePluginDeviceHooks kPluginDeviceHooks = {
    PluginIsGfxDevice, PluginGetNativeGfxDevice, PluginGetGfxDeviceRenderer, PluginInvalidateRealDeviceState};
} // namespace

namespace
{
const GfxDeviceSwitchHooks* s_SwitchHooks = nullptr;

// Makes device current, telling the switch hooks when it replaces another.
void SwitchGfxDevice(GfxDevice* device, bool destroyOld)
{
    // Decided once, before the pointer changes, so that both hooks follow the same answer. Setting
    // the device that is already current runs neither hook, and setting the first device runs only
    // arrived.
    const bool switching = device != s_GfxDevice && s_SwitchHooks != nullptr;
    if (switching && s_GfxDevice != nullptr)
        s_SwitchHooks->leaving();
    // The old device is deleted after leaving has freed what was made on it, and while the pointer
    // still names it, so code run by its destructor can still call GetGfxDevice.
    if (destroyOld)
        DeleteWithLabel(s_GfxDevice, kMemGfxDevice);
    s_GfxDevice = device;
    if (switching)
        s_SwitchHooks->arrived();
}
} // namespace

void SetGfxDeviceSwitchHooks(const GfxDeviceSwitchHooks* hooks)
{
    RecordHookTableMembers("GfxDeviceSwitchHooks", hooks,
                           {HOOK_TABLE_MEMBER(leaving), HOOK_TABLE_MEMBER(arrived)});
    // Only the pointer is kept, so the table must outlive its use. Null turns the notifications
    // off.
    s_SwitchHooks = hooks;
}

void SetGfxDevice(GfxDevice* device)
{
    SwitchGfxDevice(device, false);
    // Installed again on each call, also when the device is null; plug-ins then get false from
    // PluginIsGfxDevice and must ask that before the other hooks.
    SetNativePluginDeviceHooks(&kPluginDeviceHooks);
}

GfxDevice& GetRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : *s_GfxDevice;
}

bool IsRealGfxDeviceThreadOwner()
{
    // Without a separate real device, any thread counts as the owner. The acquire load pairs with
    // the release stores below, so a thread that sees the new ID also sees what was written before
    // it.
    return s_RealGfxDevice == nullptr || Thread::EqualsCurrentThreadID(s_RenderThreadID.load(std::memory_order_acquire));
}

void SetRealGfxDevice(GfxDevice* device)
{
    // Stored before the thread ID, so that a thread which reads the new ID also finds the device
    // that goes with it.
    s_RealGfxDevice = device;
    s_RenderThreadID.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

void SetRenderThreadToCurrent()
{
    // Changes only the recorded ID. Stopping the former thread from using the device is up to the
    // caller.
    s_RenderThreadID.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

void DestroyGfxDevice()
{
    if (s_GfxDevice == nullptr)
        return;
    // The deletion has to happen inside the switch, between the leaving and arrived hooks, so
    // objects that outlive the device can drop their state while it still exists.
    SwitchGfxDevice(nullptr, true);
}

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    DeleteWithLabel(s_RealGfxDevice, kMemGfxDevice); // every device is made with this label
    // From here GetRealGfxDevice falls back to the current device and the thread ID no longer
    // matters. The switch hooks do not run, as the current device has not changed.
    s_RealGfxDevice = nullptr;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    // Only records the mode for later queries; it does not change a device that already exists.
    s_GfxThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

// ===================================================================================================
// [Scopes]

AutoGfxDeviceAcquireThreadOwnership::AutoGfxDeviceAcquireThreadOwnership()
    : m_WasOwner(IsRealGfxDeviceThreadOwner())
{
    // The request goes to the current device, which is the client when there is one, because
    // ownership has to be obtained from the client's worker.
    if (!m_WasOwner)
        GetGfxDevice().AcquireThreadOwnership();
}

AutoGfxDeviceAcquireThreadOwnership::~AutoGfxDeviceAcquireThreadOwnership()
{
    // Goes by the answer remembered at construction. Asking again could give true because of the
    // acquire above, and the ownership would then not be given back.
    if (!m_WasOwner)
        GetGfxDevice().ReleaseThreadOwnership();
}

AutoGfxDeviceBeginEndFrame::AutoGfxDeviceBeginEndFrame() : m_Valid(true), m_Began(false)
{
    GfxDevice& device = GetGfxDevice();
    // When a frame is already open, nothing is started and m_Valid stays true, so GetValid reports
    // on the device only for a frame opened here.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        m_Valid = device.IsValidState();
        // Set even when the device turns out to be invalid, so that the BeginFrame above still
        // gets its EndFrame.
        m_Began = true;
    }
}

AutoGfxDeviceBeginEndFrame::~AutoGfxDeviceBeginEndFrame()
{
    End();
}

void AutoGfxDeviceBeginEndFrame::End()
{
    // Makes a second call do nothing, so a caller may end the frame early and the destructor will
    // not end it twice.
    if (!m_Began)
        return;
    // The device is looked up again rather than remembered, so the current device must not be
    // replaced while the scope has a frame open.
    GetGfxDevice().EndFrame();
    m_Began = false;
}

// ===================================================================================================
// [Free functions]

void CalculateDeviceProjectionMatrix(float m[16], bool isOpenGLStyle, bool invertY)
{
    // The conversion works in place and must be applied once to an unconverted matrix; a second
    // pass would squeeze the depth range again and undo the flip.
    if (isOpenGLStyle)
        return;
    if (invertY)
    {
        // The matrix is stored by columns, so elements 1, 5, 9 and 13 form the second row.
        // Negating them turns clip y into -y and the picture upside down.
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Clip z from -1..1 to 0..1: the third row becomes the mean of the third and fourth rows.
    m[2] = 0.5f * m[2] + 0.5f * m[3];
    // The fourth row is read but not changed, so w stays the same. A near point with z = -w
    // becomes 0, one with z = 0 becomes w/2, and a far point with z = w stays w, which gives
    // depths 0, 0.5 and 1.
    m[6] = 0.5f * m[6] + 0.5f * m[7];
    m[10] = 0.5f * m[10] + 0.5f * m[11];
    m[14] = 0.5f * m[14] + 0.5f * m[15];
}

DepthBufferFormat DepthBufferFormatFromBits(int bits)
{
    // Requests are rounded up to the next format: 1 to 16 bits give the 16-bit one, and 17 or more
    // give the 24-bit one. So 32 also ends up as 24, while 0 and negative counts mean no depth
    // buffer.
    if (bits <= 0)
        return kDepthFormatNone;
    if (bits <= 16)
        return kDepthFormat16;
    return kDepthFormat24;
}

void UpdateScreenMemoryStats(int width, int height, int depthBytes, int frontBytes, int backBytes,
                             int antiAliasing)
{
    // Needs a current device, as GetGfxDevice dereferences the pointer without a test.
    GetGfxDevice().GetFrameStats().UpdateScreenMemoryStats(width, height, depthBytes, frontBytes, backBytes,
                                                           antiAliasing);
}
