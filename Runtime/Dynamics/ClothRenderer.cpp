/*
 * Draws the mesh of an interactive cloth out of render buffers that the cloth component keeps.
 * Render pulls in pending results through RefreshFromCloth, lets FillVertexBuffer interleave the
 * requested channels into one vertex stream, and then issues the draw. The cloth's simulated
 * vertex count doubles as a "new results" signal: Render tests it and RefreshFromCloth clears it.
 * UpdateTransformInfo runs the same refresh once if nothing has done so yet, so that the first
 * bounds come from real vertices. The visibility callbacks suspend and resume the simulation.
 */
#include "Runtime/Dynamics/ClothRenderer.h"

#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cstring>

IMPLEMENT_CLASS(ClothRenderer)

namespace
{
const UInt8 kClothRendererType = 3;
const UInt32 kAlwaysAvailableChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);

// Copies bytewise, so the output position need not be aligned for T, and returns the position just
// past the value. The size of T has to match the byte size the vertex layout gives that channel.
template <class T> UInt8* Put(UInt8* out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    return out + sizeof(T);
}
} // namespace

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kClothRendererType, label, mode), m_PauseWhenNotVisible(true)
{
}

ClothRenderer::~ClothRenderer()
{
    // The buffer is still null if nothing was ever drawn, and then the device is not touched at
    // all.
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
}

template <class TransferFunction> void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
// Like every renderer, nothing is written byte-swapped.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With no channel marked as filled, the next draw that requests one rebuilds the buffer from
    // the cloth as loaded.
    m_FilledChannels = 0;
    m_MissingChannels = 0;
}

// The component requirement keeps an interactive cloth beside every cloth renderer, unless a load
// check dropped the cloth of damaged data.
InteractiveCloth* ClothRenderer::QueryCloth() const
{
    return GetGameObject().QueryComponent<InteractiveCloth>();
}

// ---- visibility -------------------------------------------------------------------------------------------
void ClothRenderer::BecameVisible()
{
    Super::BecameVisible();
    // Tests what was done on becoming invisible and not the current setting. If the option is
    // switched off while the cloth is out of sight, the cloth is still resumed here.
    if (m_PausedWhileInvisible)
    {
        m_PausedWhileInvisible = false;
        if (InteractiveCloth* cloth = QueryCloth())
            cloth->SetSuspended(false);
    }
}

void ClothRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (m_PauseWhenNotVisible)
    {
        m_PausedWhileInvisible = true;
        if (InteractiveCloth* cloth = QueryCloth())
            cloth->SetSuspended(true);
    }
}

// ---- bounds -----------------------------------------------------------------------------------------------
void ClothRenderer::RefreshFromCloth()
{
    InteractiveCloth* cloth = QueryCloth();
    if (cloth != nullptr)
    {
        // The buffers are brought up to date before the count is cleared. Once it is cleared,
        // further draws do not take the same results again.
        cloth->UpdateRenderBuffers();
        cloth->ClearSimulatedVertexCount();
    }
    if (cloth != nullptr && cloth->GetNumVertices() != 0)
    {
        const Vector3f* positions = cloth->GetRenderVertices();
        // The box starts at the first vertex and not at the origin, which would otherwise be
        // enclosed even when the cloth hangs far from it. This is why the vertex count is tested
        // for zero above.
        MinMaxAABB box(positions[0], positions[0]);
        for (UInt32 i = 1; i < cloth->GetNumVertices(); ++i)
            box.Encapsulate(positions[i]);
        m_ClothBounds = AABB(box);
    }
    else
        m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    SetBoundsDirty();
    m_NeedsFirstUpdate = false;
}

// The cloth's positions are in world space: the geometry is placed by the identity.
void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = Matrix4x4f::identity;
    info.invScale = 1.0f;
    info.transformType = 0;
    // Must come before the bounds are read below, because until the first refresh they are an
    // empty box at the origin.
    if (m_NeedsFirstUpdate)
        RefreshFromCloth();
    info.worldAABB = m_ClothBounds;
    Matrix4x4f worldToLocal;
    GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLocal);
    TransformAABBByMatrix(m_ClothBounds, worldToLocal, info.localAABB);
}

