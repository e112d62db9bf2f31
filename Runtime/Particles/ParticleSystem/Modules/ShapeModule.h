#pragma once
// ShapeModule: where in the emitter's space a new particle starts and which way it moves, from a
// sphere, hemisphere, cone or box, or from a mesh's vertices, edges or triangles. It runs right after
// the Initial module's start on the same particles, offsetting the position and replacing the
// direction while keeping the speed. It also gives the emission volume of the procedural bounds.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/Rand.h"

enum ParticleShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9
};

enum ParticleMeshPlacement
{
    kPlaceOnVertices = 0,
    kPlaceOnEdges = 1,
    kPlaceOnTriangles = 2
};

class ShapeModule : public ParticleSystemModule
{
public:
    struct MeshVertex
    {
        Vector3f position;
        Vector3f normal;   // zero without normals
        ColorRGBA32 color; // opaque white without colours
    };
    struct MeshTriangle
    {
        float area;
        UInt16 indices[3];
    };

    ShapeModule();

    void CheckConsistency();
    // Remembers the owning system (which receives the mesh's change messages; none in tests), links
    // into the mesh's users, fills the mesh cache and seeds the generator as the Initial module does.
    void AwakeFromLoad(Object* system, const ParticleSystemSettings& settings);
    // Also on the mesh's "OnDidModifyMesh".
    void RebuildMeshCache();
    // On the mesh's "OnDidModifyMeshDelete".
    void ForgetMesh();

    void Start(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state, ParticleBuffer& buffer,
               const Matrix4x4f& emitterMatrix, size_t from, float time);
    // Overwrites box with the emission volume swept by the start speeds (travel distances).
    void GetBounds(MinMaxAABB& box, const Vector3f& scale, float speedMin, float speedMax) const;

    const std::vector<MeshVertex>& GetMeshVertices() const { return m_Vertices; }
    const std::vector<MeshTriangle>& GetMeshTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }

    // Serialized as "ShapeModule", version 2; a version-1 cone reads with randomDirection set.
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.TransferWithTypeString(type, "type", "int");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.TransferWithTypeString(placementMode, "placementMode", "int");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (transfer.IsReading())
        {
            if (transfer.IsOldVersion(1) && type == kShapeCone)
                randomDirection = true;
            CheckConsistency();
        }
    }

    int type;
    float radius;
    float angle; // cone half-angle, degrees
    float length;
    float boxX, boxY, boxZ;
    int placementMode;
    PPtr<Mesh> m_Mesh;
    bool randomDirection;
    Rand random;

private:
    // Position and direction of one particle in shape space; false leaves the particle as it is.
    bool PlaceOnMesh(Vector3f& p, Vector3f& d, ColorRGBA32& color);

    Mesh* m_CachedMesh = nullptr;
    std::vector<MeshVertex> m_Vertices;
    std::vector<MeshTriangle> m_Triangles; // largest area first
    float m_TotalArea = 0.0f;
    ListNode<Object> m_MeshUser;
};
