// Cloth's buffers: the engine mesh welded into simulation buffers, render buffers for seams, the
// kit's cloth mesh and descriptor, and the render buffers refreshed after the kit tore the cloth.

#include "Runtime/Dynamics/Cloth.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indices are 16-bit: every vertex tearing may add must be reachable.
const UInt32 kMaxClothVertices = 65535;

// Each channel number is a bit position in the mask: channel 3 is tested with 1 << 3 = 8.
bool MeshHas(const Mesh& mesh, int channel)
{
    return (mesh.GetAvailableChannels() & (1u << channel)) != 0;
}

// size must be at least count. Elements past count stay value-initialised as room for torn
// vertices: count 24 and size 32 leave 8 spare.
template <class T, class Iterator> void CopyChannel(std::vector<T>& out, Iterator source, UInt32 count, size_t size)
{
    out.assign(size, T());
    for (UInt32 i = 0; i < count; ++i)
        out[i] = source[i];
}
} // namespace

// Welds the mesh first, then decides between direct and split mode, since buffer sizes, normals
// and attributes all depend on that choice. growthFactor is how many times the welded vertex and
// index counts the buffers can hold; 1 leaves no room for tearing. The move to world space comes
// last and changes the simulation buffers that CookClothMesh reads afterwards.
bool Cloth::SetupMeshData(bool worldSpace, bool skinnedOutput, int growthFactor)
{
    const Mesh* mesh = m_Mesh;
    std::vector<UInt32> remap;
    if (mesh == nullptr || !CollisionMeshData::CreateFromMesh(*mesh, m_Vertices, m_Indices, remap))
        return false;
    m_NumVertices = UInt32(m_Vertices.size());
    m_NumIndices = UInt32(m_Indices.size());
    const UInt32 meshVertices = mesh->GetVertexCount();
    // 40000 welded vertices pass with a growth factor of 1, but a factor of 2 asks for 80000 and
    // is refused.
    const UInt32 vertexCapacity =
        std::max(std::max(m_NumVertices, m_NumSimulatedVertices), m_NumVertices * UInt32(growthFactor));
    if (vertexCapacity > kMaxClothVertices)
    {
        ErrorStringObject("Cloth mesh has too many vertices: at most 65535, room for tearing included",
                          GetInstanceID());
        return false;
    }
    m_VertexRemap.assign(remap.begin(), remap.end());

    // Direct mode draws the welded vertices themselves: the first ones must be the mesh's own, and
    // every later duplicate must look exactly like the vertex it was welded to.
    bool needSplit = skinnedOutput;
    // If mesh vertex 5 was welded to vertex 2, welded slot 5 holds some other mesh vertex, and the
    // mesh's attributes could no longer be read by the same index.
    for (UInt32 i = 0; i < m_NumVertices && i < meshVertices && !needSplit; ++i)
        needSplit = m_VertexRemap[i] != i;
    if (!skinnedOutput)
    {
        const bool hasUV = MeshHas(*mesh, kShaderChannelTexCoord0), hasUV2 = MeshHas(*mesh, kShaderChannelTexCoord1),
                   hasColor = MeshHas(*mesh, kShaderChannelColor);
        for (UInt32 j = m_NumVertices; j < meshVertices && !needSplit; ++j)
        {
            // Say vertex 8 was welded to vertex 0: a different UV, second UV or colour means one
            // shared vertex cannot show both, so the mesh is split. Normals and tangents are not
            // compared.
            const UInt32 k = m_VertexRemap[j];
            needSplit = (hasUV && !(mesh->GetUvBegin(0)[j] == mesh->GetUvBegin(0)[k])) ||
                        (hasUV2 && !(mesh->GetUvBegin(1)[j] == mesh->GetUvBegin(1)[k])) ||
                        (hasColor && std::memcmp(&mesh->GetColorBegin()[j], &mesh->GetColorBegin()[k], 4) != 0);
        }
        // An empty remap is how UpdateRenderBuffers recognises direct mode.
        if (!needSplit)
            m_VertexRemap.clear();
    }

    // Room for what tearing adds, zero-filled.
    const UInt32 indexCapacity = std::max(m_NumIndices, m_NumIndices * UInt32(growthFactor));
    // Sizes are settled here because SetupReceiveBuffers hands out raw pointers to these arrays.
    // Growing one while the kit cloth lives would leave the kit with a pointer to freed memory.
    // Parent indices get room only from a growth factor of 2 up.
    m_Vertices.resize(vertexCapacity, Vector3f(0, 0, 0));
    m_Normals.assign(vertexCapacity, Vector3f(0, 0, 0));
    m_Indices.resize(indexCapacity, 0);
    m_ParentIndices.assign(growthFactor < 2 ? 0 : vertexCapacity, 0);

    size_t attributeSize = vertexCapacity;
    // Skinned output keeps its remap but has no render buffers of its own; its render sources are
    // the simulation arrays.
    if (!needSplit || skinnedOutput)
    {
        m_RenderVertices.clear();
        m_RenderNormals.clear();
        m_RenderIndices.clear();
        m_RenderVertexSource = &m_Vertices;
        m_RenderNormalSource = &m_Normals;
        m_RenderIndexSource = &m_Indices;
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
    }
    else
    {
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        m_RenderIndices.assign(size_t(growthFactor - 1) * m_NumIndices + triangles.size(), 0);
        std::copy(triangles.begin(), triangles.end(), m_RenderIndices.begin());
        m_NumRenderIndices = UInt32(triangles.size());
        // One render vertex per mesh vertex, plus one for each vertex tearing may add. 24 mesh
        // vertices welded to 8 with a growth factor of 2 give 8 + 24 = 32.
        attributeSize = size_t(growthFactor - 1) * m_NumVertices + meshVertices;
        // The render positions and normals stay zero until UpdateRenderBuffers copies the
        // simulated ones in.
        m_RenderVertices.assign(attributeSize, Vector3f(0, 0, 0));
        m_RenderNormals.assign(attributeSize, Vector3f(0, 0, 0));
        m_NumRenderVertices = meshVertices;
        m_RenderVertexSource = &m_RenderVertices;
        m_RenderNormalSource = &m_RenderNormals;
        m_RenderIndexSource = &m_RenderIndices;
    }

    // Without mesh normals the build goes on with zero normals. In split mode and for skinned
    // output, vertices welded together write to the same slot, so the last one's normal stays;
    // nothing is averaged.
    const bool hasNormals = MeshHas(*mesh, kShaderChannelNormal);
    if (!hasNormals)
        WarningString("Cloth simulation requires normals!");
    else if (!needSplit)
        for (UInt32 i = 0; i < m_NumVertices; ++i)
            m_Normals[i] = mesh->GetNormalBegin()[i];
    else
        for (UInt32 u = 0; u < meshVertices; ++u)
            m_Normals[m_VertexRemap[u]] = mesh->GetNormalBegin()[u];

    if (!skinnedOutput)
    {
        // Relies on m_NumRenderVertices and attributeSize being set for the chosen mode. A channel
        // the mesh lacks leaves its array empty, which UpdateRenderBuffers takes as nothing to
        // inherit.
        const auto copy = [&](auto& out, int channel, auto begin) {
            if (MeshHas(*mesh, channel))
                CopyChannel(out, begin, m_NumRenderVertices, attributeSize);
            else
                out.clear();
        };
        copy(m_UV, kShaderChannelTexCoord0, mesh->GetUvBegin(0));
        copy(m_UV1, kShaderChannelTexCoord1, mesh->GetUvBegin(1));
        copy(m_Colors, kShaderChannelColor, mesh->GetColorBegin());
        copy(m_Tangents, kShaderChannelTangent, mesh->GetTangentBegin());
    }

    if (worldSpace)
    {
        const Transform& transform = GetGameObject().GetComponent<Transform>();
        // Positions take the full matrix with scale; normals and tangents take the one without, so
        // that scale does not alter their length.
        const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
        Matrix4x4f rotation;
        transform.GetLocalToWorldMatrixNoScale(rotation);
        for (UInt32 i = 0; i < m_NumVertices; ++i)
            m_Vertices[i] = localToWorld.MultiplyPoint3(m_Vertices[i]);
        if (hasNormals)
            for (UInt32 i = 0; i < m_NumVertices; ++i)
                m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
        for (UInt32 i = 0; i < m_NumVertices && i < m_Tangents.size(); ++i)
        {
            Vector3f t = rotation.MultiplyVector3(Vector3f(m_Tangents[i].x, m_Tangents[i].y, m_Tangents[i].z));
            const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
            // A tangent of nearly no length becomes zero instead of being divided by almost
            // nothing. The w component is carried over unchanged.
            t = length > 0.00001f ? t / length : Vector3f(0, 0, 0);
            m_Tangents[i] = Vector4f(t.x, t.y, t.z, m_Tangents[i].w);
        }
    }
    // Equal counts mean nothing is torn yet; UpdateRenderBuffers acts once the kit reports more.
    m_NumSimulatedVertices = m_NumVertices;
    return true;
}

