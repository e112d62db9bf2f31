// GfxDeviceD3D11: creation, construction and destruction, the reset of cached state, immediate mode,
// screen grabs and the device object's side of the buffers, render surfaces, readback and compute. The
// setters and the draw preparation are in GfxDeviceD3D11State.cpp.
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"

#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11Caps.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Both numbers go to the native plugins together with the device pointer when the destructor
// announces the shutdown.
const int kRendererD3D11 = 2;
const int kPluginEventShutdown = 1;

// The texture table asks which texture is bound as colour target (it is never sampled then).
ID3D11Resource* CurrentColorTargetTexture()
{
    // The back buffer gives null, the same answer as no colour target at all, so just a render
    // texture in use as the target is reported to the texture table.
    const RenderSurfaceD3D11* color = GetCurrentColorSurfaceD3D11();
    return color != nullptr && !color->isBackBuffer ? color->texture : nullptr;
}

// An array parameter is really a pointer, so sizeof(m) would be the size of a pointer. The byte
// count is therefore spelled out as sixteen floats.
void SetIdentityMatrix(float m[16])
{
    std::memcpy(m, Matrix4x4f::identity.m_Data, sizeof(float) * 16);
}
} // namespace

int GetFogPatchBufferNameD3D11()
{
    // The lambda runs on the first call and its index is kept in the static, so later calls skip
    // the name lookup and get the same number.
    static const int s_Name = [] {
        FastPropertyName name;
        name.SetName("ZeltaFogPatchCB");
        return int(name.index);
    }();
    return s_Name;
}

// ===================================================================================================
// Construction and destruction

GfxDeviceD3D11::GfxDeviceD3D11()
    : m_RenderState(m_FFState, m_BuiltinParamValues), m_Readback(*this), m_Compute(*this)
{
    // Clearing a vector keeps its capacity, so batches of up to 1024 vertices add no allocation
    // after this one.
    m_Immediate.vertices.reserve(1024);
    // InvalidateState leaves the texture matrices alone, so this loop is what gives them their
    // first values.
    for (float(&matrix)[16] : m_TextureMatrices)
        SetIdentityMatrix(matrix);
    SetIdentityMatrix(m_DeviceProjection);
    m_Textures.SetCurrentColorTargetQuery(CurrentColorTargetTexture);
    // The device registers itself as draw client and as shader target. The destructor has to take
    // both registrations back, or they would point at a destroyed object.
    SetD3D11DrawClient(this);
    SetD3D11ShaderTarget(this);

    // This does more than fill members: if a context exists it also unbinds the shaders there.
    // CreateD3D11GfxDevice initialises Direct3D before constructing the device, so the cache and
    // the context start out in agreement.
    InvalidateState();
    BeginFrameStats();
    m_Renderer = kGfxRendererD3D11;
    m_UsesReverseY = false;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = 1;
    m_ConstantBuffers.Create(GetFogPatchBufferNameD3D11(), kFogPatchBufferSizeD3D11);
}

// The order matters. Plugins hear of the shutdown while the device still exists, then everything
// that holds Direct3D objects lets go of them, then the registrations are withdrawn, and
// ShutdownD3D11 follows. The library is unloaded last because the code behind the Direct3D objects
// lives in it: a Release after that point would jump into unmapped memory.
GfxDeviceD3D11::~GfxDeviceD3D11()
{
    PluginsSetGraphicsDevice(GetD3D11Device(), kRendererD3D11, kPluginEventShutdown);
    ReleaseSharedIndexBuffers();
    // GetDynamicVBO creates this object on first use, so it may still be null here.
    if (m_DynamicVBO != nullptr)
        ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    ReleaseFixedFunctionShaders();
    m_RenderState.Release();
    m_ImmediateBuffer.Release();
    m_InputLayouts.ClearInputLayouts();
    m_ConstantBuffers.Clear();
    m_Compute.ReleaseComputeBuffers();
    m_Textures.ClearTextureTable();
    m_Readback.ReleaseResolvePool();
    ResetRenderSurfaceStateD3D11();
    SetD3D11DrawClient(nullptr);
    // The registration is withdrawn just when it still names this device, so a target registered
    // by someone else in the meantime stays in place.
    if (GetD3D11ShaderTarget() == this)
        SetD3D11ShaderTarget(nullptr);
    ShutdownD3D11();
    UnloadD3D11Library();
}

void GfxDeviceD3D11::ReleaseFixedFunctionShaders()
{
    // An entry may hold just one of its two shaders, so each pointer is checked on its own before
    // its reference is given back.
    for (auto& entry : m_FFShaders)
    {
        if (entry.second.vertex != nullptr)
            entry.second.vertex->Release();
        if (entry.second.pixel != nullptr)
            entry.second.pixel->Release();
    }
    m_FFShaders.clear();
    // The applied program is forgotten together with the map, so that no later comparison or use
    // meets a program whose shaders are already released.
    m_AppliedFFProgram = nullptr;
}

