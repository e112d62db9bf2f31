#pragma once
// A light-probe set with a single cell, small enough to know every blend by heart.

#include "Runtime/Camera/Lighting/LightProbes.h"

#include <vector>

// Probes on the unit axes and at the origin, probe k lit only in coefficient k + 3; at (x, y, z) inside
// the cell the weights are x, y, z and 1 - x - y - z. The caller deletes it.
inline LightProbes& MakeOneCellLightProbes()
{
    LightProbes& probes = *static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes)));
    std::vector<LightProbeCoefficients> coefficients(4);
    for (size_t k = 0; k < 4; ++k)
        coefficients[k].sh[k + 3] = 1.0f;
    Tetrahedron cell;
    for (int k = 0; k < 4; ++k)
        cell.indices[k] = k;
    for (int row = 0; row < 3; ++row)
        cell.matrix.Get(row, row) = 1.0f;
    probes.SetData({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}, coefficients,
                   {cell}, std::vector<Vector3f>(4, Vector3f(0, 0, 0)));
    return probes;
}
