#pragma once
// LightProbes (class 197): the scene's baked light probes. Each probe has a position and nine
// spherical-harmonics coefficients per colour; the probes' tetrahedra cover all space, inner cells
// between probes and open outer cells beyond the hull (a hull triangle whose corners move out along
// the hull rays). A position is found by walking from cell to cell towards it, and its light is the
// weighted sum of its cell's probes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

// Three rows, four columns, stored column by column.
struct Matrix3x4f
{
    float m_Data[12] = {};

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Coefficient k of channel c (red 0, green 1, blue 2) at 3k + c.
struct LightProbeCoefficients
{
    enum
    {
        kCount = 27
    };
    float sh[kCount] = {};

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    // Corner probes; indices[3] < 0 marks an outer cell on the hull triangle indices[0..2], whose hull
    // parameter solves a cubic (-1) or a quadratic (any other negative value).
    int indices[4] = {};
    int neighbors[4] = {}; // the cell across the face opposite corner k
    // Inner cell: rows 0-2 of the 3x3 part take (position - corner 3) to the weights of corners 0-2.
    // Outer cell: the rows applied to (position, 1) give the hull polynomial's a, b and c.
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    REGISTER_DERIVED_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    int GetProbeCount() const { return int(m_BakedPositions.size()); }
    int GetCellCount() const { return int(m_Tetrahedra.size()); }
    const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const std::vector<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const std::vector<Tetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    const std::vector<Vector3f>& GetHullRays() const { return m_HullRays; }
    // Whether the data passed its check on load (or after a change): a failing asset lights nothing.
    bool IsUsable() const { return m_Usable; }

    // Replaces all of the probe data and checks it, as a load does.
    void SetData(const std::vector<Vector3f>& positions,
                 const std::vector<LightProbeCoefficients>& coefficients,
                 const std::vector<Tetrahedron>& tetrahedra, const std::vector<Vector3f>& hullRays);
    // floatCount floats, 27 per probe; any other count is refused with an error.
    void SetBakedCoefficients(const float* data, int floatCount);

    // The 27 coefficients at position, blended from its cell's probes. cellHint is where the walk starts
    // and gets the cell found (-1 when there are no cells); rememberedCell, the renderer's cell, is the
    // start when the hint is out of range, and is updated with the cell found. outWeights gets the four
    // corner weights, outHullParameter the outer cell's hull parameter.
    void GetInterpolatedLightProbe(const Vector3f& position, int* rememberedCell, float outCoefficients[27],
                                   int& cellHint, float outWeights[4], float& outHullParameter) const;

protected:
    ~LightProbes() override = default;

private:
    bool CheckData() const;
    void FindTetrahedron(const Vector3f& position, int& index, float weights[4], float& hullParameter) const;
    void GetInnerTetrahedronWeights(const Vector3f& position, int cell, float weights[4]) const;
    void GetOuterCellWeights(const Vector3f& position, int cell, float weights[4],
                             float& hullParameter) const;

    std::vector<Vector3f> m_BakedPositions;
    std::vector<LightProbeCoefficients> m_BakedCoefficients;
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;
    bool m_Usable = true;
};

// The scene's light probes, from its lightmap settings; null when it has none.
LightProbes* GetLightProbes();