// Brings the cached state to a known start, so that the next setters reach the context instead of
// being skipped as unchanged. Matrices go to identity, while fog, textures and samplers get values
// no real setting has. The texture matrices and the window and target sizes are not touched.
void GfxDeviceD3D11::InvalidateState()
{
    // The last input layout and topology are remembered outside this class, so they have to be
    // forgotten through their own functions.
    ForgetLastInputLayoutD3D11();
    ForgetLastTopologyD3D11();

    SetIdentityMatrix(m_World);
    SetIdentityMatrix(m_Projection);
    SetIdentityMatrix(m_DeviceProjection);
    SetIdentityMatrix(m_WorldView);
    // The built-in shader parameters hold their own copies of the matrices. They are reset along
    // with the members so that shaders and fixed function start from the same transforms.
    SetIdentityMatrix(m_BuiltinParamValues.GetMatrixParam(kShaderMatView));
    SetIdentityMatrix(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj));
    SetIdentityMatrix(m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj));
    // World, view and their product are all identity at this point, but the flag still makes the
    // next user recompute the product rather than rely on the stored one.
    m_WorldViewDirty = true;

    // Any fog setting counts as a change afterwards.
    m_FogParams.mode = FogMode(-1);
    std::fill(m_FogParams.color, m_FogParams.color + 4, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    m_Immediate.vertices.clear();
    // This is where the current vertex is reset. ImmediateBegin does not do it, so normal, colour
    // and texture coordinates carry over from one batch to the next until the state is
    // invalidated.
    m_Immediate.current = ImmediateVertexD3D11();
    m_Immediate.hasColor = false;

    m_FFState = FixedFunctionStateD3D11();
    m_FFState.noVertexColor = true;
    m_AppliedFFProgram = nullptr;

    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        m_StageShaders[stage] = nullptr;
        // TextureID(-1) marks a slot whose binding is unknown, so a following bind of a real
        // texture differs from it and goes through. ForgetStageTexture and DrawTexturedQuad use
        // the same marker for single slots.
        std::fill(m_StageTextures[stage], m_StageTextures[stage] + kStageSlots, TextureID(-1));
        std::fill(m_StageSamplers[stage], m_StageSamplers[stage] + kStageSlots, TextureID(-1));
    }
    m_Textures.ClearBoundSamplers();
    m_ConstantBuffers.ForgetContextBindings();
    m_RenderState.Invalidate();

    // The null shaders match the null entries just written to m_StageShaders. Without these calls
    // the cache would claim empty stages while the context still had the old shaders bound. With
    // no context there is nothing to unbind, and the cached part of the reset has still been done.
    if (ID3D11DeviceContext* context = GetD3D11Context())
    {
        context->VSSetShader(nullptr, nullptr, 0);
        context->PSSetShader(nullptr, nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->HSSetShader(nullptr, nullptr, 0);
        context->DSSetShader(nullptr, nullptr, 0);
    }
}

GfxDeviceD3D11* CreateD3D11GfxDevice()
{
    // Null tells the caller that Direct3D 11 could not be started, and in that case neither the
    // caps nor the thread setup is touched. After a success the caps are filled in before the
    // device object is constructed, since device code such as GetRenderTextureDXGIFormat reads
    // them.
    if (!InitializeD3D11())
        return nullptr;
    InitD3D11Caps(GetD3D11Device(), GetGraphicsCaps());
    // Clearing the views clears them whole: a client in front clears a partial viewport with a quad.
    GetGraphicsCaps().canClearPartialViewport = false;
    // The threaded client's worker, started after this, calls Direct3D: it must be a thread Wine knows.
    UseWin32ThreadsForEngineThreads();
    return ENGINE_NEW(GfxDeviceD3D11, kMemGfxDevice)();
}

// ===================================================================================================
// Immediate mode

void GfxDeviceD3D11::ImmediateBegin(GfxPrimitiveType type)
{
    // Starts an empty batch. The current vertex is kept, so a normal or texture coordinate set
    // before this call still applies to the vertices that follow, while hasColor has to be earned
    // again by a new ImmediateColor.
    m_Immediate.type = type;
    m_Immediate.vertices.clear();
    m_Immediate.hasColor = false;
}

// Appends a copy of the current vertex with this position, so the attributes set beforehand are
// frozen into it and later changes affect later vertices alone. A long batch is first drawn and
// restarted at a primitive boundary, and the new vertex then becomes the first of the next batch.
void GfxDeviceD3D11::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_Immediate.vertices.size();
    // The split may fall just between whole primitives. Quads need multiples of 4, and lines can
    // share that number because 4 is also a whole number of pairs. For quads the split therefore
    // comes at the first multiple of 4 above kImmediateSplit.
    const size_t primitive = m_Immediate.type == kPrimitiveTriangles ? 3 : 4;
    if (count > kImmediateSplit && count % primitive == 0)
    {
        // The batch is drawn now so that one batch always fits the immediate vertex buffer.
        const bool hasColor = m_Immediate.hasColor;
        const GfxPrimitiveType type = m_Immediate.type;
        ImmediateEnd();
        ImmediateBegin(type);
        // ImmediateBegin has just cleared the flag, but the caller's colour is still in the
        // current vertex. Without restoring it, the rest of a coloured batch would be uploaded as
        // if no colour had been given.
        m_Immediate.hasColor = hasColor;
    }
    m_Immediate.current.vertex[0] = x;
    m_Immediate.current.vertex[1] = y;
    m_Immediate.current.vertex[2] = z;
    m_Immediate.vertices.push_back(m_Immediate.current);
}

