#pragma once
// SkinnedCloth: cloth that follows the skinning of the skinned mesh renderer on its game object. Each
// frame the renderer hands over its processor-skinned vertices (relative to the root bone, in world
// orientation) as the pose the kit cloth is held near by the per-vertex coefficients; the cloth lives
// in a pool scene of the physics manager, whose step writes the simulation back into the renderer's
// skinned vertices in the root bone's orientation. The root bone's motion drags the cloth and its
// acceleration swings it. Each enabling frees the cloth from its skinned pose over 0.1 s, and
// SetEnabledFading fades it in or out over a chosen time.

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Matrix3x3.h"

#include <vector>

// How far one simulation vertex may leave its skinned position, and its collision sphere.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

class SkinnedCloth : public Cloth, public SkinnedClothLink
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;

    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // Copies as many entries as there are coefficients, then hands them to the kit.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count);
    // The coefficients, one per simulation vertex, scaled by the fade, to the kit cloth.
    void ApplyCoefficients();

    // Fades the cloth in (enabling the component first when it is disabled) or out over the time.
    void SetEnabledFading(bool enabled, float interpolationTime);
    // How free the cloth is: 0 pinned to the skinned pose, 1 within the full distances.
    float GetFadeValue() const { return m_FadeValue; }

    void CreateCloth() override;
    void ReleaseCloth() override;

    // ---- the renderer's link ----
    // The frame's skinned vertices: the pose of the coming step, and where the result goes.
    void SetSkinnedOutput(UInt8* positions, UInt8* normals, UInt8* tangents, int stride) override;
    void SetSuspended(bool suspend) override { Cloth::SetSuspended(suspend); }
    int GetSuspendCount() const override { return Cloth::GetSuspendCount(); }
    void RendererDestroyed() override;
    // The simulated vertices into the skinned output, turned into the root bone's orientation; run by
    // the cloth scene's job after its results are fetched.
    void WriteSimulationToSkin();

protected:
    ~SkinnedCloth() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void AdvanceFade();
    void FeedRootMotion();
    SkinnedMeshRenderer* FindRenderer() const;
    void LinkTo(SkinnedMeshRenderer& renderer);
    void Unlink();
    // Where the renderer's root bone is now; the cloth's own transform without a renderer.
    Vector3f RootPosition() const;

    float m_FadeValue = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = 0.1f; // seconds from one end of the fade to the other
    BehaviourListNode m_LateUpdateNode{this};
    bool m_TeleportPending = true; // the next hand-over also moves the particles onto the pose
    UInt8* m_SkinnedPositions = nullptr;
    UInt8* m_SkinnedNormals = nullptr;
    UInt8* m_SkinnedTangents = nullptr;
    int m_SkinnedStride = 0;
    int m_LinkedRendererID = 0; // the renderer handing its skin over, while linked
    Matrix3x3f m_InverseRootRotation = Matrix3x3f::identity; // world orientation back into the root's
    Vector3f m_LastRootPosition = Vector3f(0, 0, 0);
    Vector3f m_LastRootMotion = Vector3f(0, 0, 0); // the last frame's motion term
    float m_WorldVelocityScale;                             // drag from the character's own motion
    float m_WorldAccelerationScale;                         // inertia from the character's acceleration
    std::vector<ClothConstrainCoefficients> m_Coefficients; // one per simulation vertex
};
