// Bindings of ZeltaEngine.Graphics: meshes queued for the next camera renders, meshes drawn at once with
// the pass a script set, procedural draws, screen-space textures, blits, and the active render target and
// buffers.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/Camera/Drawing/ImmediateMeshDrawing.h"
#include "Runtime/Camera/Lighting/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceImmediate.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>
#include <vector>

// The ID comes from a script and may name an object of another class. It is therefore looked up as
// a plain Object and its class is checked before the cast, which does no check itself.
RenderTexture* RenderTextureOfBuffer(const ScriptingRenderBuffer& buffer)
{
    Object* object = PPtr<Object>::FromInstanceID(buffer.renderTextureInstanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(RenderTexture)))
        return nullptr;
    // Callers read surface handles straight from the result, so the surfaces have to be made at
    // this point.
    return RenderTexture::EnsureCreated(static_cast<RenderTexture*>(object));
}

namespace
{
// At most this many colour buffers are targets at once.
const int kMaxColorBuffers = 4;

// The managed argument records of DrawMesh; the two flags are 32-bit.
struct DrawMeshTRArguments
{
    // The script passes a pointer to its own record, so field order and sizes must stay equal to
    // the managed struct; a moved field would be read from the wrong bytes.
    int layer;
    int subMeshIndex;
    Vector3f position;
    Quaternionf rotation;
    int castShadows;
    int receiveShadows;
};

// The same record with a finished matrix in place of position and rotation; the layout rule above
// holds here too.
struct DrawMeshMatrixArguments
{
    int layer;
    int subMeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};

// Queued for the camera, or for every camera when it is null or gone; drawn by the next renders only.
void QueueMesh(const Matrix4x4f& matrix, int layer, int subMeshIndex, bool castShadows, bool receiveShadows,
               MonoObject* properties, MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    // The material travels as an instance ID, not as a pointer, because the renderer is drawn
    // after this call has returned.
    PPtr<Material> materialHandle;
    materialHandle.SetInstanceID(GetInstanceIDOfWrapper(material));
    // The mesh, unlike the material, is resolved now; a null or destroyed one reaches the
    // constructor as null, without an exception.
    IntermediateRenderer* renderer =
        new MeshIntermediateRenderer(matrix, ResolveScriptingWrapper<Mesh>(mesh), materialHandle, layer,
                                     castShadows, receiveShadows, subMeshIndex);
    if (renderer == nullptr)
        return;
    // The property block is optional: for a null object or a destroyed block the renderer is
    // queued without one. It is set before the renderer joins the queue.
    if (const ScriptingPropertyBlock* block = GetScriptingPropertyBlock(properties))
        renderer->SetPropertyBlock(block->block);
    // Nothing here deletes the renderer or keeps its pointer after this point; the queue has it
    // from now on.
    AddIntermediateRenderer(renderer, ResolveScriptingWrapper<Camera>(camera));
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const DrawMeshTRArguments* arguments, MonoObject* properties,
                                         MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    // Position and rotation become a matrix here, so both DrawMesh forms share one path through
    // QueueMesh. This form has no scale; a script that needs one passes a matrix.
    Matrix4x4f matrix;
    matrix.SetTR(arguments->position, arguments->rotation);
    QueueMesh(matrix, arguments->layer, arguments->subMeshIndex, arguments->castShadows != 0,
              arguments->receiveShadows != 0, properties, material, mesh, camera);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const DrawMeshMatrixArguments* arguments, MonoObject* properties,
                                             MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    // The flags arrive as integers, and any value other than 0 counts as true.
    QueueMesh(arguments->matrix, arguments->layer, arguments->subMeshIndex, arguments->castShadows != 0,
              arguments->receiveShadows != 0, properties, material, mesh, camera);
}

// The channels of the pass Material.SetPass set; null (with the message logged) when no material's pass
// is set any more.
const ChannelAssigns* PassForDrawingNow()
{
    const ScriptingImmediateState& state = GetScriptingImmediateState();
    // A channels pointer alone is not enough: it stays set when the material is destroyed after
    // SetPass. Looking the material up again by its ID catches that case.
    if (state.channels == nullptr || static_cast<Material*>(PPtr<Material>::FromInstanceID(state.materialInstanceID)) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    return state.channels;
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, const Vector3f* position,
                                                         const Quaternionf* rotation)
{
    // The pass is tested before the mesh is resolved. Without a pass the call logs and ends, even
    // for a null mesh; with one, a null mesh raises. This form takes no material index from the
    // script and passes -1.
    if (const ChannelAssigns* channels = PassForDrawingNow())
        DrawMeshNowAt(ResolveSelf<Mesh>(mesh), *channels, *position, *rotation, -1);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix,
                                                         int materialIndex)
{
    // Same order of checks as the form above, but the matrix and the material index are the
    // script's own.
    if (const ChannelAssigns* channels = PassForDrawingNow())
        DrawMeshNowWithMatrix(ResolveSelf<Mesh>(mesh), *channels, *matrix, materialIndex);
}

// The managed DrawTexture record: rectangles in GUI coordinates and texture coordinates, the borders
// that keep their pixel size, the tint.
struct DrawTextureArguments
{
    // Read straight from the managed record, object references included, so the field order must
    // follow the managed struct. The references are wrappers and have to be resolved before native
    // code can use them.
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // The range is checked before the cast, so the device only gets values that the enum has.
    // kPrimitiveTypeCount itself is already out of range.
    if (topology < 0 || topology >= kPrimitiveTypeCount)
        RaiseArgumentException("Invalid topology for Graphics.DrawProcedural: %d", topology);
    DrawProcedural(GfxPrimitiveType(topology), vertexCount, instanceCount);
}

// The counts come from the buffer on the device; a null buffer is handle 0, which the device refuses.
void Graphics_CUSTOM_DrawProceduralIndirect(int topology, MonoObject* bufferWithArgs, int argsOffset)
{
    // Raised before the buffer is looked at, so a bad topology is reported even when the buffer is
    // null as well.
    if (topology < 0 || topology >= kPrimitiveTypeCount)
        RaiseArgumentException("Invalid topology for Graphics.DrawProcedural: %d", topology);
    const ComputeBuffer* buffer = GetScriptingComputeBuffer(bufferWithArgs);
    DrawProceduralIndirect(GfxPrimitiveType(topology), buffer != nullptr ? buffer->GetHandle() : 0,
                           UInt32(argsOffset));
}

void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments* arguments)
{
    // The four borders are gathered into the native struct by name, so its field order need not
    // match that of the managed record.
    GUITextureBorders borders;
    borders.left = arguments->leftBorder;
    borders.right = arguments->rightBorder;
    borders.top = arguments->topBorder;
    borders.bottom = arguments->bottomBorder;
    // Texture and material may each resolve to null and are passed on that way; this function does
    // not reject either.
    DrawGUITexture(arguments->screenRect, ResolveScriptingWrapper<Texture>(arguments->texture),
                   arguments->sourceRect, borders, arguments->color,
                   ResolveScriptingWrapper<Material>(arguments->material));
}

// A null destination is the screen.
void Graphics_CUSTOM_Blit(MonoObject* source, MonoObject* destination)
{
    // The form without a material: the same GraphicsBlit call as the one below, with the built-in
    // copy material, pass -1 and the target always set.
    GraphicsBlit(ResolveScriptingWrapper<Texture>(source), ResolveScriptingWrapper<RenderTexture>(destination),
                 GetBlitCopyMaterial(), -1, true);
}

void Graphics_CUSTOM_Internal_BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* material,
                                           int pass, ScriptingBool setTarget)
{
    // Resolved ahead of the textures because it is the one argument that is refused here. A
    // destroyed material resolves to null as well, and the script gets a logged error, not an
    // exception.
    Material* blitMaterial = ResolveScriptingWrapper<Material>(material);
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    // A script can pass false for setTarget; the plain blit above has no such choice.
    GraphicsBlit(ResolveScriptingWrapper<Texture>(source), ResolveScriptingWrapper<RenderTexture>(destination),
                 blitMaterial, pass, ScriptingBoolIsTrue(setTarget));
}