void GfxDeviceD3D11::ImmediateNormal(float x, float y, float z)
{
    m_Immediate.current.normal[0] = x;
    m_Immediate.current.normal[1] = y;
    m_Immediate.current.normal[2] = z;
}

void GfxDeviceD3D11::ImmediateColor(float r, float g, float b, float a)
{
    // The four bytes are copied in memory order red, green, blue, alpha, which keeps the layout
    // independent of the byte order of the integer they are stored in.
    const UInt8 bytes[4] = {NormalizedToByte(r), NormalizedToByte(g), NormalizedToByte(b), NormalizedToByte(a)};
    std::memcpy(&m_Immediate.current.color, bytes, sizeof(bytes));
    // The flag covers the whole batch: one colour call between Begin and End is enough for the
    // upload to be told that the batch has colours.
    m_Immediate.hasColor = true;
}

void GfxDeviceD3D11::ImmediateTexCoordAll(float x, float y, float z)
{
    // Sets every unit of the current vertex, for callers that want the same coordinate whichever
    // stage samples it.
    for (float(&coord)[3] : m_Immediate.current.texCoords)
    {
        coord[0] = x;
        coord[1] = y;
        coord[2] = z;
    }
}

void GfxDeviceD3D11::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // Units 0 to 7 are accepted. Anything else is logged and leaves the current vertex as it was,
    // where an unchecked index would write outside the coordinate array.
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_Immediate.current.texCoords[unit][0] = x;
    m_Immediate.current.texCoords[unit][1] = y;
    m_Immediate.current.texCoords[unit][2] = z;
}

void GfxDeviceD3D11::ImmediateEnd()
{
    // The list is empty afterwards on both paths: ImmediateDraw clears it after taking the count,
    // and a failed upload drops the vertices so that they cannot leak into a later batch.
    if (UploadImmediateVertices(m_ImmediateBuffer, m_Immediate.vertices.data(), UInt32(m_Immediate.vertices.size()),
                                m_Immediate.hasColor))
        ImmediateDraw();
    else
        m_Immediate.vertices.clear();
}

// Draws what UploadImmediateVertices last put into m_ImmediateBuffer, so a successful upload has
// to come directly before it. The vertex list serves here just for its count, and is cleared
// before the first early return so that a failed draw leaves nothing behind.
void GfxDeviceD3D11::ImmediateDraw()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    const UInt32 count = UInt32(m_Immediate.vertices.size());
    m_Immediate.vertices.clear();
    if (context == nullptr || count == 0)
        return;
    // The layout has to match the input signature of the vertex shader in force, so it is looked
    // up for each draw instead of being kept from the previous one.
    ID3D11InputLayout* layout = m_InputLayouts.GetImmediateInputLayout(m_InputLayouts.GetCurrentInputSignature());
    if (layout == nullptr)
        return;
    SetInputLayoutD3D11(layout);
    const GfxPrimitiveType type = m_Immediate.type;
    if (!SetPrimitiveTopology(type))
        return;
    // The batch need not lie at the start of the vertex buffer, so each draw begins at the
    // position the upload recorded.
    const UInt32 first = m_ImmediateBuffer.firstVertex;
    UInt32 primitives = 0;
    switch (type)
    {
    case kPrimitiveTriangles:
        context->Draw(count, first);
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStrip:
        context->Draw(count, first);
        // Each vertex after the second adds a triangle, so 5 vertices count as 3. The test keeps
        // the unsigned subtraction from wrapping to a huge number for fewer than 2 vertices.
        primitives = count > 2 ? count - 2 : 0;
        break;
    case kPrimitiveQuads:
    {
        // Direct3D 11 has no quad topology, so quads are drawn as indexed triangles, two per quad:
        // 8 vertices give 4 triangles. The downcast holds because GetDynamicVBO creates a
        // DynamicD3D11VBO.
        if (!static_cast<DynamicD3D11VBO&>(GetDynamicVBO()).DrawQuadsThroughIndexBuffer(count, first))
            return;
        primitives = (count / 4) * 2;
        break;
    }
    case kPrimitiveLines:
        context->Draw(count, first);
        primitives = count / 2;
        break;
    default:
        // Line strips and points have a topology but no immediate draw.
        return;
    }
    // Reached just after a draw was issued, since each failing path returns earlier and so stays
    // out of the statistics.
    CountD3D11Draw(primitives, count);
}

