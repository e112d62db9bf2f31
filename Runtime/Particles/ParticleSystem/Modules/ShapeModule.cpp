/*
 * Picks a start point and a direction for each new particle in shape space, then carries both
 * through the emitter matrix onto what the buffer already holds. AwakeFromLoad links to the mesh,
 * copies its vertices and triangles into a cache and seeds the generator; Start draws from that
 * cache and generator, so it has to come later. The mesh cache is sorted and weighted by area,
 * which lets PlaceOnMesh spread particles evenly over a surface. GetBounds works out the matching
 * volume without drawing random numbers.
 */
#include "Runtime/Particles/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/Geometry/GeometryUtility.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kShapePi = 3.1415927410125732f;

float AngleInRadians(float degrees)
{
    return (degrees / 360.0f) * 2.0f * kShapePi;
}

// A unit circle point, or zero when it is too short to normalize.
Vector2f NormalizedCirclePoint(Rand& random)
{
    const Vector2f c = RandomPointOnUnitCircle(random);
    const float length = std::sqrt(c.x * c.x + c.y * c.y);
    return length > 0.00001f ? Vector2f(c.x / length, c.y / length) : Vector2f(0, 0);
}

// A rim point gives a unit vector tilted by the full angle, the centre one straight along z.
// Points between give vectors shorter than 1, so callers normalize: halfway out at 25 degrees the
// tilt is about 13 degrees.
Vector3f ConeDirection(const Vector2f& c, float sine, float cosine)
{
    return Vector3f(c.x * sine, c.y * sine, cosine);
}

// The two flat cones are left out because they read randomDirection in their own way: Start draws
// a second circle point for the lean, which stays within the cone's angle.
bool UsesRandomDirection(int type, bool randomDirection)
{
    return randomDirection && type != kShapeCone && type != kShapeConeShell;
}

Vector3f Weighted(const BarycentricWeights& w, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (a * w.a + b * w.b) + c * w.c;
}

UInt8 WeightedChannel(const BarycentricWeights& w, UInt8 a, UInt8 b, UInt8 c)
{
    return NormalizedToByte(w.a * (a / 255.0f) + w.b * (b / 255.0f) + w.c * (c / 255.0f));
}
} // namespace

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kShapeCone), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f),
      boxY(1.0f), boxZ(1.0f), placementMode(kPlaceOnVertices), randomDirection(false), random(0)
{
}

void ShapeModule::CheckConsistency()
{
    // Start and GetBounds send unlisted types to different default branches, so type has to stay
    // within the enum: 12 becomes 9.
    type = std::clamp(type, 0, 9);
    placementMode = std::clamp(placementMode, 0, 2);
    angle = std::clamp(angle, 0.0f, 90.0f);
    radius = radius > 0.01f ? radius : 0.01f;
    length = std::max(length, 0.0f);
    boxX = std::max(boxX, 0.0f);
    boxY = std::max(boxY, 0.0f);
    boxZ = std::max(boxZ, 0.0f);
}

void ShapeModule::AwakeFromLoad(Object* system, const ParticleSystemSettings& settings)
{
    // The mesh sends its change messages to the owning system, so only a module with an owner joins
    // its users; a module that was linked to another mesh leaves that one's list.
    m_MeshUser.RemoveFromList();
    m_MeshUser.SetData(system);
    m_CachedMesh = m_Mesh;
    if (m_CachedMesh != nullptr && system != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshUser);
    RebuildMeshCache();
    random.SetSeed(ChooseModuleSeed(settings));
}

// Drops the raw pointer together with everything copied from the mesh, so PlaceOnMesh finds empty
// lists and returns false. The m_Mesh handle is kept, and AwakeFromLoad can resolve it again.
void ShapeModule::ForgetMesh()
{
    m_MeshUser.RemoveFromList();
    m_CachedMesh = nullptr;
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
}

void ShapeModule::RebuildMeshCache()
{
    // Cleared before the checks below, so each early return leaves an empty cache and not the
    // previous mesh's data.
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    if (m_CachedMesh == nullptr)
        return;
    const Mesh& mesh = *m_CachedMesh;
    if (mesh.GetSubMeshCount() == 0)
        return;
    const int topology = mesh.GetSubMesh(0).topology;
    if (topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip)
    {
        ForgetMesh();
        return;
    }

    const UInt32 vertexCount = mesh.GetVertexCount();
    const StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
    const StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
    const StrideIterator<ColorRGBA32> colors = mesh.GetColorBegin();
    if (positions.IsNull())
        return;
    m_Vertices.resize(vertexCount);
    for (UInt32 v = 0; v < vertexCount; ++v)
    {
        MeshVertex& vertex = m_Vertices[v];
        vertex.position = positions[v];
        vertex.normal = normals.IsNull() ? Vector3f(0, 0, 0) : normals[v];
        vertex.color = colors.IsNull() ? ColorRGBA32(255, 255, 255, 255) : colors[v];
    }

    std::vector<UInt32> indices;
    mesh.AppendTriangles(indices, 0);
    for (size_t k = 0; k + 3 <= indices.size(); k += 3)
    {
        // A triangle naming a vertex the mesh does not have is left out, as the mesh itself does.
        if (indices[k] >= vertexCount || indices[k + 1] >= vertexCount || indices[k + 2] >= vertexCount)
            continue;
        MeshTriangle triangle;
        for (int c = 0; c < 3; ++c)
            triangle.indices[c] = UInt16(indices[k + size_t(c)]);
        triangle.area = TriangleArea(m_Vertices[indices[k]].position, m_Vertices[indices[k + 1]].position,
                                     m_Vertices[indices[k + 2]].position);
        m_TotalArea += triangle.area;
        m_Triangles.push_back(triangle);
    }
    // With the largest areas in front, the running sum in PlaceOnMesh usually ends after few
    // steps. The stable sort keeps equal areas in index order, so the same mesh and seed pick the
    // same triangles.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(),
                     [](const MeshTriangle& a, const MeshTriangle& b) { return a.area > b.area; });
}

