#pragma once
// RenderLoop: the frame every camera render goes through. DoRenderLoop turns the visible renderers into
// render objects, splits them at queue 2500 into opaque and transparent lists, and draws the opaque
// phase through the rendering path's loop, the skybox, the image filters that run after opaque objects,
// and the transparent phase. Each camera owns one, with the camera's image filters.

#include "Runtime/Camera/Drawing/ImageFilters.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderer/CullResults.h"

#include <string>

class Camera;
class ForwardShaderRenderLoop;
class PrePassRenderLoop;
class VertexLitRenderLoop;
class RenderTexture;
class Shader;

enum RenderingPath
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2
};

class RenderLoop
{
public:
    enum
    {
        kMaxTemporaryTextures = 8
    };

    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Keeps the texture until ReleaseTemporaryTextures. A ninth texture in one render is refused with
    // an error and given straight back to the pool, so nothing is written past the list.
    void AddTemporaryTexture(RenderTexture* texture);
    // After the render: every listed texture goes back to the temporary pool.
    void ReleaseTemporaryTextures();
    int GetTemporaryTextureCount() const { return m_TemporaryTextureCount; }

    // ---- Image filters (RenderLoopImageFilters.cpp) -------------------------------------------------
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }
    // When the scene went to the screen, copies the camera's pixels of the current target into the
    // texture the filters read (the scene's texture with useCurrentTarget) and returns it; else null.
    RenderTexture* GrabImageFilterSource(bool useCurrentTarget, bool intermediate);
    // Runs the filters of one list into target: the after-opaque ones between the phases (the
    // transparent phase then draws into their result), the others after everything.
    void DoImageFilters(RenderTexture* target, bool afterOpaque);

    // ---- Frame state, set by DoRenderLoop for the loops it runs ------------------------------------
    // Copies the camera's matrix, position, target rectangle and sort mode; empties the lists.
    void PrepareFrame(bool hasReplacementShader);
    // Appends one render object per material slot of each node (see DoRenderLoop).
    void BuildRenderObjects(const VisibleNodes& nodes, Shader* replacement,
                            const std::string& replacementTag);

    Camera& GetCamera() const { return m_Camera; }
    const Matrix4x4f& GetWorldToCameraMatrix() const { return m_WorldToCamera; }
    const Rectf& GetTargetRect() const { return m_TargetRect; }
    bool GetHasReplacementShader() const { return m_HasReplacementShader; }
    int GetQueueStart() const { return m_QueueStart; }
    int GetQueueEnd() const { return m_QueueEnd; }
    void SetQueueRange(int start, int end)
    {
        m_QueueStart = start;
        m_QueueEnd = end;
    }
    RenderObjects& GetOpaqueObjects() { return m_Opaque; }
    RenderObjects& GetTransparentObjects() { return m_Transparent; }
    ForwardShaderRenderLoop& GetForwardLoop() { return *m_ForwardLoop; }
    VertexLitRenderLoop& GetVertexLitLoop() { return *m_VertexLitLoop; }
    PrePassRenderLoop& GetPrePassLoop() { return *m_PrePassLoop; }
    // The camera's shadow cull record of this render, filled with its light culling.
    ShadowCullData& GetShadowCullData() { return m_ShadowCullData; }
    const ShadowCullData& GetShadowCullData() const { return m_ShadowCullData; }

    // Adds objects drawn after the deferred base pass to the camera's depth texture (bit 0 of its
    // depthTextureMode, unless skipDepth; into D itself with separateDepth, else into D's colour with the
    // current target's depth) and depth-normals texture (bit 1). Nothing without D or objects. The
    // camera is set up again afterwards for the phase (opaque or transparent) that continues.
    void UpdateDepthTextures(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                             const RenderObjects& objects, bool separateDepth, bool skipDepth, bool opaque);

private:
    Camera& m_Camera;
    Matrix4x4f m_WorldToCamera; // row 2 gives view-space depth (negative in front)
    Rectf m_TargetRect;         // for light scissor rectangles
    Vector3f m_CameraPosition;
    bool m_SortOrthographic;
    bool m_HasReplacementShader;
    int m_QueueStart; // the render-queue range of the phase being drawn: [start, end)
    int m_QueueEnd;
    RenderObjects m_Opaque;      // queue <= 2500
    RenderObjects m_Transparent; // queue > 2500
    ForwardShaderRenderLoop* m_ForwardLoop;
    VertexLitRenderLoop* m_VertexLitLoop;
    PrePassRenderLoop* m_PrePassLoop;
    ImageFilters m_ImageFilters;
    ShadowCullData m_ShadowCullData;
    RenderTexture* m_TemporaryTextures[kMaxTemporaryTextures];
    int m_TemporaryTextureCount;
};

// Draws one camera: called by the camera's render after culling and after it set its target, viewport
// and clear. The vertex-lit path (0) draws through the vertex-lit loop; the deferred path (2) hands the
// objects it cannot draw to the forward loop.
// With a replacement shader, an empty tag draws every slot with its first subshader; otherwise slots
// whose shader lacks the tag, or whose value no replacement subshader matches, are not drawn.
void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes, Shader* replacement,
                  const std::string& replacementTag);
