#pragma once
// Camera: the component that looks at the scene. It holds the projection (perspective or
// orthographic), the part of its target it draws into (a normalized viewport of the screen or of a
// render texture), what it clears, the layers it sees, its order among cameras and its target. Its
// three matrices are caches rebuilt on read while dirty; a matrix set from outside stays until reset.
//
// Index (Camera.cpp)
//   - Lifecycle         construction, Reset, CheckConsistency, AwakeFromLoad, manager registration
//   - Properties        setters that dirty the projection, target texture and buffers, CopyFrom
//   - Matrices          world-to-camera, projection, world-to-clip, projection near and far
//   - Rectangles        target and pixel rectangles, validity
//   - Point conversions world, screen and viewport points, rays
//   - Culling           the camera's culling parameters and frustum planes, the cull into its nodes
// Index (CameraRender.cpp)
//   - Render            Render, DoRender, the clears, standalone and cube-map renders, saved state
//   - Setup             target, viewport, matrices and the built-in shader values of a render
// Index (CameraImageFilters.cpp)
//   - the image filters' lists and the textures the scene goes into for them
// The free projection helpers (CameraProject, CameraUnProject, RectfToRectInt) live in CameraUtil.h.
// CameraRenderingPath.cpp: the rendering path and HDR use; CameraSkybox.cpp: the skybox material, its
// drawing and ClearWithSkybox; CameraDepthTextures.cpp: the depth and depth-normals textures.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/EngineString.h"

class Camera;
class Cubemap;
class Culler;
class Material;
struct ImageFilter;
class RenderLoop;
class RenderTexture;
class Shader;

// Render flags of Camera::Render, SetupRender and StandaloneRender.
enum CameraRenderFlags
{
    kRenderFlagStandalone = 1,              // asked for explicitly: post layers draw on a disabled camera
    kRenderFlagSetRenderTarget = 2,         // SetupRender binds the target and sets the viewport
    kRenderFlagPrepareImageFilters = 4,     // SetupRender takes the image filters' textures
    kRenderFlagDontRestoreRenderState = 8,  // StandaloneRender neither saves nor restores device state
    kRenderFlagUseFilterResult = 16         // SetupRender targets what the after-opaque filters wrote
};

// The device state a standalone render saves and puts back.
struct CameraRenderOldState
{
    void Save();
    void Restore();

