/*
 * Records a moving object's positions as timed points and draws them as a strip of lines. The
 * transform message only raises a flag; UpdateSceneHandle later drops expired points, samples the
 * position and decides about autodestruct, and Render copies the points and draws them. The two
 * deques of points and times are pushed, popped and cleared together, since an index must mean the
 * same point in both. The world bounds are shared: sampling only grows them, drawing replaces them
 * with the box really covered, and UpdateTransformInfo publishes them.
 */
#include "Runtime/Particles/TrailRenderer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr, nullptr)

namespace
{
// "Gradient": five colours named "m_Color[0]" to "m_Color[4]".
struct TrailGradient
{
    // Borrowed from the renderer, so reading writes straight into its five colours.
    ColorRGBA32* colors;
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};
} // namespace

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kUnbatchedRendererKind, label, mode), m_Moved(false), m_HadTrail(false),
      m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Time(0), m_MinVertexDistance(0), m_Autodestruct(false)
{
    for (ColorRGBA32& color : m_Colors)
        color = ColorRGBA32(0, 0, 0, 0);
}

void TrailRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(TrailRenderer), kOnTransformChanged, &TrailRenderer::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

void TrailRenderer::OnTransformChanged(void* receiver, int, MessageData&)
{
    // The void pointer is taken as a Component first, and only then cast down, so that the
    // compiler can adjust the address for the derived class.
    TrailRenderer& trail = *static_cast<TrailRenderer*>(static_cast<Zelta::Component*>(receiver));
    trail.SetTransformDirty();
    // Several moves between two updates leave one flag, and so at most one new point.
    trail.m_Moved = true;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next update sample the position even when no transform message has come.
    m_Moved = true;
    m_Points.clear();
    m_Times.clear();
}

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", 0x800);
    TrailGradient gradient{m_Colors};
    transfer.Transfer(gradient, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // A trail read without autodestruct waits for a new trail before a later switch can destroy it.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadTrail = false;
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(TrailRenderer)

void TrailRenderer::UpdateSceneHandle()
{
    Super::UpdateSceneHandle();
    const float now = float(GetTimeManager().GetCurTime());
    // A point exactly m_Time old stays for this frame.
    while (!m_Times.empty() && m_Times.back() + m_Time < now)
    {
        // Times run newest to oldest, so testing the back alone is enough. With m_Time 5, a point
        // added at 10 is dropped once the clock passes 15.
        m_Times.pop_back();
        m_Points.pop_back();
    }
    if (m_Moved)
    {
        if (const Transform* transform = QueryComponent<Transform>())
        {
            const Vector3f position = transform->GetPosition();
            // The distance is measured from the last stored point, not the last position, so slow
            // movement adds up. With a minimum of 0.1, a move of 0.06 gives 0.0036 against 0.01
            // and adds nothing; a second one gives 0.0144 and adds a point.
            if (m_Points.empty() || SqrMagnitude(position - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
            {
                if (m_Points.size() == kMaxPoints)
                {
                    m_Points.pop_back();
                    m_Times.pop_back();
                }
                m_Points.push_front(position);
                m_Times.push_front(now);
            }
            // The front point exists here, because an empty trail has just been given one above.
            const float h = HalfWidth();
            m_Bounds.Encapsulate(AABB(m_Points.front(), Vector3f(h, h, h)));
            SetBoundsDirty();
        }
    }
    // Autodestruct needs a trail that has once held two points and has shrunk again, so an object
    // that has not moved yet is not destroyed.
    if (m_Points.size() > 1)
        m_HadTrail = true;
    else if (m_Autodestruct && m_HadTrail && IsWorldPlaying())
        DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
    // Points age without any movement, so the next update must not depend on a transform change.
    SetInPendingUpdateList(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    TransformInfo& info = m_TransformInfo;
    info.invScale = 1.0f;
    info.transformType = UInt32(transform->CalculateTransformMatrix(info.worldMatrix));
    // The bounds are already in world space, so the local box is derived from the world box, the
    // reverse of the usual direction.
    info.worldAABB = AABB(m_Bounds);
    InverseTransformAABBByPositionRotation(info.worldAABB, transform->GetPosition(), transform->GetRotation(),
                                           info.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Points.size());
    const Transform* transform = QueryComponent<Transform>();
    if (count < 2 || transform == nullptr)
        return;
    // The copy gives the strip one contiguous array and lets the head be replaced without changing
    // the stored points.
    LinePointScratch scratch{size_t(count)};
    Vector3f* points = scratch.Get();
    std::copy(m_Points.begin(), m_Points.end(), points);
    // The head sits at the object even between samples.
    points[0] = transform->GetPosition();
    MinMaxAABB drawn;
    m_Parameters.gradient = m_Colors;
    if (!DrawLineStrip(m_Parameters, points, count, drawn, *this, channels))
        return;
    const float h = HalfWidth();
    drawn.m_Min -= Vector3f(h, h, h);
    drawn.m_Max += Vector3f(h, h, h);
    // Marks the bounds dirty only on a real change; this is also where a box grown by sampling
    // shrinks again as the tail expires.
    if (drawn.m_Min != m_Bounds.m_Min || drawn.m_Max != m_Bounds.m_Max)
    {
        m_Bounds = drawn;
        SetBoundsDirty();
    }
}