// ---- drawing ----------------------------------------------------------------------------------------------
void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    InteractiveCloth* clothComponent = QueryCloth();
    if (clothComponent == nullptr)
        return;
    InteractiveCloth& cloth = *clothComponent;
    if (cloth.GetNumVertices() == 0 && cloth.GetNumSimulatedVertices() == 0)
        return;
    // Made at the first draw, so that a player without a graphics device never asks for one.
    if (m_VBO == nullptr)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        m_VBO->SetIndicesDynamic(true);
        m_FilledChannels = 0;
    }
    const UInt32 requested = channels.GetSourceMap();
    // Read before RefreshFromCloth, which clears the count. The saved flag also forces a refill
    // when the channels already in the buffer would satisfy this draw.
    const bool newResults = cloth.GetNumSimulatedVertices() != 0;
    if ((requested & ~m_FilledChannels) != 0 || newResults || m_VBO->IsVertexBufferLost())
    {
        if (newResults)
            RefreshFromCloth();
        FillVertexBuffer(cloth, requested);
    }
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    m_VBO->DrawVBO(channels, 0, cloth.GetNumIndices(), kPrimitiveTriangles, 0, cloth.GetNumRenderVertices());
}

void ClothRenderer::FillVertexBuffer(InteractiveCloth& cloth, UInt32 requested)
{
    const size_t n = cloth.GetRenderVertexCapacity();
    // Gives every vertex a colour, which is what lets the colour channel count as always available
    // and be indexed without a size check below. The other optional arrays are used only if their
    // size equals the full capacity.
    cloth.PadColorsWithWhite(n);
    UInt32 available = kAlwaysAvailableChannels;
    if (cloth.GetUV().size() == n)
        available |= 1u << kShaderChannelTexCoord0;
    if (cloth.GetUV1().size() == n)
        available |= 1u << kShaderChannelTexCoord1;
    if (cloth.GetTangents().size() == n)
        available |= 1u << kShaderChannelTangent;
    // If a draw wants position, normal and tangent from a cloth without tangents, the tangent bit
    // lands here and only position and normal are written.
    m_MissingChannels = requested & ~available;
    const UInt32 written = requested & available;

    VertexBufferData data;
    std::memset(&data, 0, sizeof(data));
    UInt32 stride = 0;
    // Offsets are handed out in ascending channel number. With sizes of 12, 12 and 4 bytes, for
    // example, three channels start at 0, 12 and 24 and the stride is 28, so 100 vertices take
    // 2800 bytes. Offsets and stride are stored in single bytes, so the total must stay below 256.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((written & (1u << channel)) != 0)
        {
            data.channels[channel] = {0, UInt8(stride), UInt8(GetDefaultVertexChannelFormat(channel)),
                                      UInt8(GetDefaultVertexChannelDimension(channel))};
            stride += UInt32(GetVertexChannelByteSize(channel));
        }
    const UInt32 vertexCount = cloth.GetNumRenderVertices();
    data.streams[0].channelMask = written;
    data.streams[0].stride = UInt8(stride);
    data.vertexCount = vertexCount;
    data.bufferSize = stride * vertexCount;
    m_VBO->SetVertexStreamMode(0, kStreamModeWritable);
    m_VBO->UpdateVertexData(data);
    IndexBufferData indices = {cloth.GetRenderIndices(), int(cloth.GetNumRenderIndices()), 1u << kPrimitiveTriangles};

    VertexStreamData stream;
    if (!m_VBO->MapVertexStream(stream, 0))
        return;
    const Vector3f* positions = cloth.GetRenderVertices();
    const Vector3f* normals = cloth.GetRenderNormals();
    UInt8* out = stream.buffer;
    for (UInt32 i = 0; i < vertexCount; ++i)
    {
        // The order of these writes has to follow the ascending channel numbers used for the
        // offsets above. A new channel needs both an availability bit and a write at the matching
        // place, or everything after it in the vertex shifts.
        if ((written & (1u << kShaderChannelVertex)) != 0)
            out = Put(out, positions[i]);
        if ((written & (1u << kShaderChannelNormal)) != 0)
            out = Put(out, normals[i]);
        if ((written & (1u << kShaderChannelColor)) != 0)
            out = Put(out, cloth.GetColors()[i]);
        if ((written & (1u << kShaderChannelTexCoord0)) != 0)
            out = Put(out, cloth.GetUV()[i]);
        if ((written & (1u << kShaderChannelTexCoord1)) != 0)
            out = Put(out, cloth.GetUV1()[i]);
        if ((written & (1u << kShaderChannelTangent)) != 0)
            out = Put(out, cloth.GetTangents()[i]);
    }
    m_VBO->UnmapVertexStream(0);
    m_FilledChannels = written;
    m_VBO->UpdateIndexData(indices);
}
