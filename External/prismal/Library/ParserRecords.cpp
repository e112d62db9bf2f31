/*
 * Fills in the starting values of the parse records, and keeps the channel table and its two bit
 * masks in step as bindings are added.
 */
#include "External/prismal/Library/ParserRecords.h"

#include "Runtime/GfxDevice/FastPropertyName.h"

ParserBindings::ParserBindings()
{
    for (int& channel : channels)
        channel = -1;
}

void ParserBindings::Bind(int channel, int target)
{
    // The index is not checked, so target must lie in 0 to 28. Starting from empty masks, Bind(0,
    // 1) gives targetMask 2 and sourceMask 1.
    channels[target] = channel;
    targetMask |= 1u << target;
    if (channel >= 0)
        sourceMask |= 1u << channel;
}

ParserSubProgram::ParserSubProgram() = default;

ParserState ParserState::MakeRoot()
{
    ParserState root;
    for (ShaderVectorValue* value : {&root.color, &root.diffuse, &root.ambient, &root.specular, &root.emission})
        value->components[3].val = 1.0f;
    root.fogStart.nameID = MakeFastPropertyName("zelta_FogStart").index;
    root.fogEnd.nameID = MakeFastPropertyName("zelta_FogEnd").index;
    root.fogDensity.nameID = MakeFastPropertyName("zelta_FogDensity").index;
    root.fogColor.nameID = MakeFastPropertyName("zelta_FogColor").index;
    return root;
}
