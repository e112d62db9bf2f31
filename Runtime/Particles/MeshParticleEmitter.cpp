/*
 * Places and launches the particles the base emitter has just added, on the vertices or triangles
 * of a mesh. InitParticles gathers the matrices and velocity of the call in a Frame and picks a
 * Placement in mesh space for the particles from index first onward; InitParticleAt turns that
 * into a position and velocity in simulation space. The random draws come from one level
 * generator, so their order decides the result for a given seed. The vertex cursor outlives the
 * call, which lets the systematic walk resume where it stopped.
 */
#include "Runtime/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass, nullptr, nullptr)

struct MeshParticleEmitter::Frame
{
    Matrix4x4f scale;       // the transform's scale
    Matrix3x3f normals;     // inverse transpose of rotation × scale
    Matrix3x3f rotation;    // the emitter's; identity when simulating locally
    Vector3f velocity;      // the emitter's start velocity
    float dt;
};

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0),
      m_MaxNormalVelocity(0), m_VertexCursor(0)
{
}

void MeshParticleEmitter::InitializeClass()
{
    // The cast is unchecked, so whoever calls the setter must pass a component that really is a
    // MeshParticleEmitter.
    SetMeshEmitterMeshSetter(
        [](Component& emitter, PPtr<Mesh> mesh) { static_cast<MeshParticleEmitter&>(emitter).SetMesh(mesh); });
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(MeshParticleEmitter)

namespace
{
UInt32 IndexAt(const Mesh& mesh, const SubMesh& subMesh, UInt32 i)
{
    UInt16 index;
    // Indices are 16 bits wide and firstByte counts bytes: with firstByte 12, index 3 is read at
    // byte 18. Copying the bytes avoids reading a UInt16 through a pointer into byte data.
    std::memcpy(&index, mesh.GetIndexBuffer().data() + subMesh.firstByte + 2 * i, sizeof(index));
    return index;
}

// A strip with a triangle whose three indices differ; found out once, before any draw.
bool HasUsableStripTriangle(const Mesh& mesh, const SubMesh& subMesh)
{
    for (UInt32 i = 2; i < subMesh.indexCount; ++i)
    {
        const UInt32 a = IndexAt(mesh, subMesh, i - 2), b = IndexAt(mesh, subMesh, i - 1), c = IndexAt(mesh, subMesh, i);
        if (a != b && b != c && a != c)
            return true;
    }
    return false;
}

// The last index of a random non-degenerate strip triangle: drawn, then walked forward to the first
// usable one before the end of the list, drawn again when the walk reaches the end.
UInt32 PickStripTriangle(Rand& random, const Mesh& mesh, const SubMesh& subMesh)
{
    // Needs HasUsableStripTriangle to have returned true, or this loop would never end. With
    // indices 0 1 2 2 3, the triples ending at positions 3 and 4 are degenerate, so a draw of 3
    // walks off the end and draws again until position 2 comes up.
    for (;;)
    {
        for (UInt32 i = UInt32(RandomRangeInt(random, 2, int(subMesh.indexCount))); i < subMesh.indexCount; ++i)
        {
            const UInt32 a = IndexAt(mesh, subMesh, i - 2), b = IndexAt(mesh, subMesh, i - 1),
                         c = IndexAt(mesh, subMesh, i);
            if (a != b && b != c && a != c)
                return i;
        }
    }
}
} // namespace

void MeshParticleEmitter::InitParticles(Particles& particles, const Vector3f& v, const Matrix3x3f& rotation, int first)
{
    Frame frame;
    frame.dt = GetTimeManager().GetDeltaTime();
    frame.rotation = rotation;
    frame.velocity = v;
    GetGameObject().GetComponent<Transform>().CalculateTransformMatrixScaleDelta(frame.scale);
    // The inverse transpose keeps normals perpendicular to the surface when the scale differs
    // between axes. It includes the rotation already, so InitParticleAt does not rotate the normal
    // again.
    frame.normals = rotation * Matrix3x3f(frame.scale);
    frame.normals.InvertTranspose();

    Rand& random = GetLevelRandomGenerator(kMeshEmitterRandom);
    const Mesh* mesh = m_Mesh;
    const bool usable = mesh != nullptr && mesh->GetVertexCount() > 0 && mesh->GetSubMeshCount() > 0 &&
                        mesh->GetSubMesh(0).indexCount > 0;
    const int n = usable ? int(mesh->GetVertexCount()) : 1;
    const SubMesh* subMesh = usable ? &mesh->GetSubMesh(0) : nullptr;
    const Vector3f origin(0, 0, 0);
    // Without a usable mesh, n is 1 and a stride of 0 over the origin makes vertex 0 a valid read,
    // so the loop needs no separate path.
    const StrideIterator<Vector3f> positions = usable ? mesh->GetVertexBegin() : StrideIterator<Vector3f>(const_cast<Vector3f*>(&origin), 0);
    const StrideIterator<Vector3f> normals = usable ? mesh->GetNormalBegin() : StrideIterator<Vector3f>();
    // Triangles from the list or the strip; a strip under 3 indices or of degenerate triangles only
    // places on vertices instead.
    int topology = -1;
    // Systematic placement wins when both flags are set: topology then stays -1 and the particles
    // go on vertices.
    if (usable && !m_Systematic && m_InterpolateTriangles)
    {
        topology = subMesh->topology;
        if (topology == kPrimitiveTriangleStrip && !HasUsableStripTriangle(*mesh, *subMesh))
            topology = -1;
    }
    const bool unshaped = usable && !m_Systematic && m_InterpolateTriangles && topology != -1 &&
                          topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip;
    for (size_t p = size_t(first); p < particles.size(); ++p)
    {
        LegacyParticle& particle = particles[p];
        if (unshaped)
            continue; // neither triangles nor a strip: left as the growth made them
        Placement placement;
        if (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip)
        {
            InitParticleEnergy(random, particle, frame.dt);
            UInt32 last = 0;
            // Counts whole triangles: 10 indices hold 3, so a draw of 0, 1 or 2 gives a last index
            // of 2, 5 or 8.
            if (topology == kPrimitiveTriangles)
                last = 3 * UInt32(RandomRangeInt(random, 0, int(subMesh->indexCount / 3))) + 2;
            else
                last = PickStripTriangle(random, *mesh, *subMesh);
            const UInt32 i0 = IndexAt(*mesh, *subMesh, last - 2), i1 = IndexAt(*mesh, *subMesh, last - 1),
                         i2 = IndexAt(*mesh, *subMesh, last);
            // A triangle naming vertices beyond the mesh places nothing.
            if (i0 >= UInt32(n) || i1 >= UInt32(n) || i2 >= UInt32(n))
            {
                // The continue skips the placement and look draws and the bounds; with energy 0
                // the particle goes in the next ageing pass of ParticleAnimator.
                particle.energy = 0;
                continue;
            }
            placement = OnTriangle(positions, normals, i0, i1, i2);
        }
        else
        {
            int vertex = 0;
            if (m_Systematic && usable)
            {
                // SetMesh leaves the cursor alone, so it may point past the end of a smaller mesh.
                // With 3 vertices the walk goes 0, 1, 2, 0.
                if (m_VertexCursor >= n)
                    m_VertexCursor = 0;
                vertex = m_VertexCursor;
                m_VertexCursor = (m_VertexCursor + 1) % n;
            }
            else if (usable)
                vertex = RandomRangeInt(random, 0, n);
            // Here the energy is drawn after the vertex, while the triangle branch draws it first;
            // changing either order would give other particles for the same seed.
            InitParticleEnergy(random, particle, frame.dt);
            placement = Placement{positions[size_t(vertex)], normals.IsNull() ? origin : normals[size_t(vertex)]};
        }
        InitParticleAt(particle, placement, frame);
        GetInfo().bounds.Encapsulate(particle.position);
    }
}

MeshParticleEmitter::Placement MeshParticleEmitter::OnTriangle(const StrideIterator<Vector3f>& positions,
                                                               const StrideIterator<Vector3f>& normals, UInt32 i0,
                                                               UInt32 i1, UInt32 i2) const
{
    const BarycentricWeights w = RandomBarycentric(GetLevelRandomGenerator(kMeshEmitterRandom));
    Placement placement;
    placement.point = positions[i0] * w.a + positions[i1] * w.b + positions[i2] * w.c;
    placement.normal = normals.IsNull() ? Vector3f(0, 0, 0) : normals[i0] * w.a + normals[i1] * w.b + normals[i2] * w.c;
    return placement;
}

// After the energy: the point on the emitter's path during the frame, the speed along the normal, the
// random velocity, rotation, spin, colour and size, drawing in exactly this order.
void MeshParticleEmitter::InitParticleAt(LegacyParticle& particle, const Placement& placement, const Frame& frame)
{
    Rand& random = GetLevelRandomGenerator(kMeshEmitterRandom);
    const Vector3f point = frame.scale.MultiplyPoint3(placement.point);
    const Vector3f normal = NormalizeZeroSafe(frame.normals.MultiplyVector3(placement.normal));
    particle.position = PathPoint(random, frame.velocity, frame.dt);
    particle.position += frame.rotation.MultiplyVector3(point);
    const float r = random.GetFloat();
    // A draw of 0 gives the maximum speed and 1 the minimum: with a minimum of 1 and a maximum of
    // 3, a draw of 0.25 gives 2.5.
    particle.velocity = frame.velocity + normal * (m_MaxNormalVelocity * (1 - r) + m_MinNormalVelocity * r);
    // rndVelocity stretches a point of the unit sphere along the emitter's own axes, hence the
    // rotation into simulation space.
    particle.velocity += frame.rotation.MultiplyVector3(Scale(RandomPointInsideUnitSphere(random), rndVelocity));
    InitParticleLook(random, particle);
}