bool ShapeModule::PlaceOnMesh(Vector3f& p, Vector3f& d, ColorRGBA32& color)
{
    if (m_Vertices.empty() || m_Triangles.empty())
        return false;
    if (placementMode == kPlaceOnVertices)
    {
        // Vertices are drawn without regard to area, so densely tessellated parts of the mesh emit
        // more particles.
        const MeshVertex& v = m_Vertices[size_t(RandomRangeInt(random, 0, int(m_Vertices.size())))];
        p = v.position;
        d = v.normal;
        color = v.color;
        return true;
    }
    // A triangle's chance is its share of the total area: with areas 3 and 1, u lies in 0 to 4,
    // and 3.5 passes the first sum and picks the second triangle. The total was added up in index
    // order but is walked here in sorted order, so the two sums can differ by rounding.
    const float u = RandomRangeFloat(random, 0.0f, m_TotalArea);
    // The first triangle whose running sum reaches u; the first one when rounding leaves none.
    const MeshTriangle* chosen = &m_Triangles.front();
    float sum = 0.0f;
    for (const MeshTriangle& triangle : m_Triangles)
    {
        sum += triangle.area;
        if (sum >= u)
        {
            chosen = &triangle;
            break;
        }
    }
    // Edge placement also uses the triangle chosen by area, so the length of an edge does not set
    // its chance.
    const BarycentricWeights w =
        placementMode == kPlaceOnTriangles ? RandomBarycentric(random) : RandomBarycentricOnEdge(random);
    const MeshVertex& A = m_Vertices[chosen->indices[0]];
    const MeshVertex& B = m_Vertices[chosen->indices[1]];
    const MeshVertex& C = m_Vertices[chosen->indices[2]];
    p = Weighted(w, A.position, B.position, C.position);
    d = Weighted(w, A.normal, B.normal, C.normal);
    for (int c = 0; c < 4; ++c)
        color[c] = WeightedChannel(w, A.color[c], B.color[c], C.color[c]);
    return true;
}