// Covers the current target with one quad that shows the given view, using the fixed-function
// path. GrabIntoRenderTexture uses it when a plain copy will not do. Blend, depth, raster,
// lighting, fog and shader settings stay as set here, so a caller that needs its old ones must set
// them again.
void GfxDeviceD3D11::DrawTexturedQuad(float u0, float v0, float u1, float v1, float z, ID3D11ShaderResourceView* view)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    // The guard lives to the end of the function, so it spans both the orthographic matrix loaded
    // next and the draw itself.
    DeviceMVPMatricesState savedMatrices(*this);
    LoadFullScreenOrthoMatrix(*this, -1.0f, 100.0f);
    DisableFog();
    SetFFLighting(false, false, 0);
    DisableLights(0);
    // With no program in any stage, the fixed-function setup below decides what the quad looks
    // like.
    ShaderProgram* const noPrograms[kShaderTypeCount] = {};
    SetShaders(noPrograms, nullptr);

    SetBlendState(CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthWrite = false;
    // The comparison passes whatever depth is stored, and with writing off the quad leaves the
    // depth buffer as it found it.
    depth.depthFunc = kFuncAlways;
    SetDepthState(CreateDepthState(depth));
    SetRasterState(CreateRasterState(GfxRasterState()));
    // One stage passing texture 0 through (colour and alpha: texture).
    m_FFState.stageCount = 1;
    m_FFState.colorCombiners[0] = 0x01010000;
    m_FFState.alphaCombiners[0] = 0x01010004;
    m_FFState.SetTexGen(0, 0);
    m_FFState.cubeStageMask = m_FFState.volumeStageMask = m_FFState.projectedStageMask = 0;
    SetIdentityMatrix(m_TextureMatrices[0]);

    ImmediateBegin(kPrimitiveQuads);
    // Each row is x, y, u, v, and the corners run around the edge of the unit square, as a quad
    // needs; a zigzag order would fold it. The first v belongs to y = 0 and the second to y = 1,
    // so a caller flips the image by swapping them.
    const float corners[4][4] = {{0, 0, u0, v0}, {0, 1, u0, v1}, {1, 1, u1, v1}, {1, 0, u1, v0}};
    for (const float(&corner)[4] : corners)
    {
        ImmediateTexCoord(0, corner[2], corner[3], 0.0f);
        ImmediateVertex(corner[0], corner[1], z);
    }
    // Upload and draw are called separately, not through ImmediateEnd, so that the view and
    // sampler can be bound between the two.
    if (UploadImmediateVertices(m_ImmediateBuffer, m_Immediate.vertices.data(), UInt32(m_Immediate.vertices.size()),
                                m_Immediate.hasColor))
    {
        ID3D11SamplerState* sampler = m_Textures.GetBuiltinSampler(1);
        context->PSSetShaderResources(0, 1, &view);
        context->PSSetSamplers(0, 1, &sampler);
        // The view and sampler were bound directly on the context, behind the back of the cache.
        // Slot 0 is marked unknown so that the next ordinary bind is carried out even if it names
        // the texture that was there before.
        m_StageTextures[kShaderFragment][0] = TextureID(-1);
        m_StageSamplers[kShaderFragment][0] = TextureID(-1);
        m_Textures.ClearBoundSamplers();
        ImmediateDraw();
        ID3D11ShaderResourceView* none = nullptr;
        // The view is taken off again because Direct3D 11 does not let a resource be read by a
        // shader and written as a target at once. Left bound, it would get in the way when the
        // source becomes the render target again.
        context->PSSetShaderResources(0, 1, &none);
    }
    // ImmediateDraw has already emptied the list when it ran. This line covers the failed upload.
    m_Immediate.vertices.clear();
}

// ===================================================================================================
// Screen grabs and readback

bool GfxDeviceD3D11::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    return m_Readback.CaptureScreenshot(left, bottom, width, height, rgba32);
}

bool GfxDeviceD3D11::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    return m_Readback.ReadbackImage(image, left, bottom, width, height, destX, destY);
}

