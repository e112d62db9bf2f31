/*
 * Draws objects with a replacement shader in place of their own, choosing its subshader for each
 * material slot by a shader tag. The two public draw functions, one taking visible nodes and the
 * other render objects, turn their input into replacement records and pass them to
 * DrawReplacementRecords, which sorts and draws them. Both use the render manager's current camera
 * and leave the choice of render target to their caller. RenderDepthForObjects and
 * RenderLoop::UpdateDepthTextures build on the second: they bind their target first, and only the
 * latter sets the camera up again afterwards.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

namespace
{
// One drawn material slot. Sorted in place by subshader, then near to far, so pass changes stay rare.
struct ReplacementRecord
{
    float sortKey;           // larger is nearer
    int subShaderIndex;      // of the replacement shader
    Material* material;      // the slot's own: its properties feed the replacement passes
    const VisibleNode* node; // not owned
    Shader* shader;          // the replacement shader
    int materialIndex;       // the renderer's slot, for its sub-mesh
};
typedef dynamic_array<ReplacementRecord> ReplacementRecords;

const char kReplacementDepthTag[] = "RenderType";
const int kReplacementForwardPath = 2; // IntShader's best-subshader slot of the forward path

void AddReplacementRecord(ReplacementRecords& records, Material& material, const VisibleNode& node,
                          int materialIndex, float sortKey, Shader& replacement, int tagID)
{
    const int subShader = FindReplacementSubShader(material, replacement, tagID);
    // Dropping -1 here lets DrawReplacementRecords index the subshader array without a check of
    // its own.
    if (subShader == -1)
        return;
    records.push_back(ReplacementRecord{sortKey, subShader, &material, &node, &replacement, materialIndex});
}

bool ReplacementRecordLess(const ReplacementRecord& a, const ReplacementRecord& b)
{
    // Subshader 0 with key -20, subshader 1 with key -2 and subshader 0 with key -5 come out as 0
    // at -5, 0 at -20, then 1 at -2. Equal records compare false both ways, as std::sort requires.
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    return a.sortKey > b.sortKey;
}

// Every pass of the record's subshader, whatever its light mode; no batching.
void DrawReplacementRecords(ReplacementRecords& records, const Camera& camera)
{
    std::sort(records.begin(), records.end(), &ReplacementRecordLess);
    GfxDevice& device = GetGfxDevice();
    // One camera serves the whole list, so the view matrix is set once here, while the world
    // matrix changes with the record.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix().GetPtr());
    for (const ReplacementRecord& record : records)
    {
        const VisibleNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        // A renderer's own property values go to the device when it draws (BaseRenderer::Render), so
        // they never touch the material, which other renderers share.
        device.SetInverseScale(1.0f);
        const SubShader& subShader = *record.shader->GetParsedForm()->GetSubShaders()[record.subShaderIndex];
        for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
        {
            const ChannelAssigns* channels =
                record.material->SetPassWithShader(pass, record.shader, record.subShaderIndex);
            // A pass that yields no channels is skipped by itself; the subshader's later passes
            // are still tried.
            if (!channels)
                continue;
            device.SetWorldMatrixAndType(node.worldMatrix.GetPtr(), int(node.transformType));
            renderer.Render(renderer.GetSubsetIndex(record.materialIndex), *channels);
        }
    }
}

bool HasForwardSubShader(const Shader* shader)
{
    // A missing shader, or one without a parsed form, counts as having no forward subshader, which
    // keeps its object out of the shadow receivers.
    const IntShader* parsed = shader ? shader->GetParsedForm() : nullptr;
    return parsed && parsed->GetBestSubShader(kReplacementForwardPath) != -1;
}
} // namespace

int ReplacementTagID(const std::string& tag)
{
    return tag.empty() ? -1 : GetShaderTagID(tag);
}

Material* ResolveRenderMaterial(const BaseRenderer& renderer, int materialIndex)
{
    // The result is still null when there is no default material either, so callers test it before
    // use.
    Material* material = renderer.GetMaterial(materialIndex);
    return material ? material : GetDefaultMaterial();
}

int FindReplacementSubShader(const Material& material, const Shader& replacement, int tagID)
{
    // An empty tag arrives as -1 and takes subshader 0 without looking at the material's shader,
    // so the replacement needs at least one subshader.
    if (tagID == -1)
        return 0;
    const Shader* own = material.GetShader();
    const IntShader* parsed = own ? own->GetParsedForm() : nullptr;
    // The tag's value in the material's own shader selects the replacement's subshader with the
    // same value: a shader tagged RenderType Opaque gets the subshader tagged RenderType Opaque. A
    // shader without the tag ends at -1 and its slot is not drawn.
    const int valueID = parsed ? parsed->GetTag(tagID, false) : -1;
    return valueID == -1 ? -1 : replacement.GetSubShaderWithTagValue(tagID, valueID);
}

void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* replacement, const std::string& tag)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (!camera || !replacement)
        return;
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const int tagID = ReplacementTagID(tag);
    ReplacementRecords records;
    records.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        // View-space z is negative in front, so nearer centres get larger keys and -2 draws before
        // -10 within a subshader. Unlike the keys from BuildRenderObjects, this one ignores the
        // sort mode and the sorting fudge.
        const float sortKey = worldToCamera.MultiplyPoint3(node.worldAABB.m_Center).z;
        const BaseRenderer& renderer = *node.renderer;
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            if (Material* material = ResolveRenderMaterial(renderer, i))
                AddReplacementRecord(records, *material, node, i, sortKey, *replacement, tagID);
    }
    DrawReplacementRecords(records, *camera);
}

void RenderObjectsWithReplacementShader(const RenderObjects& objects, Shader* replacement,
                                        const std::string& tag)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (!camera || !replacement)
        return;
    const int tagID = ReplacementTagID(tag);
    ReplacementRecords records;
    records.reserve(objects.size() / 4);
    // The key already stored in the object is reused, so the order within a subshader follows the
    // camera's sort mode and the fudge.
    for (const RenderObjectData& object : objects)
        if (Material* material = ResolveRenderMaterial(*object.node->renderer, object.materialIndex))
            AddReplacementRecord(records, *material, *object.node, object.materialIndex, object.sortKey,
                                 *replacement, tagID);
    DrawReplacementRecords(records, *camera);
}

void RenderDepthForObjects(const RenderObjects& objects, RenderTexture* target, RenderSurfaceHandle color,
                           RenderSurfaceHandle depth, int width, int height, bool fullDepth)
{
    Shader* depthShader = GetCameraDepthTextureShader();
    if (objects.empty() || !depthShader)
        return;
    RenderObjects receivers;
    // Without fullDepth the list shrinks to objects that receive shadows and have a forward
    // subshader. If none remain, the return comes before the buffers are bound, so the active
    // target stays as it was.
    if (!fullDepth)
    {
        receivers.reserve(objects.size() / 4);
        for (const RenderObjectData& object : objects)
            if (object.node->renderer->GetReceiveShadows() && HasForwardSubShader(object.shader))
                receivers.push_back(object);
        if (receivers.empty())
            return;
    }
    // These buffers stay bound after the draw; a caller that goes on to another target has to set
    // it itself.
    RenderTexture::SetActiveBuffers(1, &color, depth, target, width, height, -1, 0);
    RenderObjectsWithReplacementShader(fullDepth ? objects : receivers, depthShader, kReplacementDepthTag);
}

void RenderLoop::UpdateDepthTextures(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                     const RenderObjects& objects, bool separateDepth, bool skipDepth,
                                     bool opaque)
{
    if (!depthTexture || objects.empty())
        return;
    RenderTexture* target = m_Camera.GetCurrentTargetTexture();
    // Without a target texture the camera's own depth buffer stands in, and the size below comes
    // from the camera's target rectangle instead of the texture.
    RenderSurfaceHandle targetDepth =
        target ? target->GetDepthSurfaceHandle() : m_Camera.GetTargetDepthBuffer();
    const Rectf targetRect = m_Camera.GetCameraTargetRect(true);
    const int width = target ? target->GetDataWidth() : int(targetRect.width);
    const int height = target ? target->GetDataHeight() : int(targetRect.height);
    // Back to the camera's target for the phase that goes on: after the after-opaque image filters
    // the transparent phase draws into their result.
    const int setupFlags =
        opaque ? kRenderFlagSetRenderTarget : kRenderFlagSetRenderTarget | kRenderFlagUseFilterResult;
    const int mode = m_Camera.GetDepthTextureMode();

    Shader* depthShader = GetCameraDepthTextureShader();
    // Only this step honours skipDepth and asks for readable depth: mode 3 with skipDepth set
    // still updates the depth-normals texture below.
    if (!skipDepth && GetGraphicsCaps().hasReadableDepthStencil && (mode & kDepthTexModeDepth) && depthShader)
    {
        if (separateDepth)
            RenderTexture::SetActive(depthTexture);
        else
        {
            // The target's own depth buffer is attached here, so the depth test runs against what
            // the target already holds.
            RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
            RenderTexture::SetActiveBuffers(1, &color, targetDepth, depthTexture, width, height, -1, 0);
        }
        RenderObjectsWithReplacementShader(objects, depthShader, kReplacementDepthTag);
        // Each step restores the camera itself after drawing, so a call in which neither step
        // applies leaves the bound target alone.
        m_Camera.SetupRender(setupFlags);
    }

    Shader* depthNormalsShader = GetCameraDepthNormalsTextureShader();
    if (depthNormalsTexture && (mode & kDepthTexModeDepthNormals) && depthNormalsShader)
    {
        RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
        RenderTexture::SetActiveBuffers(1, &color, targetDepth, depthNormalsTexture, width, height, -1, 0);
        RenderObjectsWithReplacementShader(objects, depthNormalsShader, kReplacementDepthTag);
        m_Camera.SetupRender(setupFlags);
    }
}
