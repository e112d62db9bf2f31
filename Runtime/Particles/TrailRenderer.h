#pragma once
// TrailRenderer (class 96): leaves a camera-facing ribbon behind a moving game object. After each frame
// in which the transform changed, the object's world position becomes a new point when it is farther
// than the minimum distance from the newest one; points older than the trail's time are dropped every
// frame. The ribbon runs newest first from the object itself, from the start width and the first of
// five colours at the head to the end width and the last colour at the tail. With autodestruct the
// game object destroys itself once its trail has faded.

#include "Runtime/Particles/LineBuilder.h"
#include "Runtime/Renderer/Renderer.h"

#include <deque>

class TrailRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The most points a trail keeps: beyond it the oldest is dropped, so that a clock standing still
    // cannot grow the trail without bound.
    static constexpr size_t kMaxPoints = 32767;

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    // The handler that notes the transform moved.
    static void InitializeClass();

    // White fading to transparent over five seconds, a point every 0.1 units.
    void Reset() override;
    // Ages the points, samples the object's position after a move, and stays on the update list.
    void UpdateSceneHandle() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // ---- what scripts set ---------------------------------------------------------------------------
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }

    // Newest first.
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    const ColorRGBA32* GetColors() const { return m_Colors; }
    const MinMaxAABB& GetBounds() const { return m_Bounds; }

protected:
    ~TrailRenderer() override = default;

private:
    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    float HalfWidth() const { return 0.5f * std::max(m_Parameters.startWidth, m_Parameters.endWidth); }

    bool m_Moved;
    bool m_HadTrail; // the trail held more than one point since construction or the last read
    std::deque<Vector3f> m_Points; // world positions, newest first
    std::deque<float> m_Times;     // when each point was added, parallel to m_Points
    MinMaxAABB m_Bounds;           // world space
    ColorRGBA32 m_Colors[5];       // head, quarters, tail
    LineParameters m_Parameters;   // the widths; the gradient is m_Colors
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};
