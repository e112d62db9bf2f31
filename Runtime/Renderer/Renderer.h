#pragma once
// Renderer: the base of every component that draws something attached to a game object (mesh,
// skinned mesh, cloth, particle, line and trail renderers). It owns the serialized per-renderer state
// (enabled, shadows, lightmap, materials, static-batch subsets and root, light probes) and keeps the
// renderer's node in the renderer scene in step with its enabled, visible and active state, its
// bounds, its layer and its level-of-detail group.
//
// Index (Renderer.cpp)
//   - Class callbacks         message handlers, the shared identity transform
//   - Construction and life   AwakeFromLoad, CheckConsistency, SmartReset, Deactivate, destruction
//   - Scene node              SetVisible, UpdateSceneHandle, UpdateSceneInfo, pending-update list
//   - Transform info          UpdateTransformInfo, GetRenderTransform
//   - Materials and subsets   SetMaterialCount, SetSubsetIndex, FixSubsetIndices, instantiation
//   - Lighting                lightmap, light-probe position, property block
//   - Game object bounds      CalculateLocalAABB, CalculateWorldAABB
//
// Scene membership is lazy: a state change links the renderer into the global pending-update list
// (or marks its scene node dirty); UpdateAllRenderers creates, refreshes or drops the nodes later.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Renderer/BaseRenderer.h"

#include <vector>

class LODGroup;
class Material; // the shaders' class; renderers hold materials only by handle
class MaterialPropertyBlock;
class Renderer;
class Transform;
struct SceneNode;

// What the renderer needs of the material, mesh and particle sides. The renderer class installs the
// material side; the mesh filter and particle classes install theirs when they exist. A null function
// stands for "that side has nothing to offer".
struct RendererServices
{
    // The material itself when it already belongs to owner, else an owned copy (may be null).
    // Without it a material is never copied.
    PPtr<Material> (*instantiateMaterialForOwner)(PPtr<Material> material, Renderer& owner,
                                                  bool allowInEditMode);
    // The local bounds of the mesh of a mesh filter component; false when its mesh does not resolve.
    // Without it a mesh filter offers no bounds.
    bool (*getMeshFilterLocalAABB)(Component& meshFilter, AABB& outBounds);
    // Waits for jobs that may still write what renderers draw (the particle simulation), before the
    // pending renderers are updated. Without it nothing is waited for.
    void (*syncRendererJobs)();
};
void SetRendererServices(const RendererServices& services);
// What is installed, so that one side can add its function without dropping the other's.
const RendererServices& GetRendererServices();
// The material side, which Renderer::InitializeClass installs: the renderer's own copy of the material
// (Material::InstantiateForOwner).
PPtr<Material> InstantiateMaterialForRenderer(PPtr<Material> material, Renderer& owner, bool allowInEditMode);

// Membership in the global pending-update list: a circular doubly linked list with a sentinel whose
// owner is null. Unlinked when both links are null.
class RendererListNode
{
public:
    explicit RendererListNode(Renderer* owner = nullptr) : m_Owner(owner) {}
    bool IsInList() const { return m_Next != nullptr; }
    Renderer* GetOwner() const { return m_Owner; }
    void InsertBefore(RendererListNode& position);
    void RemoveFromList();

private:
    friend void UpdateAllRenderers();
    RendererListNode* m_Prev = nullptr;
    RendererListNode* m_Next = nullptr;
    Renderer* m_Owner; // null for the sentinel
};