void ShapeModule::Start(const ParticleSystemSettings&, const ParticleSystemRuntimeState& state,
                        ParticleBuffer& buffer, const Matrix4x4f& emitterMatrix, size_t from, float)
{
    const float radians = AngleInRadians(angle);
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    const bool randomizeDirection = UsesRandomDirection(type, randomDirection);
    const Vector3f origin = emitterMatrix.GetPosition();
    for (size_t i = from; i < buffer.Count(); ++i)
    {
        Vector3f p(0, 0, 0), d(0, 0, 1);
        ColorRGBA32 meshColor(255, 255, 255, 255);
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
            p = RandomPointInsideUnitSphere(random) * radius;
            break;
        case kShapeSphereShell:
        case kShapeHemisphereShell:
            p = RandomPointOnUnitSphere(random) * radius;
            break;
        case kShapeCone:
        case kShapeConeShell:
        {
            const Vector2f c = type == kShapeCone ? RandomPointInsideUnitCircle(random) : NormalizedCirclePoint(random);
            p = Vector3f(c.x * radius, c.y * radius, 0.0f);
            // Without randomDirection the lean follows the start point, so particles fan outwards;
            // with it, a particle may start on one side and lean towards the other.
            const Vector2f spread = randomDirection ? RandomPointInsideUnitCircle(random) : c;
            d = ConeDirection(spread, sine, cosine);
            break;
        }
        case kShapeBox:
            p = RandomPointInsideCube(random, Vector3f(boxX, boxY, boxZ) * 0.5f);
            break;
        case kShapeMesh:
            // This continue belongs to the particle loop, so without mesh data the particle keeps
            // the position, velocity and colour it came with.
            if (!PlaceOnMesh(p, d, meshColor))
                continue;
            break;
        default: // the cone volumes
        {
            const Vector2f c =
                type == kShapeConeVolume ? RandomPointInsideUnitCircle(random) : NormalizedCirclePoint(random);
            d = ConeDirection(c, sine, cosine);
            // The direction is normalized first so that length measures the distance travelled
            // along it, also for the shorter vectors inside the cone.
            p = Vector3f(c.x * radius, c.y * radius, 0.0f) + SafeNormalize(d) * (random.GetFloat() * length);
            break;
        }
        }
        // Folding the lower half upwards keeps the points evenly spread. It must come before the
        // direction is taken from p, or half of the particles would move down.
        if (type == kShapeHemisphere || type == kShapeHemisphereShell)
            p.z = std::fabs(p.z);
        // Relies on the enum order: values 0 to 3 are the spheres and hemispheres, which emit away
        // from their centre.
        if (type <= kShapeHemisphereShell)
            d = p;

        if (randomizeDirection)
            d = RandomPointOnUnitSphere(random);
        d = SafeNormalize(d);
        // The scale is applied after the direction is settled, so a stretched emitter moves the
        // start points but does not bend the directions.
        p = Scale(p, state.emitterScale);
        // The speed is read back from the velocity the Initial module wrote, so that module's
        // start must run first. The position is added to for the same reason: it already holds the
        // emitter's origin, which offset leaves out.
        const float speed = Magnitude(buffer.velocity[i]);
        buffer.velocity[i] = emitterMatrix.MultiplyVector3(d * speed);
        const Vector3f offset = emitterMatrix.MultiplyPoint3(p) - origin;
        buffer.position[i] += offset;
        if (buffer.usesAxisOfRotation)
        {
            // The axis stands at right angles to the direction and z. Within about 6 degrees of z
            // the squared length falls to 0.01 or less, and the offset is tried instead; a start
            // point within 0.1 of the z axis falls back to y.
            Vector3f axis = Cross(-d, Vector3f(0, 0, 1));
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Cross(-offset, Vector3f(0, 0, 1));
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0, 1, 0);
            buffer.axisOfRotation[i] = Normalize(axis);
        }
        if (type == kShapeMesh)
        {
            ColorRGBA32& c = buffer.color[i];
            // The added 1 lets white leave the colour unchanged, as c × 256 >> 8 is c. A mesh
            // channel of 128 turns 200 into 200 × 129 >> 8 = 100.
            for (int k = 0; k < 4; ++k)
                c[k] = UInt8((UInt32(c[k]) * (UInt32(meshColor[k]) + 1)) >> 8);
        }
    }
}

void ShapeModule::GetBounds(MinMaxAABB& box, const Vector3f& scale, float speedMin, float speedMax) const
{
    const float r = radius;
    const float radians = AngleInRadians(angle);
    const float s = std::sin(radians);
    Vector3f min(0, 0, 0), max(0, 0, 0);
    switch (type)
    {
    case kShapeSphere:
    case kShapeSphereShell:
        min = Vector3f(-r, -r, -r);
        max = Vector3f(r, r, r);
        break;
    case kShapeHemisphere:
    case kShapeHemisphereShell:
        min = Vector3f(-r, -r, 0);
        max = Vector3f(r, r, r);
        break;
    case kShapeCone:
    case kShapeConeShell:
        min = Vector3f(-r, -r, 0);
        max = Vector3f(r, r, 0);
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        // A particle from the base's centre travels straight along z for the whole length, so the
        // volume reaches up to length, not only to the rim's height cos(angle) × length.
        const float R = s * length + r;
        min = Vector3f(-R, -R, 0);
        max = Vector3f(R, R, length);
        break;
    }
    case kShapeBox:
        max = Vector3f(boxX, boxY, boxZ) * 0.5f;
        min = -max;
        break;
    default:
        if (m_CachedMesh != nullptr)
        {
            min = m_CachedMesh->GetBounds().GetMin();
            max = m_CachedMesh->GetBounds().GetMax();
        }
        break;
    }
    min = Scale(min, scale);
    max = Scale(max, scale);

    // The box of possible directions, starting from all of them, which is what spheres and meshes
    // keep.
    Vector3f dmin(-1, -1, -1), dmax(1, 1, 1);
    if (UsesRandomDirection(type, randomDirection))
    {
        speedMin = std::fabs(speedMin);
        speedMax = std::fabs(speedMax);
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
        dmin.z = 0;
    else if (type == kShapeCone || type >= kShapeConeShell)
    {
        dmin = Vector3f(-s, -s, 0);
        dmax = Vector3f(s, s, 1);
    }
    else if (type == kShapeBox)
    {
        dmin = Vector3f(0, 0, 0);
        dmax = Vector3f(0, 0, 1);
    }
    // The unswept volume stays in the result: a box 1 deep with a speedMax of 10 reaches from -0.5
    // to 10.5 along z.
    min = MinVector3f(min, min + dmin * speedMax);
    max = MaxVector3f(max, max + dmax * speedMax);
    const Vector3f lo = MinVector3f(dmin * speedMin, dmax * speedMin);
    const Vector3f hi = MaxVector3f(dmin * speedMin, dmax * speedMin);
    box = MinMaxAABB(MinVector3f(min, lo), MaxVector3f(max, hi));
}