    int m_Viewport[4] = {0, 0, 0, 0};
    int m_CameraInstanceID = 0;        // the render manager's current camera
    int m_RenderTextureInstanceID = 0; // 0: the back buffer
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// Bits of the camera's depthTextureMode.
enum DepthTextureModeBits
{
    kDepthTexModeDepth = 1,
    kDepthTexModeDepthNormals = 2
};

// The shaders the depth and depth-normals textures are drawn with ("RenderType" picks their
// subshader); null when missing or unsupported.
Shader* GetCameraDepthTextureShader();
Shader* GetCameraDepthNormalsTextureShader();

// Draws the camera's skybox over the whole target (depth and stencil cleared first when asked);
// nothing without a camera or a skybox material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);

// Clears the rectangle of the target as the clear flags ask (4: nothing at all); a skybox clear
// leaves colour to the skybox when one will be drawn.
void ClearCameraTarget(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox, float depth,
                       int stencil);

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

public:
    enum ClearFlags
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    enum RenderingPath
    {
        kRenderPathUsePlayerSettings = -1,
        kRenderPathVertex = 0,
        kRenderPathForward = 1,
        kRenderPathPrePass = 2
    };
    Camera(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler and the stored name "is ortho graphic".
    static void InitializeClass();

    // ---- lifecycle ----------------------------------------------------------------------------------
    void Reset() override;
    // Rendering path -1..2; a perspective near plane of at least 0.01; far at least near + 0.01.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // ---- properties ---------------------------------------------------------------------------------
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearPlane);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farPlane);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Aspect from the pixel rectangle (1 for a zero height); the aspect follows the rectangle again.
    void ResetAspect();
    // Called when the window size changes: recomputes an implicit aspect.
    void UpdateImplicitAspect();
    float GetDepth() const { return m_Depth; }
    // Re-sorts the camera among the render manager's cameras when it is registered.
    void SetDepth(float depth);
    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
    UInt32 GetEventMask() const { return m_EventMask; }
    void SetEventMask(UInt32 mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kNumLayers]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetReplacementShader() const { return m_ReplacementShader; }
    const EngineString& GetReplacementTag() const { return m_ReplacementTag; }
    // The shader's instance ID (0 for none) and the tag.
    void SetReplacementShader(int shaderInstanceID, const EngineString& tag);

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport that gives this pixel rectangle on the target; (0, 0, 0, 0) on an empty target.
    void SetPixelRect(const Rectf& pixelRect);

    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth, RenderTexture* owner);
    RenderSurfaceHandle GetTargetColorBuffer() const { return m_TargetColorBuffer; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetTargetBuffersTexture() const { return m_TargetBuffersTexture; }
    // Renders into a texture: the target texture resolves or target buffers of a texture are set.
    bool IsOffscreen() const;
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }

    // Copies placement, layer and the view state of another camera (see Camera.cpp for the list).
    void CopyFrom(const Camera& other);

    // ---- matrices -----------------------------------------------------------------------------------
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    // The camera's projection with other near (and far) planes, into a caller's matrix.
    void CalculateProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    void CalculateProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    // The near and far distances the projection matrix stands for.
    float GetProjectionNear() const;
    float GetProjectionFar() const;

    // ---- rectangles ---------------------------------------------------------------------------------
    // The rectangle of what the camera renders into: a texture's size, a target surface's size, or the
    // render manager's window rectangle (at the origin when zeroOrigin).
    Rectf GetCameraTargetRect(bool zeroOrigin) const;
    // The viewport on the target rectangle, clamped to it.
    Rectf GetPixelRect(bool zeroOrigin) const;
    Rectf GetScreenViewportRect() const { return GetPixelRect(true); }
    // The rectangle of the texture being rendered into, else the pixel rectangle (window origin).
    Rectf GetRenderRectangle() const;
    // A viewport of some size on the target, a valid projection.
    bool IsValidToRender() const;

    // ---- point conversions (screen: pixels of the pixel rectangle; z: distance along the view) -------
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* canProject = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& p) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector2f& p) const;
    Ray ViewportPointToRay(const Vector2f& p) const;
    Vector3f ViewportToCameraPoint(const Vector3f& p) const;
    float GetFarPlaneWorldWidth() const;
    // The same at the near plane.
    float GetNearPlaneWorldWidth() const;

    // ---- culling ------------------------------------------------------------------------------------
    // CustomCull of this camera's own view, forced only by scripts rendering a disabled camera.
    void Cull();
    // Fills the visible nodes with what cullCamera's view contains: nothing for an invalid camera;
    // "OnPreCull" is sent to a valid one; a disabled camera or one on an inactive game object culls
    // only when forced.
    void CustomCull(const Camera& cullCamera, bool force, bool useOcclusion);
    void CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion) const;
    // The six planes of worldToClip; with the implicit view (or when forced) the near and far planes
    // become the camera's own, along its view axis. outBaseFarDistance: the far plane's distance term
    // minus farPlane, to which each layer's cull distance is added.
    void CalculateFrustumPlanes(Plane planes[kPlaneFrustumNum], const Matrix4x4f& worldToClip, float farPlane,
                                float& outBaseFarDistance, bool forceCameraPlanes) const;
    // The last cull's renderers, valid until the next cull or flush.
    const VisibleNodes& GetVisibleNodes() const { return m_VisibleNodes; }
    // One-frame renderers for this camera only, culled with the scene and deleted after its next render.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // ---- rendering (CameraRender.cpp) -----------------------------------------------------------------
    // Renders once: setup, clear, the scene; skipped with a warning from inside its own render. A
    // replacement shader given here is explicit: no OnPreRender/OnPostRender, no post or GUI layer.
    void Render(int renderFlags, Shader* replacementShader, const EngineString& replacementTag);
    // A render asked for by a script: culls even a disabled camera, saves and restores device state.
    void StandaloneRender(int renderFlags, Shader* replacementShader, const EngineString& replacementTag);
    // The faces of the mask into a cube-map render texture; false on a wrong target or device.
    bool StandaloneRenderToCubemap(RenderTexture* target, int faceMask);
    // The faces of the mask into a cube-map texture of format ARGB32 or RGB24, through a temporary
    // render texture read back face by face; false on a wrong target or device.
    bool StandaloneRenderToCubemap(Cubemap* target, int faceMask);
    void MakeCurrentAndSetupRender();
    void SetupRender(int renderFlags);
    void SetCameraShaderProps();
    void DoClear();
    bool IsRendering() const { return m_IsRendering; }
    // 0 vertex-lit, 1 forward or 2 deferred: the stored path (-1: the player settings') as far as the
    // device and the camera can draw it.
    int CalculateRenderingPath() const;
    // HDR asked for, its render-texture format supported, and no multisampling unless deferred.
    bool CalculateUsingHDR() const;
    // Warns, with this camera as context, of each reason its HDR cannot be used.
    void CheckHDRSupport() const;
    // An enabled Skybox component's material on this game object, else the render settings' (or null).
    Material* GetSkyboxMaterial() const;
    // Draws the skybox when the camera clears with it and has one; between the opaque and
    // transparent phases.
    void RenderSkybox() const;
    // Before a render: the "SOFTPARTICLES_ON" keyword and the depth and depth-normals textures that
    // depthTextureMode asks for, drawn with the depth shaders and set as global textures.
    void UpdateDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // Each camera owns a render loop, which draws the scene of each render between the clear and
    // "OnPostRender". The loops live above this layer, so the functions that make, run and delete one
    // are handed in at start-up (the hooks must outlive every camera); until then a render only clears.
    struct RenderLoopHooks
    {
        RenderLoop* (*create)(Camera& camera);
        void (*render)(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes, Shader* replacementShader,
                       const EngineString& replacementTag);
        void (*destroy)(RenderLoop* loop);
        // The upward calls of a render that the camera layer cannot make itself.
        void (*releaseTemporaryTextures)(RenderLoop& loop);
        void (*renderSceneShaderReplacement)(const VisibleNodes& nodes, Shader* shader, const EngineString& tag);
        // The shader of that name when it is found and supported, else null.
        Shader* (*findSupportedShader)(const char* name);
        // The material of an enabled Skybox component of the camera's game object, else null.
        Material* (*findCameraSkyboxMaterial)(const Camera& camera);
        void (*renderSkybox)(Material* material, const Camera& camera);
        // The image filters live in the loop (a loop without them leaves these null).
        void (*addImageFilter)(RenderLoop& loop, const ImageFilter& filter);
        void (*removeImageFilter)(RenderLoop& loop, const ImageFilter& filter);
        bool (*hasAfterOpaqueImageFilters)(const RenderLoop& loop);
        void (*prepareImageFilters)(RenderLoop& loop, bool force, bool hdr);
        // Where the scene is drawn for the filters: their first texture, or with useResult what the
        // after-opaque filters wrote; null when they took none.
        RenderTexture* (*imageFilterTarget)(const RenderLoop& loop, bool useResult);
        void (*doImageFilters)(RenderLoop& loop, RenderTexture* target, bool afterOpaque);
    };
    static void SetRenderLoopHooks(const RenderLoopHooks* hooks);
    // The scripts' terrains cull from inside each camera's cull with its culling mask; the script host
    // hands the call in when the engine assembly has it (null: no terrains).
    static void SetTerrainCullFunction(void (*cullAllTerrains)(UInt32 cullingMask));
    static const RenderLoopHooks* GetRenderLoopHooks();

    // ---- image filters (CameraImageFilters.cpp) -------------------------------------------------------
    // A script's image filter into, or out of, the render loop's lists.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    // The scene is drawn into a texture the filters keep to the end of the render: deferred lighting,
    // or filters that run after the opaque objects.
    bool NeedsIntermediateTarget() const;
    // The scene goes to the screen and the filters must copy it from there: no intermediate texture,
    // no target texture, and a clear that leaves the old image (depth only, nothing).
    bool NeedsScreenCopy(bool intermediate) const;
    // Whether this render draws into HDR textures (set by SetupRender).
    bool GetUsingHDR() const { return m_UsingHDR; }