class Renderer : public Zelta::Component, public BaseRenderer
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    Renderer(UInt8 rendererType, MemLabelId label, ObjectCreationMode mode);

    // ---- class callbacks ----------------------------------------------------------------------------
    // Handlers of "OnTransformChanged" and "OnLayersChanged" for class 25.
    static void InitializeClass();
    // Creates the shared identity transform.
    static void PostInitializeClass();
    // Forgets the shared identity transform (the object itself is left to the object cleanup).
    static void CleanupClass();
    // Placement of statically batched renderers without a root; null outside the class callbacks.
    static Transform* GetIdentityTransform();

    // ---- Object and Component overrides -------------------------------------------------------------
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- added virtual operations -------------------------------------------------------------------
    // Computes the local bounds into the transform info; concrete classes override it.
    virtual void UpdateLocalAABB() {}
    // Creates, refreshes or drops the scene node; called for every renderer leaving the pending list.
    virtual void UpdateSceneHandle();

    // ---- BaseRenderer answers -----------------------------------------------------------------------
    void UpdateTransformInfo() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    // The entry itself when there are no subsets, else the subset of that material slot.
    int GetSubsetIndex(int materialIndex) const override;

    // ---- state switches -----------------------------------------------------------------------------
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    bool IsInPendingUpdateList() const { return m_RenderersListNode.IsInList(); }
    void SetInPendingUpdateList(bool inList);
    void SetBoundsDirty();
    void SetTransformDirty();
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The renderer scene tells a renderer its node moved.
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }

    // ---- materials and static batching --------------------------------------------------------------
    PPtr<Material> GetMaterial(int index) const override { return m_Materials[index]; }     // no range check
    void SetMaterial(PPtr<Material> material, int index) { m_Materials[index] = material; } // no range check
    void SetMaterialCount(int count);
    const std::vector<PPtr<Material>>& GetMaterialArray() const { return m_Materials; }
    // A material of the slot owned by this renderer, the slot grown when needed.
    PPtr<Material> GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode);

    void SetSubsetIndex(int materialIndex, int subsetIndex);
    void ClearSubsetIndices();
    const std::vector<UInt32>& GetSubsetIndices() const { return m_SubsetIndices; }
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // The transform that places the geometry: the game object's own, or, in a static batch, the
    // batch root (the shared identity transform without one).
    Transform& GetRenderTransform() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;

    // ---- lighting -----------------------------------------------------------------------------------
    // Stores the tiling/offset only when it differs from the stored one.
    void SetLightmapST(const Vector4f& tilingOffset);
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    SInt32& GetLastLightProbeTetIndex() { return m_LastLightProbeTetIndex; }
    // The anchor's position, else the centre of the world bounds (of info when given); (0, 0, 0) for
    // bounds that are not finite.
    Vector3f GetLightProbeInterpolationPosition(const TransformInfo* info);

    // ---- custom properties --------------------------------------------------------------------------
    MaterialPropertyBlock& GetPropertyBlock();
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();

    // ---- level of detail ----------------------------------------------------------------------------
    // Set and cleared by the group whose levels list this renderer.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

protected:
    ~Renderer() override;

private:
    friend void UpdateAllRenderers();

    Transform* FindRenderTransform() const;
    bool ShouldBeInScene() const;
    void RemoveFromScene();
    void UpdateSceneInfo();
    void UpdateLODGroupInfo(SceneNode& node);
    void MarkSceneNodeDirty();
    void FixSubsetIndices();
    void ResizeMaterials(size_t count);

    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    static void OnLayersChanged(void* receiver, int messageID, MessageData& data);

    // Hot first: what the pending-update pass and the scene refresh read.
    SInt32 m_SceneHandle;                    // node in the renderer scene; -1 while it has none
    RendererListNode m_RenderersListNode;    // membership in the pending-update list
    std::vector<PPtr<Material>> m_Materials; // one per sub-mesh; capacity always equals size
    std::vector<UInt32>
        m_SubsetIndices; // static batch: sub-mesh of the combined mesh per slot; empty = not batched
    PPtr<Transform> m_StaticBatchRoot; // space of the combined mesh; null = the identity transform
    LODGroup* m_LODGroup;              // the group listing this renderer; not owned
    bool m_Enabled;                    // the user's switch
    bool m_Visible;                    // the concrete class's switch (false while nothing to draw)
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor; // position for light-probe interpolation; null = bounds centre
    SInt32 m_LastLightProbeTetIndex;    // where the next light-probe search starts; not serialized
};

// Drains the pending-update list from its first link (the earliest added renderer first): each
// renderer is unlinked, then its UpdateSceneHandle runs. The list is taken whole first, so a renderer
// that links itself again while updating waits for the next pass.
void UpdateAllRenderers();

// Bounds of a game object in its own space: from its renderer when it has one that is attached,
// active and visible, else from its mesh filter's mesh; false with zero bounds when neither.
bool CalculateLocalAABB(Zelta::GameObject& gameObject, AABB* out);
// The same in world space.
bool CalculateWorldAABB(Zelta::GameObject& gameObject, AABB& out);
AABB CalculateWorldAABB(Zelta::GameObject& gameObject);
