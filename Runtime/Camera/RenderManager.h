#pragma once
// RenderManager: owns the cameras. It keeps them in two depth-ordered lists, one for cameras that
// render into a texture and one for cameras that render to the screen, and renders the first list and
// then the second each frame. Camera changes asked for while a pass runs (from culling or rendering
// callbacks) wait in two queues until the pass ends, removals before additions. It also holds the
// window rectangle, the current viewport and the renderables that the render loops draw at a render
// queue (halos, projectors), and the script behaviours that receive "OnRenderObject" after each
// camera's image.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

#include <list>
#include <map>
#include <vector>

class Behaviour;
class Camera;

// The window rectangle until the player reports its window's size.
constexpr Rectf kDefaultWindowRect(0.0f, 0.0f, 128.0f, 128.0f);

// Something the render loops draw when they reach its render queue.
class QueueRenderable
{
public:
    virtual ~QueueRenderable() = default;
    virtual void RenderQueue(bool hasReplacementShader) = 0;
};

class RenderManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
public:
    typedef std::list<PPtr<Camera>> CameraContainer;
    typedef std::multimap<int, QueueRenderable*> QueueRenderables;

    RenderManager(MemLabelId label, ObjectCreationMode mode);

    // How a listed behaviour is called (Start when due, then its "OnRenderObject"): the script layer
    // hands it in at start-up.
    typedef void (*RenderObjectCallback)(Behaviour& behaviour);
    static void SetRenderObjectCallback(RenderObjectCallback callback);

    // Inserts the camera into its list after every camera of a lower or equal depth; queued while a
    // pass runs.
    void AddCamera(Camera* camera);
    // Takes the camera out (queued while a pass runs); a current camera is replaced by the first
    // on-screen camera.
    void RemoveCamera(Camera* camera);

    // The two per-frame passes: cameras that render into textures, then those that render to the
    // screen.
    void RenderOffscreenCameras();
    void RenderCameras();

    // Stores the window rectangle and lets the on-screen cameras recompute an implicit aspect.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const int* GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const int viewport[4]);

    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRenderPass() const { return m_InsideRenderPass; }

    // After the entries of the same queue.
    void AddQueueRenderable(QueueRenderable* renderable, int queue);
    // Every entry of the renderable.
    void RemoveQueueRenderable(QueueRenderable* renderable);
    const QueueRenderables& GetQueueRenderables() const { return m_QueueRenderables; }

    // A behaviour's node joins the list (at its end); the behaviour unlinks it when it leaves.
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    // Calls every listed behaviour in order; behaviours may unlink themselves or others meanwhile.
    void InvokeOnRenderObject();

protected:
    ~RenderManager() override = default;

private:
    // Cull, then render while the camera is still enabled (culling callbacks may disable it).
    void CullAndRender(Camera* camera);
    void ApplyDelayedCameraChanges();

    Camera* m_CurrentCamera;              // being culled or rendered, or chosen after a removal
    CameraContainer m_Cameras;            // on-screen, depth ascending
    CameraContainer m_OffScreenCameras;   // render into a texture, depth ascending
    std::vector<int> m_CamerasToAdd;      // instance IDs added while a pass ran
    std::vector<int> m_CamerasToRemove;   // instance IDs removed while a pass ran
    bool m_InsideRenderPass;
    Rectf m_WindowRect;                   // the game view in the window
    int m_CurrentViewport[4];             // x, y, width, height of the camera being rendered
    QueueRenderables m_QueueRenderables;  // not owned
    List<Behaviour> m_OnRenderObjectCallbacks; // nodes inside the behaviours; dissolved with the manager
};

RenderManager& GetRenderManager();
// Null while no render manager is loaded.
RenderManager* GetRenderManagerPtr();
