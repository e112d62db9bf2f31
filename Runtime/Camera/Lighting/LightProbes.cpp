/*
 * Blends baked light probes at a position by walking a mesh of tetrahedra. New data passes
 * CheckData, which sets m_Usable, because the lookup then indexes the arrays without checks of its
 * own. FindTetrahedron starts at a hinted cell, computes weights there and crosses the face with
 * the lowest weight until the weights are no longer negative beyond a small tolerance. Cells whose
 * fourth index is negative cover the space outside the hull, where three probes are blended
 * instead of four. GetInterpolatedLightProbe ties this together and remembers the cell found, so
 * that the next walk can be short.
 */
#include "Runtime/Camera/Lighting/LightProbes.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Math/Polynomials.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(LightProbes)

template <class TransferFunction> void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}

template <class TransferFunction> void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kCount] = {
        "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
        "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < kCount; ++i)
        transfer.Transfer(sh[i], kNames[i]);
}

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.TransferWithTypeString(indices[i], kIndices[i], "int");
    for (int i = 0; i < 4; ++i)
        transfer.TransferWithTypeString(neighbors[i], kNeighbors[i], "int");
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    // m_Usable is not transferred; it is worked out again from the arrays after loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "bakedPositions", kHideInEditorMask);
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra", kHideInEditorMask);
    transfer.Transfer(m_HullRays, "hullRays", kHideInEditorMask);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(LightProbes)

void LightProbes::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_Usable = CheckData();
}

bool LightProbes::CheckData() const
{
    // The first fault found stops the checks, so only one is reported. A set with no cells passes
    // if its sizes match, and the lookup handles that case itself.
    const int probes = GetProbeCount();
    const int cells = GetCellCount();
    const char* fault = nullptr;
    if (int(m_BakedCoefficients.size()) != probes)
        fault = "its coefficient sets do not match its probes";
    else if (int(m_HullRays.size()) != probes)
        fault = "its hull rays do not match its probes";
    for (int cell = 0; cell < cells && fault == nullptr; ++cell)
    {
        const Tetrahedron& t = m_Tetrahedra[size_t(cell)];
        for (int k = 0; k < 4 && fault == nullptr; ++k)
        {
            // Only the fourth index may be negative, as the mark of an outer cell. Its neighbours
            // are still all checked, since the walk can leave an outer cell through any of its
            // faces.
            const bool outerMark = k == 3 && t.indices[3] < 0;
            if (!outerMark && (t.indices[k] < 0 || t.indices[k] >= probes))
                fault = "a cell names a probe it does not have";
            else if (t.neighbors[k] < 0 || t.neighbors[k] >= cells)
                fault = "a cell names a neighbour it does not have";
        }
    }
    if (fault == nullptr)
        return true;
    ErrorStringObject(Format("Light probes '%s' cannot be used: %s. They light nothing.", GetName(), fault),
                      GetInstanceID());
    return false;
}

void LightProbes::SetData(const std::vector<Vector3f>& positions,
                          const std::vector<LightProbeCoefficients>& coefficients,
                          const std::vector<Tetrahedron>& tetrahedra, const std::vector<Vector3f>& hullRays)
{
    m_BakedPositions = positions;
    m_BakedCoefficients = coefficients;
    m_Tetrahedra = tetrahedra;
    m_HullRays = hullRays;
    m_Usable = CheckData();
}

