#pragma once
// Screen-space GUI elements and the camera component that draws them. A GUIElement (GUIText,
// GUITexture) is placed by its transform in normalised screen coordinates; it is drawn, after a camera
// has rendered its scene, by the GUILayer on that camera, back to front by local z, when the camera
// sees its game object's layer. The layer also finds the element under a screen point.
//
// Enabling and disabling elements only queues their addition to or removal from the one registry; the
// queue is applied when a layer next renders, so a layer walking the elements never sees them change.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GUIElement, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Draws the element for a camera whose pixel rectangle is cameraRect.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in screen pixels (y up) for that camera rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Left and bottom edges inside, right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

class GUILayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUILayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // After its camera has rendered: the queued changes applied, then every element the camera sees,
    // smallest local z first.
    void RenderGUILayer();
    // The element under the screen point with the greatest local z (the lowest instance ID among equal
    // ones); elements on layer 2 are never picked. Null outside the camera's viewport.
    GUIElement* HitTest(const Vector2f& screenPoint);

    // Forgets every element and queued change.
    static void CleanupClass();

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