// Copies a rectangle of the current colour target into a render texture, with y counted from the
// bottom. A multisampled source is resolved first. If the pixel sizes agree the rectangle is
// copied directly, otherwise it is drawn as a textured quad. The depth handle is ignored, and a
// missing surface or texture makes the call do nothing.
void GfxDeviceD3D11::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle /*depth*/, int x, int y,
                                           int width, int height)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    RenderSurfaceD3D11* destinationSurface = static_cast<RenderSurfaceD3D11*>(color);
    RenderSurfaceD3D11* current = GetCurrentColorSurfaceD3D11();
    // The back buffer's record follows the swap chain, which may have been made again since the binding.
    if (current != nullptr && current->isBackBuffer)
        current = GetBackBufferColorSurfaceD3D11();
    if (context == nullptr || destinationSurface == nullptr || current == nullptr || current->texture == nullptr)
        return;
    TextureEntryD3D11* destinationEntry = m_Textures.FindTexture(destinationSurface->textureID);
    if (destinationEntry == nullptr || destinationEntry->texture == nullptr)
        return;
    ID3D11Texture2D* destination = nullptr;
    // QueryInterface adds a reference on success, so each way out below has to release what has
    // been obtained so far.
    if (FAILED(destinationEntry->texture->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&destination))))
        return;
    ID3D11Texture2D* source = nullptr;
    if (FAILED(current->texture->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&source))))
    {
        destination->Release();
        return;
    }
    D3D11_TEXTURE2D_DESC sourceDesc, destinationDesc;
    source->GetDesc(&sourceDesc);
    destination->GetDesc(&destinationDesc);

    // These two are borrowed pointers. They may be switched to the resolve texture, which belongs
    // to the readback object, so the end of the function releases source and destination and not
    // readFrom.
    ID3D11Texture2D* readFrom = source;
    ID3D11ShaderResourceView* readView = current->shaderView;
    // A multisampled texture can be copied just as a whole, not by rectangle, and needs a
    // different kind of shader view. Resolving it first lets both branches below treat it as an
    // ordinary texture.
    if (sourceDesc.SampleDesc.Count > 1)
    {
        const bool sRGB = (current->flags & kSurfaceSRGBD3D11) != 0;
        const int format = current->isBackBuffer ? 0 : current->renderTextureFormat;
        D3D11ResolveTexture* resolve =
            m_Readback.GetResolveTexture(int(sourceDesc.Width), int(sourceDesc.Height), format, sRGB);
        if (resolve == nullptr || resolve->texture == nullptr)
        {
            source->Release();
            destination->Release();
            return;
        }
        // Resolving takes a typed format: the back buffer's own, a render texture's view format.
        const DXGI_FORMAT resolveFormat =
            current->isBackBuffer ? sourceDesc.Format : GetRenderTextureViewFormat(format, sRGB);
        context->ResolveSubresource(resolve->texture, 0, source, 0, resolveFormat);
        // From here the description stands for the texture that is really read. The resolved copy
        // has the same width and height, so just the format needs replacing for the comparison
        // below.
        sourceDesc.Format = resolveFormat;
        readFrom = resolve->texture;
        readView = resolve->shaderResourceView;
    }

    const int targetHeight = m_CurrentTargetHeight;
    if (GetDXGIFormatBitsPerPixel(sourceDesc.Format) == GetDXGIFormatBitsPerPixel(destinationDesc.Format))
    {
        // The rectangle comes with y from the bottom, but Direct3D rows count from the top. With a
        // target 600 high, y = 100 and height = 200, top is 600 - 100 - 200 = 300 and bottom is
        // 600 - 100 = 500.
        const int top = std::max(targetHeight - y - height, 0);
        const int bottom = std::max(targetHeight - y, 0);
        D3D11_BOX box = {UINT(std::max(x, 0)), UINT(top), 0, UINT(std::max(x + width, 0)), UINT(bottom), 1};
        // The far edges are held inside the source. A rectangle lying wholly to the right ends up
        // inverted: x = 700 and width = 100 on a source 640 wide give left 700 and right 640, and
        // the test below skips the copy.
        box.right = std::min(box.right, sourceDesc.Width);
        box.bottom = std::min(box.bottom, sourceDesc.Height);
        if (box.right > box.left && box.bottom > box.top)
            context->CopySubresourceRegion(destination, 0, 0, 0, 0, readFrom, 0, &box);
    }
    else if (readView != nullptr)
    {
        // Another pixel size: draw the region over the destination.
        int savedViewport[4];
        GetViewport(savedViewport);
        const bool scissor = IsScissorEnabled();
        int savedScissor[4];
        GetScissorRect(savedScissor);
        // Every bound colour target comes back afterwards, not only the first.
        int savedCount = 0, savedFace = 0;
        RenderSurfaceHandle savedColors[kMaxRenderColorSurfacesD3D11];
        RenderSurfaceHandle savedDepth = nullptr;
        GetActiveRenderTargetsD3D11(savedCount, savedColors, savedDepth, savedFace);

        // The scissor has to be off as well as the viewport widened, or the caller's scissor
        // rectangle would cut the quad down.
        SetViewport(0, 0, int(destinationDesc.Width), int(destinationDesc.Height));
        DisableScissor();
        RenderSurfaceHandle target = destinationSurface;
        SetRenderTargets(1, &target, nullptr, 0);
        const float W = float(sourceDesc.Width), H = float(sourceDesc.Height);
        // The v values are given bottom first, to match the quad's y = 0 edge. With H = 600, y =
        // 100 and height = 200 they are 500/600 and 300/600, the same rows 300 to 500 that the
        // direct copy would take.
        DrawTexturedQuad(float(x) / W, float(H - y) / H, float(x + width) / W, float(H - y - height) / H, 0.0f,
                         readView);
        // The old targets come back before the viewport and scissor. The scissor is set again just
        // if it was on, since setting a rectangle for a caller that had none would begin clipping
        // its draws.
        SetRenderTargets(savedCount, savedColors, savedDepth, savedFace);
        SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        if (scissor)
            SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    }
    source->Release();
    destination->Release();
}

// ===================================================================================================
// Buffers

