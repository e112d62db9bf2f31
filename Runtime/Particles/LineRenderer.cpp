/*
 * Keeps a list of points and draws it as a ribbon through DrawLineStrip. The setters change the
 * points, widths, colours or space and, where the extent may be affected, mark the bounds dirty;
 * UpdateTransformInfo later recomputes the local and world boxes from the points. Render converts
 * the points to world space on each call and stores nothing back. Visibility set here follows the
 * point count: a line needs at least two.
 */
#include "Runtime/Particles/LineRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(LineRenderer, &LineRenderer::InitializeClass, nullptr, nullptr)

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kUnbatchedRendererKind, label, mode), m_UseWorldSpace(false), m_Positions(label)
{
}

void LineRenderer::InitializeClass()
{
    // Data stored under m_WorldSpace is accepted for the field now transferred as m_UseWorldSpace.
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    // The new elements are left uninitialised, so both must be written here.
    m_Positions.resize_uninitialized(2);
    m_Positions[0] = Vector3f(0, 0, 0);
    m_Positions[1] = Vector3f(0, 0, 1);
    m_Parameters.m_StartColor = m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", 0x800);
    transfer.Transfer(m_Parameters, "m_Parameters", 0x800);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(LineRenderer)

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetVisible(m_Positions.size() > 1);
    if ((mode & kDidLoadFromDisk) == 0)
        SetBoundsDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetInPendingUpdateList(true);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t. A
    // bad index logs an error and leaves the points unchanged.
    if (index < 0 || size_t(index) >= m_Positions.size())
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[index] = position;
    SetBoundsDirty();
}

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        // After the error a negative count carries on as 0, which empties the line and hides it.
        count = 0;
    }
    SetInPendingUpdateList(true);
    // Existing points are kept and added ones start at the origin: going from 2 to 4 appends two
    // points at (0, 0, 0).
    m_Positions.resize(size_t(count), Vector3f(0, 0, 0));
    SetVisible(m_Positions.size() > 1);
    SetBoundsDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    SetBoundsDirty();
}

void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    m_Parameters.m_StartColor = ColorRGBA32(start);
    m_Parameters.m_EndColor = ColorRGBA32(end);
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    // The stored positions are not converted: the same numbers are now read in the other space, so
    // the line may jump and its bounds must be recomputed.
    m_UseWorldSpace = useWorldSpace;
    SetInPendingUpdateList(true);
    SetBoundsDirty();
}

// A scene node made just now learns of bounds that are still to be computed.
void LineRenderer::UpdateSceneHandle()
{
    Super::UpdateSceneHandle();
    if (IsBoundsDirty())
        SetBoundsDirty();
}

void LineRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    const Transform& transform = GetRenderTransform();
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = UInt32(transform.CalculateTransformMatrix(info.worldMatrix));
    }
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& point : m_Positions)
        box.Encapsulate(point);
    const AABB bounds(box);
    // The box of the raw points is exact in the space they are stored in; the box in the other
    // space is derived from it with the matching matrix.
    if (m_UseWorldSpace)
    {
        info.worldAABB = bounds;
        TransformAABBByMatrix(bounds, transform.GetWorldToLocalMatrix(), info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABBByMatrix(bounds, transform.GetLocalToWorldMatrix(), info.worldAABB);
    }
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Positions.size());
    // The builder divides by count - 1 and reads a second point, so shorter lines must stop here.
    if (count < 2)
        return;
    // The braces matter: with parentheses this line would declare a function instead of an object.
    LinePointScratch scratch{size_t(count)};
    Vector3f* points = scratch.Get();
    // A null transform means the points are copied as they are, either because they are already in
    // world space or because there is no Transform.
    const Transform* transform = m_UseWorldSpace ? nullptr : QueryComponent<Transform>();
    for (int i = 0; i < count; ++i)
        points[i] = transform != nullptr ? transform->TransformPoint(m_Positions[i]) : m_Positions[i];
    // The builder writes through its bounds pointer unconditionally, so it needs a box even though
    // the result is dropped.
    MinMaxAABB unused;
    DrawLineStrip(m_Parameters, points, count, unused, *this, channels);
}
