#pragma once
// TerrainCollider (class 154): a terrain data's heightmap as a static kit height-field shape at the
// game object's position (the transform's rotation and scale are not taken), and, while the world
// plays, an upright capsule actor for every tree whose prototype's prefab has a capsule collider.
// It links itself to the heightmap, which re-creates it whenever the kit height field changes.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class TerrainData;

class TerrainCollider : public Collider
{
    REGISTER_DERIVED_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    // Null when the handle does not resolve.
    TerrainData* GetTerrainData() const;
    // A different terrain data re-creates the shape.
    void SetTerrainData(PPtr<TerrainData> data);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    // The single shapes of the tree actors this collider made.
    const std::vector<KitShape*>& GetTreeColliders() const { return m_TreeColliders; }

    void Create(const Rigidbody* ignoreRigidbody) override;
    // Drops the shape and the tree actors and leaves the heightmap's list.
    void Cleanup() override;

protected:
    ~TerrainCollider() override;

    void ScaleChanged() override {}
    void TransformChanged(int changeMask) override;
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    static void OnTerrainChangedMessage(void* receiver, int, MessageData& data);
    void CreateTreeColliders();
    void ReleaseTreeColliders();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    ListNode<TerrainCollider> m_Link; // in the heightmap's colliders while the shape uses its height field
    std::vector<KitShape*> m_TreeColliders;
};