VBO* GfxDeviceD3D11::CreateVBO()
{
    VBO* vbo = ENGINE_NEW(D3D11VBO, kMemGfxDevice)();
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceD3D11::GetDynamicVBO()
{
    // Created on first use and kept until the destructor deletes it, so the returned reference
    // stays good for the life of the device.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(DynamicD3D11VBO, kMemGfxDevice)();
    return *m_DynamicVBO;
}

// Translates the engine's vertex channels into the layout cache's own description and looks the
// layout up for the current input signature. The vertex shader must therefore be chosen before
// this call, or the layout would be matched to the previous one.
ID3D11InputLayout* GfxDeviceD3D11::GetInputLayout(const ChannelInfo channels[kShaderChannelCount])
{
    static_assert(kShaderChannelCount == kInputLayoutChannelCount, "one layout channel per vertex channel");
    InputLayoutChannel layoutChannels[kInputLayoutChannelCount];
    for (int i = 0; i < kInputLayoutChannelCount; ++i)
    {
        UInt8 format = kInputLayoutFloat;
        if (channels[i].format == kChannelFormatFloat16)
            format = kInputLayoutHalf;
        else if (channels[i].format == kChannelFormatColor || channels[i].format == kChannelFormatByte)
            format = kInputLayoutByte;
        // A packed colour is one channel of four bytes.
        const UInt8 dimension =
            channels[i].format == kChannelFormatColor && channels[i].dimension != 0 ? 4 : channels[i].dimension;
        // An unused channel keeps dimension 0, even when its format says colour, so it is not
        // turned into a four-byte attribute. A used colour channel of dimension 1 becomes four
        // bytes, while a plain byte channel keeps the dimension it came with.
        layoutChannels[i] = InputLayoutChannel{channels[i].stream, channels[i].offset, format, dimension};
    }
    return m_InputLayouts.GetInputLayout(layoutChannels, m_InputLayouts.GetCurrentInputSignature());
}

void GfxDeviceD3D11::SetNullInputLayout()
{
    // With no layout the vertex shader receives no vertex buffer data, just system values such as
    // the vertex index.
    SetInputLayoutD3D11(nullptr);
}

// ===================================================================================================
// Render surfaces

RenderSurfaceHandle GfxDeviceD3D11::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                             int samples, int dimension, int format,
                                                             UInt32 createFlags)
{
    // Render textures pass their volume depth in this place (the slices of a 3D surface).
    return ::CreateRenderColorSurface(textureID, width, height, samples, dimension, createFlags, format, *this);
}

// The free function takes the flags before the format, the reverse of this signature. Both are
// integers, so swapping them by mistake would still compile.
RenderSurfaceHandle GfxDeviceD3D11::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                             int dimension, int depthFormat, UInt32 createFlags)
{
    return ::CreateRenderDepthSurface(textureID, width, height, dimension, createFlags, depthFormat, *this);
}

void GfxDeviceD3D11::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ::DestroyRenderSurface(surface, *this);
}

void GfxDeviceD3D11::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                      int cubeFace)
{
    // A pending change of sRGB writing is settled first, because it rebinds the old targets. Done
    // after the new ones were bound, it would be extra work on them.
    ApplyPendingSRGBWrite();
    // The window size is the starting value. The free function receives the two locals and what
    // they hold afterwards becomes the target size, which GrabIntoRenderTexture relies on to flip
    // y.
    m_CurrentTargetWidth = windowWidth;
    m_CurrentTargetHeight = windowHeight;
    int width = m_CurrentTargetWidth, height = m_CurrentTargetHeight;
    // A true result means the remembered blend state can no longer be relied on, so the next
    // SetBlendState has to reach the context.
    if (::SetRenderTargets(count, colorHandles, depthHandle, cubeFace, width, height, *this, false))
        m_RenderState.ForgetBlendState();
    m_CurrentTargetWidth = width;
    m_CurrentTargetHeight = height;
}

void GfxDeviceD3D11::ResolveDepthIntoTexture(RenderSurfaceHandle /*colorHandle*/, RenderSurfaceHandle depthHandle)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    const RenderSurfaceD3D11* depth = static_cast<RenderSurfaceD3D11*>(depthHandle);
    const RenderSurfaceD3D11* active = GetCurrentDepthSurfaceD3D11();
    if (context == nullptr || depth == nullptr || active == nullptr || active->texture == nullptr)
        return;
    TextureEntryD3D11* entry = m_Textures.FindTexture(depth->textureID);
    // The copy needs two different resources, so nothing is done when the depth texture asked for
    // is the one already bound.
    if (entry == nullptr || entry->texture == nullptr || entry->texture == active->texture)
        return;
    // CopyResource copies the whole resource without scaling or conversion, so both textures must
    // have the same dimensions and compatible formats.
    context->CopyResource(entry->texture, active->texture);
}

RenderSurfaceHandle GfxDeviceD3D11::GetActiveRenderColorSurface(int index)
{
    // The leading :: is essential here: the member hides the free function of the same name, and
    // an unqualified call with these arguments would call itself without end.
    return ::GetActiveRenderColorSurface(index);
}

RenderSurfaceHandle GfxDeviceD3D11::GetActiveRenderDepthSurface()
{
    return ::GetActiveRenderDepthSurface();
}

void GfxDeviceD3D11::GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight)
{
    // The locals start at zero, and either output pointer may be null when the caller wants just
    // one of the two sizes.
    int width = 0, height = 0;
    ::GetRenderSurfaceSize(surface, width, height);
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
}

void GfxDeviceD3D11::AddTexture(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* shaderView,
                                ID3D11UnorderedAccessView* randomWriteView, bool shadowMap)
{
    m_Textures.AddTexture(id, texture, shaderView, randomWriteView, shadowMap);
}

ID3D11UnorderedAccessView* GfxDeviceD3D11::FindTextureRandomWriteView(TextureID id)
{
    // Null covers two cases the caller cannot tell apart: an unknown texture ID, and a texture
    // stored without a random-write view.
    TextureEntryD3D11* entry = m_Textures.FindTexture(id);
    return entry != nullptr ? entry->randomWriteView : nullptr;
}