void Graphics_CUSTOM_Internal_BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* material,
                                           MonoArray* offsets)
{
    Material* blitMaterial = ResolveScriptingWrapper<Material>(material);
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // A null array counts as zero offsets. The start of the array is then never asked for, and the
    // blit gets a null pointer with count 0.
    const int count = GetScriptingArraySizeOrZero(offsets);
    BlitMultiTap(ResolveScriptingWrapper<Texture>(source), ResolveScriptingWrapper<RenderTexture>(destination),
                 blitMaterial, count > 0 ? static_cast<const Vector2f*>(GetScriptingArrayStart(offsets)) : nullptr,
                 count);
}

void Graphics_CUSTOM_Internal_SetRT(MonoObject* renderTexture)
{
    // A null or destroyed render texture resolves to null, which selects the screen, as in the
    // last branch of SetRenderTargetBuffers.
    RenderTexture::SetActive(ResolveScriptingWrapper<RenderTexture>(renderTexture));
}

// The colour buffers (1 to 4, all of render textures or the first of the screen) and the depth buffer
// made the targets. Surfaces come from the textures the buffers name, never from the script.
void SetRenderTargetBuffers(const ScriptingRenderBuffer* colorBuffers, int count, const ScriptingRenderBuffer& depthBuffer)
{
    // Element 0 stands for all colour buffers when render textures are told from the screen, so
    // callers must pass at least one buffer.
    RenderTexture* colorTexture = RenderTextureOfBuffer(colorBuffers[0]);
    RenderTexture* depthTexture = RenderTextureOfBuffer(depthBuffer);
    // Four cases follow: both from render textures sets the surfaces, both from the screen selects
    // the screen, and either mix logs an error and leaves the targets as they were.
    if (colorTexture != nullptr && depthTexture != nullptr)
    {
        // Starts as all null, so unused slots stay empty: with a count of 2, slots 2 and 3 are
        // null. The array is of fixed size, so count must not exceed kMaxColorBuffers; both
        // callers keep to that.
        RenderSurfaceHandle colors[kMaxColorBuffers] = {};
        for (int i = 0; i < count; ++i)
        {
            // Looked up afresh for each element. A later buffer that names no render texture puts
            // a null handle in its slot and logs nothing, as only the first one decides between
            // texture and screen.
            RenderTexture* texture = RenderTextureOfBuffer(colorBuffers[i]);
            colors[i] = texture != nullptr ? texture->GetColorSurfaceHandle() : nullptr;
        }
        // The target's width and height are those of the first colour texture.
        RenderTexture::SetActiveBuffers(count, colors, depthTexture->GetDepthSurfaceHandle(), colorTexture,
                                        colorTexture->GetDataWidth(), colorTexture->GetDataHeight(), -1, 0);
    }
    else if (colorTexture != nullptr)
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "depth buffer from the screen.");
    else if (depthTexture != nullptr)
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "color buffer from the screen.");
    else
        RenderTexture::SetActive(nullptr);
}

