/*
 * Decides which passes of a subshader are drawn for an object and when consecutive entries can
 * share a batch. AppendForwardPassEntries filters passes by light mode and required options and
 * packs each survivor into one word with its flags. Later, ForwardBatchStatesEqual compares the
 * states of two entries, and its answer is the last input of ForwardEntryBreaksBatch, which first
 * applies rules that hold whatever the states are.
 */
#include "Runtime/Camera/RenderLoops/ForwardPassSelection.h"

#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Shaders/IntShader.h"

#include <cmath>
#include <cstring>

namespace
{
bool ForwardPassIsDrawn(int lightMode, const ForwardPassSelection& selection)
{
    // In the vertex fallback at most one of the three vertex modes is drawn, chosen by whether the
    // object is lightmapped and how the lightmap is encoded.
    if (selection.vertexFallback)
    {
        switch (lightMode)
        {
        case kLightModeAlways:
            return true;
        case kLightModeVertex:
            return !selection.lightmapped;
        case kLightModeVertexLM:
            return selection.lightmapped && !selection.rgbmLightmaps;
        case kLightModeVertexLMRGBM:
            return selection.lightmapped && selection.rgbmLightmaps;
        default:
            return false;
        }
    }
    switch (lightMode)
    {
    case kLightModeAlways:
    case kLightModeForwardBase:
        return true;
    case kLightModeForwardAdd:
        return selection.addLightCount > 0;
    default:
        return false;
    }
}

bool ForwardLightsBlocksEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (a->mainLight != b->mainLight || a->addLightCount != b->addLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    // The counts are known to match here, so the comparison covers the same length in both blocks.
    // It compares pointers in order: the same lights in another order count as different.
    const int lightCount = a->addLightCount + a->vertexLightCount;
    if (std::memcmp(a->GetLights(), b->GetLights(), lightCount * sizeof(Light*)) != 0)
        return false;
    // Bit for bit: equal lighting must give equal coefficients, and a NaN never matches.
    if (std::memcmp(a->sh, b->sh, sizeof(a->sh)) != 0)
        return false;
    return std::fabs(a->lastAddLightBlend - b->lastAddLightBlend) < 1e-6f &&
           std::fabs(a->lastVertexLightBlend - b->lastVertexLightBlend) < 1e-6f;
}
} // namespace

int AppendForwardPassEntries(int objectIndex, const SubShader& subShader,
                             const ForwardPassSelection& selection, ForwardPassEntries& entries)
{
    UInt32 drawn[256];
    int drawnCount = 0;
    const std::vector<ShaderPass*>& passes = subShader.GetPasses();
    const int passCount = std::min<int>(subShader.GetPassCount(), 256);
    for (int i = 0; i < passCount; ++i)
    {
        const UInt32 word = passes[i]->lightModeWord;
        // The upper half of the word is the light mode, the lower half the required options. A
        // word of 0x00030005 means mode 3 and options 5; with an options mask of 1, 5 & 1 = 1 is
        // not 5 and the pass is skipped.
        const int lightMode = int(word >> 16);
        const UInt32 required = word & 0xFFFF;
        if ((required & selection.optionsMask) != required || !ForwardPassIsDrawn(lightMode, selection))
            continue;
        drawn[drawnCount++] = UInt32(i) | (UInt32(lightMode) << kPassLightModeShift);
    }
    // The flag depends on the final count, so entries are written in a second loop. Three drawn
    // passes all carry it and the first also gets the first bit; a single pass gets only the first
    // bit.
    const UInt32 twoOrMore = drawnCount >= 2 ? UInt32(kPassTwoOrMoreBit) : 0u;
    for (int i = 0; i < drawnCount; ++i)
    {
        const UInt32 first = i == 0 ? UInt32(kPassFirstBit) : 0u;
        entries.push_back(ForwardPassEntry{objectIndex, drawn[i] | twoOrMore | first});
    }
    return drawnCount;
}

bool ForwardBatchStatesEqual(const ForwardBatchState& a, const ForwardBatchState& b)
{
    // Scale and fade are compared with a tolerance, the fade to within a sixteenth, so tiny
    // differences do not split a batch; the rest must match exactly, apart from the blends inside
    // the light blocks.
    return a.rendererType == b.rendererType && a.transformType == b.transformType &&
           std::fabs(a.invScale - b.invScale) < 1e-6f && std::fabs(a.lodFade - b.lodFade) < 0.0625f &&
           a.material == b.material && a.shader == b.shader && a.subShaderIndex == b.subShaderIndex &&
           a.lightMode == b.lightMode && a.passIndex == b.passIndex &&
           a.receivesMainShadow == b.receivesMainShadow && a.lightmapIndex == b.lightmapIndex &&
           a.lightmapST == b.lightmapST && ForwardLightsBlocksEqual(a.lights, b.lights);
}

bool ForwardEntryBreaksBatch(const ForwardPassEntry& entry, bool staticallyBatched, bool leftoversMode,
                             bool castsMainShadow, bool sameStateAsPrevious)
{
    // Static batching lifts this rule and the shadow caster rule below, but not the one for
    // additive passes, which always break.
    if (!staticallyBatched && (entry.HasTwoOrMore() || leftoversMode))
        return true;
    if (entry.GetLightMode() == kLightModeForwardAdd)
        return true;
    if (!staticallyBatched && castsMainShadow)
        return true;
    return !sameStateAsPrevious;
}