ID3D11UnorderedAccessView* GfxDeviceD3D11::FindComputeBufferRandomWriteView(ComputeBufferID id)
{
    const D3D11ComputeBuffer* buffer = m_Compute.FindComputeBuffer(id);
    return buffer != nullptr ? buffer->unorderedAccessView : nullptr;
}

void GfxDeviceD3D11::CountRenderTextureChange()
{
    if (m_Stats.active)
        ++m_Stats.renderTargetChanges;
}

// In Direct3D 11 sRGB conversion on writing belongs to the render target view, not to a separate
// switch, so a changed setting takes effect by binding the targets again. The result is the
// setting now in force.
bool GfxDeviceD3D11::ApplyPendingSRGBWrite()
{
    if (m_SRGBWrite != m_AppliedSRGBWrite)
    {
        // Recorded before the targets are restored, so that a nested call made during the
        // rebinding finds nothing pending and does not start over.
        m_AppliedSRGBWrite = m_SRGBWrite;
        RestoreRenderTargets(*this);
    }
    return m_AppliedSRGBWrite;
}

int GfxDeviceD3D11::GetActiveColorSurfaceFormat()
{
    // The back buffer is 8-bit RGBA (render-texture format 0).
    const RenderSurfaceD3D11* color = GetCurrentColorSurfaceD3D11();
    // -1 means that no colour target is bound, which keeps it apart from format 0.
    if (color == nullptr)
        return -1;
    return color->isBackBuffer ? 0 : color->renderTextureFormat;
}

DXGI_FORMAT GfxDeviceD3D11::GetRenderTextureDXGIFormat(int renderTextureFormat)
{
    // Render textures are typeless from feature level 10.0 on, as the surfaces make them.
    const int typeless = GetGraphicsCaps().featureLevelIndex >= kD3D11LevelIndex10_0
                             ? GetRenderTextureTypelessFormat(renderTextureFormat)
                             : 0;
    // Zero is DXGI_FORMAT_UNKNOWN. It arises below feature level 10.0 or when the format has no
    // typeless form, and in both cases the linear view format is used for the texture itself.
    return DXGI_FORMAT(typeless != 0 ? typeless : ::GetRenderTextureViewFormat(renderTextureFormat, false));
}

DXGI_FORMAT GfxDeviceD3D11::GetRenderTextureViewFormat(int renderTextureFormat, bool sRGB)
{
    return DXGI_FORMAT(::GetRenderTextureViewFormat(renderTextureFormat, sRGB));
}

void GfxDeviceD3D11::SetCurrentTargetSize(int width, int height)
{
    m_CurrentTargetWidth = width;
    m_CurrentTargetHeight = height;
}

void GfxDeviceD3D11::SetCurrentWindowSize(int width, int height)
{
    // The base class keeps the window size, and the target size follows it at once.
    // SetRenderTargets later begins from that window size for each binding.
    D3D11DeviceObjectState::SetCurrentWindowSize(width, height);
    SetCurrentTargetSize(width, height);
}

void GfxDeviceD3D11::SetBackBufferSize(int width, int height)
{
    // The new size is recorded before the targets are bound again, so that the rebinding works
    // with the new dimensions.
    SetCurrentWindowSize(width, height);
    // The swap chain's buffer was made again: the targets in force are bound anew with its views.
    RestoreRenderTargets(*this);
}

// ===================================================================================================
// Textures

void GfxDeviceD3D11::SetTextureParams(TextureID texture, int /*dimension*/, int filterMode, int wrapMode,
                                      int anisoLevel, bool hasMipMaps, int /*colorSpace*/)
{
    // The texture is taken out of the stage slots first, so that its next use binds it afresh and
    // picks up the changed filter and wrap settings.
    UnbindTextureEverywhere(texture);
    m_Textures.SetTextureParams(texture, filterMode, wrapMode, anisoLevel, hasMipMaps);
}

void GfxDeviceD3D11::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width,
                                     int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                                     int usageMode, int colorSpace)
{
    // The full uploads unbind the texture before handing it to the table, so that no slot goes on
    // using what was bound before the upload.
    UnbindTextureEverywhere(texture);
    m_Textures.UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags,
                               skipMipLevels, usageMode, colorSpace);
}

void GfxDeviceD3D11::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel,
                                            int x, int y, int width, int height, int format, int colorSpace)
{
    // Unlike the full uploads, a partial update leaves the bindings in place and goes straight to
    // the table.
    m_Textures.UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceD3D11::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize,
                                       int size, int format, int mipCount, UInt32 uploadFlags, int colorSpace)
{
    UnbindTextureEverywhere(texture);
    m_Textures.UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags,
                                 colorSpace);
}