void Graphics_CUSTOM_Internal_SetRTBuffer(const ScriptingRenderBuffer* colorBuffer,
                                          const ScriptingRenderBuffer* depthBuffer)
{
    // A pointer to one buffer serves as an array of length 1, so the single form needs no code of
    // its own.
    SetRenderTargetBuffers(colorBuffer, 1, *depthBuffer);
}

void Graphics_CUSTOM_Internal_SetRTBuffers(MonoArray* colorBuffers, const ScriptingRenderBuffer* depthBuffer)
{
    const int count = GetScriptingArraySizeOrZero(colorBuffers);
    // Refuses 0 and 5 alike, and a null array too, since that counts as 0. SetRenderTargetBuffers
    // relies on this: it reads element 0 without a test and fills an array of four.
    if (count < 1 || count > kMaxColorBuffers)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    SetRenderTargetBuffers(static_cast<const ScriptingRenderBuffer*>(GetScriptingArrayStart(colorBuffers)), count,
                           *depthBuffer);
}

// The active render texture's instance ID and its colour (buffer 0) or depth surface; zeros for the
// screen.
void WriteActiveBuffer(ScriptingRenderBuffer* buffer, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = device.GetActiveRenderTexture();
    // The ID is the part that matters when a script later hands this record back:
    // SetRenderTargetBuffers finds the texture through it and ignores the surface. An ID of 0
    // leads back to the screen.
    buffer->renderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    // The device is asked for a surface only while a render texture is active; for the screen the
    // script gets null and not the device's own surface.
    buffer->surface = active == nullptr ? nullptr
                      : depth           ? device.GetActiveRenderDepthSurface()
                                        : device.GetActiveRenderColorSurface(0);
}

void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer* buffer)
{
    // The flag picks the surface only; for the same active texture, the colour and depth records
    // carry the same instance ID.
    WriteActiveBuffer(buffer, false);
}

