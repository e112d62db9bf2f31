#pragma once
// Cloth: what interactive and skinned cloth share. The serialized parameters with their range-checked
// setters (forwarded to a live kit cloth), the engine mesh turned into the kit's welded cloth mesh, the
// receive buffers the kit writes each step and the render buffers made from them (split mode, where
// the mesh has seams, goes through m_VertexRemap), suspension (sleep while disabled or unseen) and the
// fixed-step feed of external and random acceleration.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <vector>

class Mesh;

class Cloth : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;

    // ---- virtual operations added by Cloth, in slot order ----
    // Takes in what tearing added and refreshes the render buffers.
    virtual void UpdateRenderBuffers();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void CreateCloth() = 0;
    virtual void ReleaseCloth();

    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetBendingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float value);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value);
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetSelfCollision(bool value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);

    // One more (true) or one fewer (false) reason to keep the cloth asleep.
    void SetSuspended(bool suspend);
    int GetSuspendCount() const { return m_SuspendCount; }

    KitCloth* GetClothObject() const { return m_ClothObject; }
    // External plus random acceleration as the last fixed step gave it to the kit cloth.
    const Vector3f& GetStepAcceleration() const { return m_StepAcceleration; }
    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<Vector3f>& GetNormals() const { return m_Normals; }
    // What a renderer draws: the simulation buffers in direct mode, the render buffers in split mode.
    const Vector3f* GetRenderVertices() const { return m_RenderVertexSource->data(); }
    const Vector3f* GetRenderNormals() const { return m_RenderNormalSource->data(); }
    const UInt16* GetRenderIndices() const { return m_RenderIndexSource->data(); }
    UInt32 GetNumRenderVertices() const { return m_NumRenderVertices; }
    UInt32 GetNumRenderIndices() const { return m_NumRenderIndices; }
    UInt32 GetNumSimulatedVertices() const { return m_NumSimulatedVertices; }
    UInt32 GetNumVertices() const { return m_NumVertices; }
    UInt32 GetNumIndices() const { return m_NumIndices; }
    // The kit writes the simulated vertex count at each result fetch: a renderer that took the results
    // clears it, so that a count again means new results.
    void ClearSimulatedVertexCount() { m_NumSimulatedVertices = 0; }
    // The room of the render vertex array, torn vertices included.
    size_t GetRenderVertexCapacity() const { return m_RenderVertexSource->size(); }
    // Colours for every one of count vertices, those the mesh lacks opaque white.
    void PadColorsWithWhite(size_t count) { m_Colors.resize(count, ColorRGBA32(255, 255, 255, 255)); }
    const std::vector<UInt16>& GetVertexRemap() const { return m_VertexRemap; }
    const std::vector<Vector2f>& GetUV() const { return m_UV; }
    const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }
    const std::vector<UInt16>& GetParentIndices() const { return m_ParentIndices; }

protected:
    ~Cloth() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds every buffer from m_Mesh; false when the mesh gives no collision data or is too large.
    bool SetupMeshData(bool worldSpace, bool skinnedOutput, int growthFactor);
    // The descriptor fields both kinds share, the cloth mesh cooked on the way.
    void SetupClothDesc(KitClothDesc& desc, bool tearableMesh);
    KitClothMesh* CookClothMesh(bool tearable);
    void SetupReceiveBuffers(KitMeshData& data);
    // Reads the kit cloth's flags, sets or clears the bit and writes them back.
    void SetClothFlag(unsigned flag, bool value);
    // Stores a float setter's value (clamped, with the range message) and says whether it changed.
    bool StoreInRange(float& field, float value, bool positive, bool atMostOne);

    PPtr<Mesh> m_Mesh; // serialized by InteractiveCloth only
    KitCloth* m_ClothObject = nullptr;
    KitScene* m_ClothScene = nullptr;
    int m_SuspendCount = 0;
    bool m_SleptByEngine = false;
    bool m_ParametersChanged = false;
    UInt32 m_NumVertices = 0;
    UInt32 m_NumSimulatedVertices = 0;
    UInt32 m_NumRenderVertices = 0;
    UInt32 m_NumIndices = 0;
    UInt32 m_NumSimulatedIndices = 0;
    UInt32 m_NumRenderIndices = 0;
    UInt32 m_NumSimulatedParentIndices = 0;
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector3f> m_Normals;
    std::vector<UInt16> m_Indices;
    std::vector<UInt16> m_ParentIndices;
    std::vector<Vector3f> m_RenderVertices;
    std::vector<Vector3f> m_RenderNormals;
    std::vector<UInt16> m_RenderIndices;
    const std::vector<Vector3f>* m_RenderVertexSource = &m_Vertices;
    const std::vector<Vector3f>* m_RenderNormalSource = &m_Normals;
    const std::vector<UInt16>* m_RenderIndexSource = &m_Indices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV1;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<UInt16> m_VertexRemap;

private:
    void ResetParameters();
    void PauseOrResume();

    float m_BendingStiffness; // 0 switches bending off
    float m_StretchingStiffness;
    float m_Damping;   // 0 switches damping off
    float m_Thickness; // also the self-collision thickness
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration; // added every fixed step
    Vector3f m_RandomAcceleration;   // amplitude per axis of a random acceleration
    Vector3f m_StepAcceleration = Vector3f(0, 0, 0);
    BehaviourListNode m_FixedUpdateNode;
};
