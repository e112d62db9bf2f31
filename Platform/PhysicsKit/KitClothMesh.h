#pragma once
// Cooked cloth meshes, shared by both back ends (internal to the layer): the cooked triangle-mesh
// stream under its own tag, followed by the cloth mesh flags. The welded particles are the points.

#include "Platform/PhysicsKit/KitCookedMesh.h"

const unsigned kKitCookedClothTag = 0x4D544C43; // "CLTM"

// The descriptor's points and triangles; false when a point is not finite or an index out of range.
bool GatherKitClothMesh(const KitClothMeshDesc& desc, KitCookedMesh& mesh);
void WriteKitClothMesh(const KitCookedMesh& mesh, unsigned flags, KitMemoryStream& stream);
bool ReadKitClothMesh(KitMemoryStream& stream, KitCookedMesh& mesh, unsigned& flags);

class KitStoredClothMesh final : public KitClothMesh
{
public:
    KitStoredClothMesh(KitCookedMesh&& data, unsigned flags) : m_Data(std::move(data)), m_Flags(flags) {}
    ~KitStoredClothMesh() override = default;
    int GetVertexCount() const override { return int(m_Data.points.size()); }
    bool IsTearable() const override { return (m_Flags & kKitClothMeshTearable) != 0; }
    const KitCookedMesh& Data() const { return m_Data; }

private:
    KitCookedMesh m_Data;
    unsigned m_Flags;
};