void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer* buffer)
{
    WriteActiveBuffer(buffer, true);
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

// The device's random-write slots: indices beyond them would name no slot.
const int kMaxRandomWriteTargets = 8;

void RaiseUnlessRandomWriteIndex(int index)
{
    // Valid indices are 0 to 7; 8 or -1 raises, so the callers below go on only with an index that
    // names a slot.
    if (index < 0 || index >= kMaxRandomWriteTargets)
        RaiseArgumentException("Invalid random write target index %d: the device has %d", index,
                               kMaxRandomWriteTargets);
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, MonoObject* renderTexture)
{
    RaiseUnlessRandomWriteIndex(index);
    // The texture is created before its ID is read, so the slot gets the ID of a texture that
    // exists on the device.
    RenderTexture* texture = RenderTexture::EnsureCreated(ResolveScriptingWrapper<RenderTexture>(renderTexture));
    // Without a texture the slot is given a default TextureID, so passing null is allowed here,
    // unlike in the buffer form below.
    GetGfxDevice().SetRandomWriteTargetTexture(index, texture != nullptr ? texture->GetTextureID() : TextureID());
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* computeBuffer)
{
    RaiseUnlessRandomWriteIndex(index);
    const ComputeBuffer* buffer = GetScriptingComputeBuffer(computeBuffer);
    // A null or released compute buffer raises, and the slot keeps what it had. The index is
    // checked first, so a call with both faults reports the index.
    if (buffer == nullptr)
        RaiseNullException("%s", "");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer->GetHandle());
}

// A light per element, null where the element is null, gone or no light.
void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    // A null array counts as no lights: the loop does not run and the setup is called with count
    // 0.
    const int count = GetScriptingArraySizeOrZero(lights);
    std::vector<Light*> resolved(size_t(count), nullptr);
    // Results keep their positions, so the count passed on includes the null entries: three
    // elements with a destroyed one in the middle give light, null, light and a count of 3.
    for (int i = 0; i < count; ++i)
        resolved[size_t(i)] = ResolveScriptingWrapper<Light>(static_cast<MonoObject**>(GetScriptingArrayStart(lights))[i]);
    SetupVertexLightsWithAmbient(count, resolved.data());
}

// Paired with the function table by index: entry 7, counted from 0, is Blit in both. A new binding
// goes to the same place in each.
const char* const kGraphicsBindingNames[] = {
    "ZeltaEngine.Graphics::Internal_DrawMeshTR",
    "ZeltaEngine.Graphics::Internal_DrawMeshMatrix",
    "ZeltaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
    "ZeltaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
    "ZeltaEngine.Graphics::DrawProcedural",
    "ZeltaEngine.Graphics::DrawProceduralIndirect",
    "ZeltaEngine.Graphics::DrawTexture",
    "ZeltaEngine.Graphics::Blit",
    "ZeltaEngine.Graphics::Internal_BlitMaterial",
    "ZeltaEngine.Graphics::Internal_BlitMultiTap",
    "ZeltaEngine.Graphics::Internal_SetRT",
    "ZeltaEngine.Graphics::Internal_SetRTBuffer",
    "ZeltaEngine.Graphics::Internal_SetRTBuffers",
    "ZeltaEngine.Graphics::GetActiveColorBuffer",
    "ZeltaEngine.Graphics::GetActiveDepthBuffer",
    "ZeltaEngine.Graphics::ClearRandomWriteTargets",
    "ZeltaEngine.Graphics::Internal_SetRandomWriteTargetRT",
    "ZeltaEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
    "ZeltaEngine.Graphics::SetupVertexLights",
    nullptr,
};

// Each function's parameters must fit what the managed method of the same index passes; the table
// holds untyped pointers, so the compiler cannot check this.
const void* const kGraphicsBindingFunctions[] = {
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_DrawMeshTR),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_DrawMeshMatrix),
    BINDING_FUNCTION(Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1),
    BINDING_FUNCTION(Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2),
    BINDING_FUNCTION(Graphics_CUSTOM_DrawProcedural),
    BINDING_FUNCTION(Graphics_CUSTOM_DrawProceduralIndirect),
    BINDING_FUNCTION(Graphics_CUSTOM_DrawTexture),
    BINDING_FUNCTION(Graphics_CUSTOM_Blit),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_BlitMaterial),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_BlitMultiTap),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_SetRT),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_SetRTBuffer),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_SetRTBuffers),
    BINDING_FUNCTION(Graphics_CUSTOM_GetActiveColorBuffer),
    BINDING_FUNCTION(Graphics_CUSTOM_GetActiveDepthBuffer),
    BINDING_FUNCTION(Graphics_CUSTOM_ClearRandomWriteTargets),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_SetRandomWriteTargetRT),
    BINDING_FUNCTION(Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer),
    BINDING_FUNCTION(Graphics_CUSTOM_SetupVertexLights),
    nullptr,
};
// Both tables have 20 entries, the closing null included. A missing entry stops the build, a wrong
// order does not.
static_assert(std::size(kGraphicsBindingNames) == std::size(kGraphicsBindingFunctions));
} // namespace

// Called from Export_ZeltaEngineGraphics; it covers only the names of the Graphics class.
void RegisterGraphicsBindings()
{
    RegisterInternalCallTable(kGraphicsBindingNames, kGraphicsBindingFunctions);
}