void GfxDeviceD3D11::UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width, int height,
                                     int depth, int format, int mipCount, UInt32 uploadFlags)
{
    UnbindTextureEverywhere(texture);
    m_Textures.UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceD3D11::DeleteTexture(TextureID texture)
{
    // Unbinding comes before deletion. The context holds its own references to what is bound, so a
    // texture still in a slot would outlive its entry in the table.
    UnbindTextureEverywhere(texture);
    m_Textures.DeleteTexture(texture);
}

void* GfxDeviceD3D11::GetNativeTexturePointer(TextureID texture)
{
    TextureEntryD3D11* entry = m_Textures.FindTexture(texture);
    // The pointer is handed out without an added reference: the table keeps ownership, and a
    // caller that wants to hold on to the resource must add its own.
    return entry != nullptr ? entry->texture : nullptr;
}

// ===================================================================================================
// Compute

ID3D11ShaderResourceView* GfxDeviceD3D11::GetTextureShaderResourceView(TextureID texture)
{
    TextureEntryD3D11* entry = m_Textures.FindTexture(texture);
    return entry != nullptr ? entry->shaderView : nullptr;
}

ID3D11UnorderedAccessView* GfxDeviceD3D11::GetTextureUnorderedAccessView(TextureID texture)
{
    return FindTextureRandomWriteView(texture);
}

ID3D11SamplerState* GfxDeviceD3D11::GetTextureSampler(TextureID texture)
{
    TextureEntryD3D11* entry = m_Textures.FindTexture(texture);
    // The entry stores an identifier for its sampler settings, and the table turns that into the
    // actual state object. An unknown texture gives null.
    return entry != nullptr ? m_Textures.GetSamplerState(entry->sampler) : nullptr;
}

void GfxDeviceD3D11::UnbindTargetsUsing(TextureID texture)
{
    // Through the surfaces' record, so that binding the same targets again is not taken as unchanged.
    UnbindRenderTargetsUsingD3D11(texture);
}

void GfxDeviceD3D11::ForgetStageTexture(ShaderType stage, int unit)
{
    // Stage 0 and out-of-range slots are ignored. For a valid slot the next bind is carried out
    // even if it names the same texture; the remembered sampler is left as it is.
    if (stage > 0 && stage < kShaderTypeCount && unit >= 0 && unit < kStageSlots)
        m_StageTextures[stage][unit] = TextureID(-1);
}

void GfxDeviceD3D11::SetComputeBufferData(ComputeBufferID buffer, const void* data, int size)
{
    m_Compute.SetComputeBufferData(buffer, data, size);
}

void GfxDeviceD3D11::GetComputeBufferData(ComputeBufferID buffer, void* dest, int destSize)
{
    m_Compute.GetComputeBufferData(buffer, dest, destSize);
}

void GfxDeviceD3D11::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, UInt32 dstOffset)
{
    m_Compute.CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
}

// Random-write targets are handled by free functions, not by m_Compute. The :: keeps this call
// from resolving to the member itself.
void GfxDeviceD3D11::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    ::SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceD3D11::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    ::SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceD3D11::ClearRandomWriteTargets()
{
    ::ClearRandomWriteTargets(*this);
}

ComputeProgramHandle GfxDeviceD3D11::CreateComputeProgram(const UInt8* code, int codeSize)
{
    return m_Compute.CreateComputeProgram(code, codeSize);
}

void GfxDeviceD3D11::DestroyComputeProgram(ComputeProgramHandle& program)
{
    m_Compute.DestroyComputeProgram(program);
}

void GfxDeviceD3D11::CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outCBs)
{
    m_Compute.CreateComputeConstantBuffers(count, sizes, outCBs);
}

void GfxDeviceD3D11::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* cbs)
{
    m_Compute.DestroyComputeConstantBuffers(count, cbs);
}

void GfxDeviceD3D11::CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags)
{
    m_Compute.CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceD3D11::DestroyComputeBuffer(ComputeBufferID handle)
{
    m_Compute.DestroyComputeBuffer(handle);
}

void GfxDeviceD3D11::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* cbs, UInt32 cbDirty, int dataSize,
                                                  const UInt8* data, const UInt32* cbSizes, const UInt32* cbOffsets,
                                                  const int* bindPoints)
{
    m_Compute.UpdateComputeConstantBuffers(count, cbs, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
}

void GfxDeviceD3D11::UpdateComputeResources(int texCount, const TextureID* textures, const int* texBindPoints,
                                            int samplerCount, const UInt32* samplers, int inBufferCount,
                                            const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                            int outBufferCount, const ComputeBufferID* outBuffers,
                                            const TextureID* outTextures, const UInt32* outBufferBindPoints)
{
    // Output buffers and output textures share one count and one array of bind points, so the two
    // arrays must be of equal length and line up index by index.
    m_Compute.UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount,
                                     inBuffers, inBufferBindPoints, outBufferCount, outBuffers, outTextures,
                                     outBufferBindPoints);
}

void GfxDeviceD3D11::DispatchComputeProgram(ComputeProgramHandle cp, int threadsX, int threadsY, int threadsZ)
{
    m_Compute.DispatchComputeProgram(cp, threadsX, threadsY, threadsZ);
}

void GfxDeviceD3D11::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    m_Compute.DrawNullGeometry(topology, vertexCount, instanceCount);
}

void GfxDeviceD3D11::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                            UInt32 argsOffset)
{
    // The draw arguments come from a compute buffer named by its ID, which is why the call goes to
    // the object that can look such buffers up.
    m_Compute.DrawNullGeometryIndirect(topology, bufferHandle, argsOffset);
}
