#pragma once
// Cooked cloth meshes, shared by both back ends (internal to the layer): the cooked triangle-mesh
// stream under its own tag, followed by the cloth mesh flags. The welded particles are the points.

#include "Platform/PhysicsKit/KitCookedMesh.h"

#include <algorithm>
#include <memory>
#include <vector>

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

// The cloth meshes an SDK made and has not released. They go with the SDK: a cloth whose physics has shut
// down no longer releases its mesh itself.
class KitClothMeshStore
{
public:
    KitClothMesh* Add(KitCookedMesh&& data, unsigned flags)
    {
        m_Meshes.push_back(std::make_unique<KitStoredClothMesh>(std::move(data), flags));
        return m_Meshes.back().get();
    }
    void Release(KitClothMesh& mesh)
    {
        m_Meshes.erase(std::remove_if(m_Meshes.begin(), m_Meshes.end(),
                                      [&mesh](const std::unique_ptr<KitStoredClothMesh>& stored) { return stored.get() == &mesh; }),
                       m_Meshes.end());
    }

private:
    std::vector<std::unique_ptr<KitStoredClothMesh>> m_Meshes;
};
