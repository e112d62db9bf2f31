#pragma once
// MeshParticleEmitter (class 87): new particles appear on the vertices of a mesh (in order when
// systematic, else at random) or on its triangle surfaces, moving along the surface normal at a
// random speed besides the emitter's velocity. Without a usable mesh they appear at the emitter. A
// mesh filter on the same game object sets the mesh.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Particles/ParticleEmitter.h"

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    // Lets a mesh filter on the same game object keep the emitter's mesh equal to its own.
    static void InitializeClass();

    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int GetVertexCursor() const { return m_VertexCursor; }

    bool m_InterpolateTriangles; // on triangle surfaces instead of vertices
    bool m_Systematic;           // the vertices in order instead of at random
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;

protected:
    ~MeshParticleEmitter() override = default;
    void InitParticles(Particles& particles, const Vector3f& v, const Matrix3x3f& rotation, int first) override;

private:
    // What one particle is placed from: a point and its normal (zero without normals) in mesh space.
    struct Placement
    {
        Vector3f point;
        Vector3f normal;
    };
    struct Frame; // the matrices, velocity and time of one InitParticles call
    void InitParticleAt(LegacyParticle& particle, const Placement& placement, const Frame& frame);
    Placement OnTriangle(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                         UInt32 i0, UInt32 i1, UInt32 i2) const;

    int m_VertexCursor; // next vertex of the systematic walk
    PPtr<Mesh> m_Mesh;
};
