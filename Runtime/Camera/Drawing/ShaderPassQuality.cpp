/*
 * Tests the option bits a pass demands against those the current quality level grants. Both sides
 * are read afresh on each call, so a changed level counts from the next query.
 */
#include "Runtime/Camera/Drawing/ShaderPassQuality.h"

#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// The pass keeps its required options in the lower half of its light mode word.
const UInt32 kPassRequiredOptionsMask = 0xFFFF;
} // namespace

UInt32 GetActiveQualityOptions()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetQualitySettingsCount() == 0)
        return 0;
    return settings->GetCurrent().softVegetation ? kQualityOptionSoftVegetation : 0;
}

bool IsShaderPassAllowed(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    if (shader == nullptr)
        return false;
    const std::vector<ShaderPass*>& passes = shader->GetParsedForm()->GetActiveSubShader().GetPasses();
    if (passIndex < 0 || size_t(passIndex) >= passes.size())
        return false;
    const UInt32 required = passes[passIndex]->lightModeWord & kPassRequiredOptionsMask;
    // A pass that requires 0 is allowed at any level, as (x & 0) == 0; one that requires 1 is
    // refused while the active options are 0.
    return (GetActiveQualityOptions() & required) == required;
}
