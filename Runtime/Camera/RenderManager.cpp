/*
 * Keeps the cameras in two lists sorted by depth, on-screen and off-screen, and draws a list by
 * culling and rendering one camera after another. While such a pass runs, m_InsideRenderPass makes
 * AddCamera and RemoveCamera queue instance IDs instead of editing the lists; the pass ends by
 * clearing the flag and replaying the queues. The same object holds the window rectangle and the
 * current viewport, which the graphics device fetches through a function registered in the
 * constructor. Renderables keyed by queue and the OnRenderObject hook are kept here too.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/SafeListIterator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>

IMPLEMENT_CLASS(RenderManager)

namespace
{
// Shared by the whole process, not held per manager; while it is null, InvokeOnRenderObject does
// nothing.
RenderManager::RenderObjectCallback s_RenderObjectCallback = nullptr;

// Drops every occurrence, so an ID queued twice is gone after one call; an absent ID changes
// nothing.
void EraseID(std::vector<int>& ids, int instanceID)
{
    ids.erase(std::remove(ids.begin(), ids.end(), instanceID), ids.end());
}

// Matches by instance ID, so an entry is found without comparing camera pointers.
void EraseCamera(RenderManager::CameraContainer& cameras, int instanceID)
{
    cameras.remove_if([instanceID](PPtr<Camera> entry) { return entry.GetInstanceID() == instanceID; });
}

// The back buffer made the target takes the viewport of the camera being rendered (the last one set), in
// the device's own row order.
bool CurrentCameraViewport(int viewport[4])
{
    const RenderManager* manager = GetRenderManagerPtr();
    // Without a manager the output array is left unwritten and false tells the caller so.
    if (manager == nullptr)
        return false;
    const int* current = manager->GetCurrentViewport();
    const RectInt flipped =
        FlipScreenRectForTarget(GetGfxDevice(), {current[0], current[1], current[2], current[3]});
    viewport[0] = flipped.x;
    viewport[1] = flipped.y;
    viewport[2] = flipped.width;
    viewport[3] = flipped.height;
    return true;
}
} // namespace

RenderManager::RenderManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CurrentCamera(nullptr), m_InsideRenderPass(false),
      m_WindowRect(kDefaultWindowRect), m_CurrentViewport{0, 0, 128, 128}
{
    // The registered function takes no object and looks the manager up on each call, so the device
    // keeps no pointer to this instance.
    SetBackBufferViewportFunction(&CurrentCameraViewport);
}

// ---- Camera lists --------------------------------------------------------------------------------------

void RenderManager::AddCamera(Camera* camera)
{
    const int instanceID = camera->GetInstanceID();
    if (m_InsideRenderPass)
    {
        // The last request of a pass wins: remove then add leaves the ID only in the add queue.
        // Adding twice queues it twice, which is harmless because the replay erases the old entry
        // before inserting.
        EraseID(m_CamerasToRemove, instanceID);
        m_CamerasToAdd.push_back(instanceID);
        return;
    }
    EraseID(m_CamerasToAdd, instanceID);
    EraseID(m_CamerasToRemove, instanceID);
    // Erasing from both lists first makes a repeated add a move: a camera whose depth or target
    // has changed ends up once, in the right list and place.
    EraseCamera(m_Cameras, instanceID);
    EraseCamera(m_OffScreenCameras, instanceID);

    CameraContainer& cameras = camera->IsOffscreen() ? m_OffScreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    CameraContainer::iterator position = cameras.begin();
    for (; position != cameras.end(); ++position)
    {
        const Camera* entry = *position;
        // Strictly greater keeps cameras of equal depth in the order they were added: with depths
        // -1, 0, 0, 1, a new 0 goes in just before the 1. Entries that resolve to null are stepped
        // over.
        if (entry != nullptr && entry->GetDepth() > depth)
            break;
    }
    cameras.insert(position, PPtr<Camera>(camera));
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const int instanceID = camera->GetInstanceID();
    EraseID(m_CamerasToAdd, instanceID);
    EraseID(m_CamerasToRemove, instanceID);
    if (m_InsideRenderPass)
    {
        m_CamerasToRemove.push_back(instanceID);
    }
    else
    {
        EraseCamera(m_Cameras, instanceID);
        EraseCamera(m_OffScreenCameras, instanceID);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : static_cast<Camera*>(m_Cameras.front());
}

// Must run with m_InsideRenderPass already false, or the calls below would only queue the IDs
// again. IDs that no longer resolve to a camera are skipped.
void RenderManager::ApplyDelayedCameraChanges()
{
    // Swapped out first: the calls below must not see a list they are walking change.
    std::vector<int> toRemove;
    toRemove.swap(m_CamerasToRemove);
    for (int instanceID : toRemove)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(instanceID))
            RemoveCamera(camera);
    std::vector<int> toAdd;
    toAdd.swap(m_CamerasToAdd);
    for (int instanceID : toAdd)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(instanceID))
            AddCamera(camera);
}

// ---- Passes --------------------------------------------------------------------------------------------

void RenderManager::CullAndRender(Camera* camera)
{
    m_CurrentCamera = camera;
    if (camera == nullptr || !camera->GetEnabled())
        return;
    camera->Cull();
    // Asked a second time because the camera's state may have changed during Cull.
    if (camera->GetEnabled())
        camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderPass = true;
    int savedViewport[4];
    // Off-screen cameras may set their own viewport while rendering, so the caller's is put back
    // after the loop.
    std::copy(m_CurrentViewport, m_CurrentViewport + 4, savedViewport);
    RendererScene& scene = GetRendererScene();
    // Changes wait for the end of the pass, so the list stays as it is while it is walked.
    for (PPtr<Camera> entry : m_OffScreenCameras)
    {
        CullAndRender(entry);
        // Removals queued by this camera's cull go now: a queued node left in place would be moved by
        // the next removal and its (possibly destroyed) renderer told a new handle.
        scene.ApplyPendingRemovals();
    }
    std::copy(savedViewport, savedViewport + 4, m_CurrentViewport);
    m_InsideRenderPass = false;
    ApplyDelayedCameraChanges();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderPass = true;
    RendererScene& scene = GetRendererScene();
    for (PPtr<Camera> entry : m_Cameras)
    {
        // Applied before each camera, not once per pass, so scene changes left pending by one
        // camera are in place when the next one culls.
        scene.ApplyPendingChanges();
        CullAndRender(entry);
        scene.ApplyPendingRemovals();
    }
    m_InsideRenderPass = false;
    ApplyDelayedCameraChanges();
}

// ---- Window and viewport -------------------------------------------------------------------------------

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Only the on-screen list is walked; off-screen cameras are not told of a new window
    // rectangle.
    for (PPtr<Camera> entry : m_Cameras)
        if (Camera* camera = entry)
            camera->UpdateImplicitAspect();
}

void RenderManager::SetCurrentViewport(const int viewport[4])
{
    std::copy(viewport, viewport + 4, m_CurrentViewport);
}

// ---- Queue renderables ---------------------------------------------------------------------------------

void RenderManager::AddQueueRenderable(QueueRenderable* renderable, int queue)
{
    // A multimap inserts after the entries with an equal key.
    m_QueueRenderables.insert(std::make_pair(queue, renderable));
}

// Goes through the whole map, since the same renderable may sit in several queues or twice in one.
// erase returns the next valid iterator, so only the other branch advances.
void RenderManager::RemoveQueueRenderable(QueueRenderable* renderable)
{
    for (QueueRenderables::iterator it = m_QueueRenderables.begin(); it != m_QueueRenderables.end();)
    {
        if (it->second == renderable)
            it = m_QueueRenderables.erase(it);
        else
            ++it;
    }
}

// ---- OnRenderObject ------------------------------------------------------------------------------------

void RenderManager::SetRenderObjectCallback(RenderObjectCallback callback)
{
    RecordHookTableInstalled("RenderManager::RenderObjectCallback", callback != nullptr);
    s_RenderObjectCallback = callback;
}

void RenderManager::InvokeOnRenderObject()
{
    if (m_OnRenderObjectCallbacks.empty() || s_RenderObjectCallback == nullptr)
        return;
    // The callback may run code that changes the list during the walk, hence the safe iterator
    // instead of a plain loop.
    SafeListIterator<Behaviour> walk(m_OnRenderObjectCallbacks);
    while (Behaviour* behaviour = walk.Next())
        s_RenderObjectCallback(*behaviour);
}

RenderManager& GetRenderManager()
{
    return static_cast<RenderManager&>(GetManagerFromContext(ManagerContext::kRenderManager));
}

// The form for callers that may run while no manager exists, such as CurrentCameraViewport, which
// tests the result for null.
RenderManager* GetRenderManagerPtr()
{
    return static_cast<RenderManager*>(GetManagerPtrFromContext(ManagerContext::kRenderManager));
}