protected:
    ~Camera() override;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void OnTransformChanged(void* receiver, int messageIndex, MessageData& data);
    void SetTargetTextureAndBuffers(RenderTexture* texture, RenderSurfaceHandle color,
                                    RenderSurfaceHandle depth, RenderTexture* owner);
    void SetProjectionDirty();
    // The aspect of the pixel rectangle (zero origin), 1 for a zero height.
    float CalculateImplicitAspect() const;
    Vector3f GetWorldPosition() const;
    void DoRender(bool explicitReplacement, Shader* replacementShader, const EngineString& replacementTag);
    // What is drawn over the finished scene: lens flares (with an enabled FlareLayer), then the
    // "OnRenderObject" callbacks.
    void DoRenderPostLayers();
    // The GUI elements, drawn by the camera's enabled GUILayer after everything else.
    void DoRenderGUILayer();
    // Into the slot: a temporary texture drawn with the shader, set as the named global texture.
    void RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor,
                            const char* propertyName);
    void ReleaseDepthTextures();
    // What a cube-map render changes on the camera, to be put back after it.
    struct CubemapRenderSettings
    {
        PPtr<RenderTexture> targetTexture;
        int renderingPath;
        float fieldOfView;
        float aspect;
        bool implicitAspect;
    };
    // This camera current, the target set, a square 90-degree view and a path that draws into faces.
    CubemapRenderSettings BeginCubemapRender(RenderTexture* target);
    // Puts the settings back and, after a render that took place, the device state saved before it.
    void EndCubemapRender(const CubemapRenderSettings& saved, CameraRenderOldState* deviceState);
    void RenderCubemapFaces(RenderTexture* target, int faceMask);
    // Culls and renders the view through one face (the render target is set by the caller).
    void RenderCubemapFace(int face);
    // The render loop, made on first use; null until the hooks are installed.
    RenderLoop* GetRenderLoop();
    // Takes the textures the image filters need for this render.
    void PrepareImageFilters(bool intermediate);
    // SetupRender's target: the image filters' texture when the scene goes into one, else the camera's.
    RenderTexture* ImageFilterSceneTarget(int renderFlags, bool intermediate) const;
    // The filters that run after everything, into the camera's target.
    void DoImageFiltersAfterEverything();

    // ---- serialized, in transfer order --------------------------------------------------------------
    UInt32 m_ClearFlags;              // ClearFlags
    ColorRGBAf m_BackGroundColor;     // gamma space
    Rectf m_NormalizedViewPortRect;   // 0..1 of the target
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;              // vertical, degrees
    bool m_Orthographic;
    float m_OrthographicSize;         // half the vertical extent
    float m_Depth;                    // order among cameras, lower first
    BitField m_CullingMask;           // layers the camera sees
    int m_RenderingPath;              // RenderingPath
    PPtr<RenderTexture> m_TargetTexture; // empty: the screen
    bool m_HDR;

    // ---- run time -----------------------------------------------------------------------------------
    Culler* m_Culler;                            // owned; made on the first cull
    RenderLoop* m_RenderLoop;                    // owned; made by m_RenderLoopHooks on the first render
    const RenderLoopHooks* m_RenderLoopHooks;    // the hooks that made m_RenderLoop, which delete it
    VisibleNodes m_VisibleNodes;                 // the culling output; capacity kept between culls
    IntermediateRenderers m_IntermediateRenderers; // owned; deleted at the end of each render
    // The three caches and their flags are mutable: a read rebuilds a dirty cache.
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    RenderSurfaceHandle m_TargetColorBuffer;    // set with SetTargetBuffers; null otherwise
    RenderSurfaceHandle m_TargetDepthBuffer;
    RenderTexture* m_TargetBuffersTexture;       // owner of the target colour buffer; not owned
    RenderTexture* m_CurrentTargetTexture;       // being rendered into; null = back buffer
    int m_ReplacementShader;                     // instance ID; 0 = none
    EngineString m_ReplacementTag;
    UInt32 m_EventMask;                          // layers for mouse events
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_LayerCullDistances[kNumLayers];      // 0 = the far plane
    float m_Aspect;                              // width over height
    int m_TransparencySortMode;                  // 0 follow "orthographic", 1 perspective, 2 orthographic
    int m_DepthTextureMode;                      // bit 0 depth, bit 1 depth and normals
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;          // derived from the transform, not set from outside
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_IsRendering = false;                  // inside Render: a nested render is refused
    bool m_UsingHDR = false;                     // this render draws into HDR textures
    int m_TargetCubeFace = -1;                   // the face a cube-map render draws into
    RenderTexture* m_DepthTexture = nullptr;        // temporary, from UpdateDepthTextures to the render's end
    RenderTexture* m_DepthNormalsTexture = nullptr; // likewise
};

// Queues the renderer (made with new; null is ignored) on the camera for its next render, or with no camera
// on the renderer scene for every camera of this frame; the list owns it from then on.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