void LightProbes::SetBakedCoefficients(const float* data, int floatCount)
{
    const int probes = GetProbeCount();
    // The array must hold 27 floats for each probe: 4 probes need 108. With 100 floats the message
    // reports 100 / 27 = 3 sets against 4 probes, and the old coefficients stay.
    if (data == nullptr || floatCount != LightProbeCoefficients::kCount * probes)
    {
        ErrorString(
            Format("Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                   floatCount / LightProbeCoefficients::kCount, probes));
        return;
    }
    m_BakedCoefficients.resize(size_t(probes));
    for (int i = 0; i < probes; ++i)
        std::memcpy(m_BakedCoefficients[size_t(i)].sh, data + i * LightProbeCoefficients::kCount,
                    sizeof(float) * LightProbeCoefficients::kCount);
    // Checked again because replacing the coefficients can make a set usable whose coefficient
    // count did not match before.
    m_Usable = CheckData();
}

void LightProbes::GetInnerTetrahedronWeights(const Vector3f& position, int cell, float weights[4]) const
{
    const Tetrahedron& t = m_Tetrahedra[size_t(cell)];
    // The matrix takes offsets from the fourth corner, so its last column is not used here. At
    // that corner d is zero and the weights come out as 0, 0, 0, 1.
    const Vector3f d = position - m_BakedPositions[size_t(t.indices[3])];
    for (int row = 0; row < 3; ++row)
        weights[row] = t.matrix.Get(row, 0) * d.x + t.matrix.Get(row, 1) * d.y + t.matrix.Get(row, 2) * d.z;
    // Taking the rest makes the weights sum to 1; outside the cell at least one of them is
    // negative.
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

namespace
{
// The barycentric weights of p's projection in the triangle, on the coordinate plane that drops the
// axis the triangle's normal leans on most.
void GetTriangleBarycentrics(const Vector3f& q0, const Vector3f& q1, const Vector3f& q2, const Vector3f& p,
                             float weights[3])
{
    const Vector3f n = Cross(q1 - q0, q2 - q0);
    // Dropping the largest component of the normal keeps the projected triangle as large as
    // possible, so the division by its area stays well conditioned. A triangle lying flat in y has
    // a normal along y and is measured in x and z.
    const Vector3f a = Abs(n);
    int u = 1, v = 2; // drop x
    if (!(a.x >= a.y && a.x >= a.z))
    {
        if (a.y >= a.z)
            u = 0, v = 2; // drop y
        else
            u = 0, v = 1; // drop z
    }
    auto area = [u, v](const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
    { return (p1[u] - p0[u]) * (p2[v] - p0[v]) - (p2[u] - p0[u]) * (p1[v] - p0[v]); };
    // These are signed double areas. The factor of two and the sign of the winding cancel in the
    // ratios, so either winding gives the same weights.
    const float whole = area(q0, q1, q2);
    weights[0] = area(p, q1, q2) / whole;
    weights[1] = area(q0, p, q2) / whole;
    weights[2] = 1.0f - weights[0] - weights[1];
}
} // namespace

void LightProbes::GetOuterCellWeights(const Vector3f& position, int cell, float weights[4],
                                      float& hullParameter) const
{
    const Tetrahedron& t = m_Tetrahedra[size_t(cell)];
    const Vector3f& p0 = m_BakedPositions[size_t(t.indices[0])];
    const Vector3f& p1 = m_BakedPositions[size_t(t.indices[1])];
    const Vector3f& p2 = m_BakedPositions[size_t(t.indices[2])];
    // The hull triangles are stored so that this normal points out of the hull.
    const Vector3f n = Cross(p2 - p0, p1 - p0);
    // The normal is not normalized, so h is a scaled distance; the branch below needs only its
    // sign.
    const float h = Dot(n, position - p0);
    hullParameter = h;
    if (h < 0.0f)
    {
        // Inside the hull: leave through the inner cell across the triangle.
        weights[0] = weights[1] = weights[2] = 0.0f;
        // As the lowest weight, -1 makes FindTetrahedron choose face 3 and go on to neighbors[3].
        weights[3] = -1.0f;
        return;
    }
    float coefficients[3];
    // Unlike the inner cells, this uses the world position itself, so the fourth column must be
    // added.
    for (int row = 0; row < 3; ++row)
        coefficients[row] = t.matrix.Get(row, 0) * position.x + t.matrix.Get(row, 1) * position.y +
                            t.matrix.Get(row, 2) * position.z + t.matrix.Get(row, 3);
    float parameter = 0.0f;
    // An outer cell marked -1 solves a cubic; one with another negative mark, such as -2, solves a
    // quadratic and drops the second root.
    if (t.indices[3] == -1)
        parameter = SolveCubic(coefficients[0], coefficients[1], coefficients[2]);
    else
    {
        float second = 0.0f;
        SolveQuadratic(coefficients[0], coefficients[1], coefficients[2], parameter, second);
    }
    hullParameter = parameter;
    // Each corner slides along its own hull ray by the same parameter, which is meant to bring the
    // triangle level with the position. With parameter 2, a corner at (0, 0, 0) with ray (0, 1, 0)
    // moves to (0, 2, 0).
    const Vector3f q0 = p0 + m_HullRays[size_t(t.indices[0])] * parameter;
    const Vector3f q1 = p1 + m_HullRays[size_t(t.indices[1])] * parameter;
    const Vector3f q2 = p2 + m_HullRays[size_t(t.indices[2])] * parameter;
    GetTriangleBarycentrics(q0, q1, q2, position, weights);
    // Zero passes the walk's test, so the other three weights alone decide whether the position is
    // in this cell.
    weights[3] = 0.0f;
}

void LightProbes::FindTetrahedron(const Vector3f& position, int& index, float weights[4],
                                  float& hullParameter) const
{
    const int cells = GetCellCount();
    // A hint from another probe set, or none at all, starts the walk at the first cell.
    if (index < 0 || index >= cells)
        index = 0;
    // The limit of one step per cell ends a walk that would otherwise go round in circles.
    for (int step = 0; step < cells; ++step)
    {
        if (m_Tetrahedra[size_t(index)].indices[3] < 0)
            GetOuterCellWeights(position, index, weights, hullParameter);
        else
            GetInnerTetrahedronWeights(position, index, weights);
        // A point on a face (a probe's own position, say) may come out a rounding error outside both
        // cells that share it, and would be handed between them until the walk runs out.
        const float kOnTheFace = -1e-5f;
        if (weights[0] >= kOnTheFace && weights[1] >= kOnTheFace && weights[2] >= kOnTheFace &&
            weights[3] >= kOnTheFace)
            return;
        // Weight k falls below zero beyond the face opposite corner k, so the lowest weight shows
        // the way. Weights of 0.7, -0.4, 0.5 and 0.2 lead through neighbors[1]. Face 3 is the
        // default, also when it ties for the lowest.
        int face = 3;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            face = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            face = 1;
        else if (weights[2] < weights[3])
            face = 2;
        index = m_Tetrahedra[size_t(index)].neighbors[face];
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, int* rememberedCell,
                                            float outCoefficients[27], int& cellHint, float outWeights[4],
                                            float& outHullParameter) const
{
    // Cleared before the early returns, so that a caller without usable probes gets no light, and
    // because the blend below adds to these values.
    std::memset(outCoefficients, 0, sizeof(float) * LightProbeCoefficients::kCount);
    const int cells = GetCellCount();
    if (cells == 0 || !m_Usable)
    {
        // A hint of -1 tells the caller that no cell was used; outHullParameter is left as it was.
        cellHint = -1;
        for (int k = 0; k < 4; ++k)
            outWeights[k] = 0.0f;
        return;
    }
    // A valid hint from the caller takes precedence; the remembered cell is only the fallback.
    if ((cellHint < 0 || cellHint >= cells) && rememberedCell != nullptr)
        cellHint = *rememberedCell;
    FindTetrahedron(position, cellHint, outWeights, outHullParameter);
    if (cellHint < 0 || cellHint >= cells)
        return;
    // An object that moves little will then start its next lookup in or near the right cell.
    if (rememberedCell != nullptr)
        *rememberedCell = cellHint;
    const Tetrahedron& t = m_Tetrahedra[size_t(cellHint)];
    // The fourth index of an outer cell is a negative mark and must not be used to read a probe.
    const int corners = t.indices[3] < 0 ? 3 : 4;
    for (int k = 0; k < corners; ++k)
    {
        // Each coefficient is a weighted sum: values 2 and 6 with weights 0.75 and 0.25 give 1.5 +
        // 1.5 = 3.
        const float* probe = m_BakedCoefficients[size_t(t.indices[k])].sh;
        for (int i = 0; i < LightProbeCoefficients::kCount; ++i)
            outCoefficients[i] += outWeights[k] * probe[i];
    }
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    PPtr<LightProbes> probes;
    // The settings hold only an instance ID, which the PPtr turns into the object on return.
    probes.SetInstanceID(settings->GetLightProbesInstanceID());
    return probes;
}
