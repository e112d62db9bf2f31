/*
 * Keeps one registry of enabled GUI elements, shared by all layers, and lets a layer draw them or
 * pick one under a point. Elements enter and leave by instance ID through a queue, which only
 * rendering applies; picking therefore sees the set as it stood at the last render. Both paths
 * resolve IDs to live objects, filter them by the camera's culling mask and order them by local z,
 * so the element drawn in front is also the one picked.
 */
#include "Runtime/Camera/GUILayer.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

IMPLEMENT_CLASS(GUIElement)
IMPLEMENT_CLASS_WITH_CALLBACKS(GUILayer, nullptr, nullptr, &GUILayer::CleanupClass)

namespace
{
struct GUIElementRegistry
{
    std::set<int> elements; // instance IDs, ascending
    std::vector<std::pair<bool, int>> pending; // (add, instance ID) in request order

    void ApplyPending()
    {
        // Changes are replayed in request order, so the last one decides: adding ID 7 and then
        // removing it leaves 7 out. Repeated adds, or removing an absent ID, do no harm in a set.
        for (const std::pair<bool, int>& change : pending)
        {
            if (change.first)
                elements.insert(change.second);
            else
                elements.erase(change.second);
        }
        pending.clear();
    }
};

// Static storage: it outlives every element, and an engine that stops and starts again finds it empty.
GUIElementRegistry s_GUIElementRegistry;

// The transform's own z is used, not the world one, so moving a parent does not change the drawing
// order of its children.
float LocalZ(const GUIElement& element)
{
    return element.GetGameObject().GetComponent<Transform>().GetLocalPosition().z;
}
} // namespace

template <class TransferFunction> void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GUIElement)

template <class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GUILayer)

void GUIElement::AddToManager()
{
    // The ID is queued rather than the pointer, so an element destroyed before the queue is
    // applied leaves nothing dangling behind.
    s_GUIElementRegistry.pending.push_back({true, GetInstanceID()});
}

void GUIElement::RemoveFromManager()
{
    s_GUIElementRegistry.pending.push_back({false, GetInstanceID()});
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    // The half-open test gives a point on the shared edge of two adjoining rectangles to just one
    // of them. A rectangle of zero or negative size contains no point.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

void GUILayer::CleanupClass()
{
    s_GUIElementRegistry.elements.clear();
    s_GUIElementRegistry.pending.clear();
}

void GUILayer::RenderGUILayer()
{
    s_GUIElementRegistry.ApplyPending();
    if (s_GUIElementRegistry.elements.empty())
        return;
    std::vector<GUIElement*> elements;
    for (int instanceID : s_GUIElementRegistry.elements)
        if (GUIElement* element = PPtr<GUIElement>::FromInstanceID(instanceID))
            elements.push_back(element); // an ID that no longer resolves is skipped
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera& camera = GetGameObject().GetComponent<Camera>();
    const Rectf cameraRect = camera.GetPixelRect(false);
    const UInt32 mask = camera.GetCullingMask();
    for (GUIElement* element : elements)
        if ((mask & element->GetGameObject().GetLayerMask()) != 0)
            element->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = GetGameObject().QueryComponent<Camera>();
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, 0));
    if (viewport.x < 0 || viewport.x >= 1 || viewport.y < 0 || viewport.y >= 1)
        return nullptr;
    const Rectf cameraRect = camera->GetPixelRect(false);
    const Rectf& window = GetRenderManager().GetWindowRect();
    // The viewport fraction is scaled by the window size, not by the camera rectangle: 0.5 in a
    // window 800 wide gives 400. GUIText::GetScreenRect places its rectangle by the same window
    // size.
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const UInt32 mask = camera->GetCullingMask() & ~(1u << 2);

    GUIElement* best = nullptr;
    // Starting from minus infinity lets the first hit with a finite z win, however negative that z
    // is.
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int instanceID : s_GUIElementRegistry.elements)
    {
        GUIElement* element = PPtr<GUIElement>::FromInstanceID(instanceID);
        if (element == nullptr || (mask & element->GetGameObject().GetLayerMask()) == 0 ||
            !element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // IDs are walked in ascending order and only a strictly greater z replaces the best, so of
        // IDs 4 and 9 at equal z, 4 is kept.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
