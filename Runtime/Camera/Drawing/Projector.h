#pragma once
// Projector: throws a material onto every renderer inside its frustum, like a slide projector (blob
// shadows, decals). While enabled it sits in the render manager's queue renderables at its material's
// queue; when a camera's render loop reaches that queue it culls the renderer scene with its own
// frustum and draws each accepted renderer once more with its material.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Matrix4x4.h"

class Material;

class Projector : public Behaviour
{
    REGISTER_DERIVED_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

public:
    Projector(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    // Keeps near and far apart and the sizes away from zero, so the projection can be built.
    void CheckConsistency() override;

    // Stored as given; the script bindings write these directly.
    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(UInt32 layers) { m_IgnoreLayers.m_Bits = layers; }
    int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    // Registers again at the new material's queue when the projector is in the manager.
    void SetMaterial(int materialInstanceID);

    Matrix4x4f GetProjectionMatrix() const;
    // The three texture matrices of the current placement: _Projector (x, y in 0..1 inside the frustum),
    // _ProjectorDistance (x = depth / far) and _ProjectorClip (x = (depth - near) / (far - near)).
    void CalculateTextureMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const;
    // The queue the render manager draws it at: the material's, 2501 for none or for 2000 (geometry).
    int GetRenderQueue() const;
    // Draws the projection for the render manager's current camera; nothing when skip is set.
    void RenderProjector(bool skip);

protected:
    ~Projector() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    class QueueEntry : public QueueRenderable
    {
    public:
        explicit QueueEntry(Projector& owner) : m_Owner(owner) {}
        void RenderQueue(bool hasReplacementShader) override { m_Owner.RenderProjector(hasReplacementShader); }

    private:
        Projector& m_Owner;
    };

    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Material> m_Material;
    BitField m_IgnoreLayers;
    QueueEntry m_QueueEntry;
};
