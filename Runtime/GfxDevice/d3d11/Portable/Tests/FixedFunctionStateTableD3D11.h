#pragma once
// Fixed-function states for the generator's tests, shared by the portable tests (vkd3d-compiler) and the
// Winelib program (Wine's shader creation at 11.0 and 10.0): combiner words and one table that walks
// every field through its values in a single pass instead of the full product.
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"

#include <vector>

namespace ff_state_table
{
// Combiner words: operation code, sources (kind | operand << 2), scale.
inline UInt32 Combiner(int operation, int source0, int source1, int scale = 1)
{
    return UInt32(scale) << 24 | UInt32(source0) << 16 | UInt32(operation) << 8 | UInt32(source1);
}
// Three-source form: operation index into [5, 8, 10, 9], source 2 kind and operand selector.
inline UInt32 Combiner3(int operationIndex, int source0, int source1, int kind2, int selector2, int scale = 1)
{
    return UInt32(scale) << 24 | UInt32(source0) << 16 | 0x8000 | UInt32(operationIndex) << 13 |
           UInt32(selector2) << 11 | UInt32(kind2) << 8 | UInt32(source1);
}
constexpr int kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3;
constexpr int kAlpha = 1 << 2, kOneMinusColor = 2 << 2, kOneMinusAlpha = 3 << 2;

// How the stage samples: 0 2D, 1 cube, 2 3D, 3 projected 2D.
inline void SetStageSampling(FixedFunctionStateD3D11& state, int stage, int kind)
{
    if (kind == 1)
        state.cubeStageMask |= 1u << stage;
    else if (kind == 2)
        state.volumeStageMask |= 1u << stage;
    else if (kind == 3)
        state.projectedStageMask |= 1u << stage;
}

// Eighteen states. Across the rows: lights 0-8 (with and without specular, lighting off now and then),
// colour-material modes 0-2, vertex or constant colour, stage counts 0-8, alpha functions 0-8 and fog
// modes 0-3. Across all the stages of all the rows (72): every texgen mode 0-12, 2D, cube, 3D and
// projected sampling, the eleven two-source operations and the four three-source forms, each scale,
// every source kind and operand, and equal or separate colour and alpha combiners.
inline std::vector<FixedFunctionStateD3D11> MakeFixedFunctionStateTable()
{
    static const int kScales[3] = {1, 2, 4};
    std::vector<FixedFunctionStateD3D11> states;
    int stage = 0; // counts the stages of all rows
    for (int row = 0; row < 18; ++row)
    {
        FixedFunctionStateD3D11 state;
        state.lightingEnabled = row % 6 != 5;
        state.specularEnabled = state.lightingEnabled && row % 2 == 0;
        state.lightCount = state.lightingEnabled ? row % 9 : 0;
        state.colorMaterialMode = row % 3;
        state.noVertexColor = row % 4 == 3;
        state.stageCount = (row * 5) % 9;
        state.alphaTestFunction = row % 9;
        state.fogMode = row % 4;
        for (int i = 0; i < state.stageCount; ++i, ++stage)
        {
            state.SetTexGen(i, stage % 13);
            const int source0 = stage % 4 | ((stage / 4) % 4) << 2;
            const int source1 = (stage + 1) % 4 | ((stage / 16) % 4) << 2;
            const int scale = kScales[(stage / 15) % 3];
            const int form = stage % 15;
            state.colorCombiners[i] =
                form < 11 ? Combiner(form, source0, source1, scale)
                          : Combiner3(form - 11, source0, source1, (stage + 2) % 4, (stage / 3) % 4, scale);
            state.alphaCombiners[i] = stage % 2 == 0 ? state.colorCombiners[i]
                                                     : Combiner((stage + 7) % 11, source1, source0, scale);
            SetStageSampling(state, i, stage % 4);
        }
        states.push_back(state);
    }
    return states;
}
} // namespace ff_state_table