// Cooks only the welded vertices and triangles in use, not the spare room behind them, so
// SetupMeshData must have run. Returns null without an SDK or when cooking fails, and
// SetupClothDesc puts that null into the descriptor.
KitClothMesh* Cloth::CookClothMesh(bool tearable)
{
    KitClothMeshDesc desc;
    desc.numVertices = int(m_NumVertices);
    desc.numTriangles = int(m_NumIndices / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(UInt16);
    desc.points = m_Vertices.data();
    desc.triangles = m_Indices.data();
    desc.flags = kKitClothMesh16BitIndices | (tearable ? unsigned(kKitClothMeshTearable) : 0u);
    KitSDK* sdk = GetPhysicsSDK();
    PhysicsMemoryStream stream;
    if (sdk == nullptr || !sdk->CookClothMesh(desc, stream))
    {
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
        return nullptr;
    }
    return sdk->CreateClothMesh(stream);
}

// The kit receives the addresses of this object's arrays and counters, so they must stay in place
// as long as the cloth exists. The maxima are the full array sizes, spare room included. Parent
// indices are offered only if SetupMeshData made room for them.
void Cloth::SetupReceiveBuffers(KitMeshData& data)
{
    data.positions = m_Vertices.data();
    data.normals = m_Normals.empty() ? nullptr : m_Normals.data();
    data.positionStrideBytes = data.normalStrideBytes = sizeof(Vector3f);
    data.maxVertices = int(m_Vertices.size());
    data.numVerticesPtr = &m_NumSimulatedVertices;
    data.indices = m_Indices.data();
    data.indexStrideBytes = sizeof(UInt16);
    data.maxIndices = int(m_Indices.size());
    data.numIndicesPtr = &m_NumSimulatedIndices;
    data.flags = kKitMeshData16BitIndices;
    if (!m_ParentIndices.empty())
    {
        data.parentIndices = m_ParentIndices.data();
        data.parentIndexStrideBytes = sizeof(UInt16);
        data.maxParentIndices = int(m_ParentIndices.size());
        data.numParentIndicesPtr = &m_NumSimulatedParentIndices;
    }
}

void Cloth::SetupClothDesc(KitClothDesc& desc, bool tearableMesh)
{
    SetupReceiveBuffers(desc.meshData);
    desc.collisionGroup = int(GetGameObject().GetLayer());
    desc.clothMesh = CookClothMesh(tearableMesh);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Changes one bit and keeps whatever else the descriptor's flags already held. Bending and
    // damping are switched off at 0, just as their setters do on a live cloth.
    const auto flag = [&](unsigned bit, bool on) { desc.flags = on ? desc.flags | bit : desc.flags & ~bit; };
    flag(kKitClothBending, m_BendingStiffness > 0.0f);
    flag(kKitClothDamping, m_Damping > 0.0f);
    flag(kKitClothGravity, m_UseGravity);
    flag(kKitClothSelfCollision, m_SelfCollision);
}

void Cloth::UpdateRenderBuffers()
{
    // The test is for more, not for different: ClearSimulatedVertexCount sets the simulated count
    // to 0, which must not look like a change in the mesh.
    if (m_NumVertices < m_NumSimulatedVertices)
    {
        // Torn vertices take the attributes of the vertex they were torn from.
        const UInt32 added = m_NumSimulatedVertices - m_NumVertices;
        const bool remapped = !m_VertexRemap.empty();
        // New vertices are appended behind the existing ones. With 24 remap entries, 8 simulated
        // vertices and 2 torn ones, entries 24 and 25 refer to simulated vertices 8 and 9.
        const size_t first = remapped ? m_VertexRemap.size() : m_NumVertices;
        if (remapped)
            for (UInt32 i = 0; i < added; ++i)
                m_VertexRemap.push_back(UInt16(m_NumVertices + i));
        const auto inherit = [&](auto& attribute) {
            if (attribute.empty())
                return;
            for (UInt32 i = 0; i < added && first + i < attribute.size(); ++i)
            {
                const UInt16 parent = m_ParentIndices.empty() ? UInt16(0) : m_ParentIndices[m_NumVertices + i];
                attribute[first + i] = attribute[parent];
            }
        };
        inherit(m_UV);
        inherit(m_UV1);
        inherit(m_Colors);
        inherit(m_Tangents);
        m_NumRenderVertices += added;
        m_NumVertices = m_NumSimulatedVertices;
    }
    // In direct mode the renderer reads the simulation arrays themselves, so only the index counts
    // need to follow.
    if (m_VertexRemap.empty())
    {
        if (m_NumIndices < m_NumSimulatedIndices)
            m_NumIndices = m_NumRenderIndices = m_NumSimulatedIndices;
        return;
    }
    // Every copy of a welded vertex takes the same simulated position, which keeps seams closed.
    // For skinned output m_RenderVertices is empty, so the size test ends the loop at once.
    for (UInt32 u = 0; u < m_NumRenderVertices && u < m_RenderVertices.size(); ++u)
    {
        const UInt16 s = m_VertexRemap[u];
        m_RenderVertices[u] = m_Vertices[s];
        m_RenderNormals[u] = m_Normals[s];
    }
    if (m_NumIndices < m_NumSimulatedIndices)
    {
        for (UInt32 k = m_NumIndices; k < m_NumSimulatedIndices && m_NumRenderIndices < m_RenderIndices.size(); ++k)
            m_RenderIndices[m_NumRenderIndices++] = m_Indices[k];
        m_NumIndices = m_NumSimulatedIndices;
    }
}
