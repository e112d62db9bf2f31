#pragma once
// LineRenderer (class 120): draws a polyline through its points as a camera-facing ribbon, rebuilt for
// each camera that renders it. Scripts set the points, their count, the widths, the colours and
// whether the points are in world space or local to the game object. It is visible while it has at
// least two points; its bounds hold the points only, not the width.

#include "Runtime/Particles/LineBuilder.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class LineRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    // Files that name the space flag "m_WorldSpace" load it as "m_UseWorldSpace".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A white line one unit long and one unit wide along z, in world space.
    void Reset() override;
    void UpdateSceneHandle() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // ---- what scripts set ---------------------------------------------------------------------------
    // An index outside the points logs an error and stores nothing; the bounds are dirtied either way.
    void SetPosition(int index, const Vector3f& position);
    // A negative count logs an error and is taken as 0; new points are at the origin.
    void SetVertexCount(int count);
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool useWorldSpace);

    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }
    const LineParameters& GetParameters() const { return m_Parameters; }

protected:
    ~LineRenderer() override = default;

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
};
