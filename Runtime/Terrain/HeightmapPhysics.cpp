// The heightmap's side of the physics: the kit height field made from its samples and kept in step with
// every edit, and the terrain colliders whose shapes use it.
#include "Runtime/Terrain/Heightmap.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Terrain/TerrainCollider.h"

namespace
{
const UInt32 kTessellationFlag = 1u << 23;
} // namespace

Heightmap::~Heightmap()
{
    // A collider that is no user of the terrain data still has a shape reading the field's heights:
    // the shapes go before the field does.
    for (TerrainCollider* collider : GetLinkedColliders())
        collider->Cleanup();
    if (m_HeightField != nullptr)
        if (KitSDK* sdk = GetPhysicsSDK())
            sdk->ReleaseHeightField(*m_HeightField);
    m_HeightField = nullptr;
    m_Colliders.UnlinkAll();
}

UInt32 Heightmap::GetPhysicsSample(SInt16 height) const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial;
    const UInt32 index = material != nullptr ? UInt32(material->GetMaterialIndex()) & 0x7Fu : 0u;
    return UInt32(UInt16(height)) | (index << 16) | kTessellationFlag | (index << 24);
}

void Heightmap::BuildHeightFieldDesc(KitHeightFieldDesc& desc, std::vector<UInt32>& samples) const
{
    samples.resize(m_Heights.size());
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = GetPhysicsSample(m_Heights[i]);
    desc = KitHeightFieldDesc();
    desc.nbRows = m_Width;
    desc.nbColumns = m_Height;
    desc.format = 1;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    desc.verticalExtent = 0.0f;
    desc.thickness = 0.0f;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
}

void Heightmap::CreateHeightField()
{
    if (m_HeightField != nullptr)
    {
        ReloadHeightField();
        return;
    }
    KitSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr || !HasGrid())
        return;
    KitHeightFieldDesc desc;
    std::vector<UInt32> samples;
    BuildHeightFieldDesc(desc, samples);
    m_HeightField = sdk->CreateHeightField(desc);
}

void Heightmap::ReloadHeightField()
{
    if (m_HeightField == nullptr || !HasGrid())
        return;
    KitHeightFieldDesc desc;
    std::vector<UInt32> samples;
    BuildHeightFieldDesc(desc, samples);
    m_HeightField->LoadFromDesc(desc);
}

void Heightmap::UpdateHeightFieldRegion(int xBase, int yBase, int width, int height)
{
    if (m_HeightField == nullptr)
        return;
    std::vector<UInt32> samples(size_t(width) * size_t(height));
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            samples[size_t(i) * size_t(height) + size_t(j)] =
                GetPhysicsSample(m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)]);
    m_HeightField->ModifySamples(xBase, yBase, width, height, height * 4, samples.data());
    RecreateColliders();
}

std::vector<TerrainCollider*> Heightmap::GetLinkedColliders() const
{
    std::vector<TerrainCollider*> colliders;
    for (ListNode<TerrainCollider>* node = m_Colliders.begin(); node != m_Colliders.end(); node = node->GetNext())
        colliders.push_back(node->GetData());
    return colliders;
}

void Heightmap::RecreateColliders()
{
    // Each collider unlinks and links itself again while it is re-created: walk a copy.
    for (TerrainCollider* collider : GetLinkedColliders())
        collider->Create(nullptr);
}
