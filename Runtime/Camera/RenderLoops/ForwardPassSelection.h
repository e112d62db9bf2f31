#pragma once
// Which passes of an object's subshader the forward loop draws, and when consecutive pass entries may
// share one run of device state.

#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/Math/Vector4.h"

class SubShader;
struct ForwardLightsBlock;

struct ForwardPassSelection
{
    bool vertexFallback; // the shader has no forward subshader: draw its vertex-lit passes
    bool lightmapped;
    bool rgbmLightmaps; // the device decodes RGBM lightmaps in the fixed-function path
    int addLightCount;  // additional per-pixel lights of the object's light record
    UInt32 optionsMask; // bit 0: the quality level has soft vegetation
};

// Appends one entry per drawn pass, in pass order: the first carries kPassFirstBit, and every entry
// of an object with two or more drawn passes kPassTwoOrMoreBit. "FORWARDADD" without additional
// lights draws nothing. Answers how many were appended.
int AppendForwardPassEntries(int objectIndex, const SubShader& subShader,
                             const ForwardPassSelection& selection, ForwardPassEntries& entries);

// What must stay equal for an entry to continue the previous one's run.
struct ForwardBatchState
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    const void* material;
    const void* shader;
    int subShaderIndex;
    int lightMode;
    int passIndex;
    const ForwardLightsBlock* lights;
    bool receivesMainShadow;
    int lightmapIndex;
    Vector4f lightmapST;
};

// Scales may differ by 1e-6 and fades by 0.0625; the light records compare by content.
bool ForwardBatchStatesEqual(const ForwardBatchState& a, const ForwardBatchState& b);

// True when the entry starts a new run: an unbatched object with two or more passes (or any unbatched
// object handed back by the deferred loop), every additional-light pass, an unbatched shadow caster
// while there is a main shadow light, or a state different from the previous entry's.
bool ForwardEntryBreaksBatch(const ForwardPassEntry& entry, bool staticallyBatched, bool leftoversMode,
                             bool castsMainShadow, bool sameStateAsPrevious);
