/*
 * Keeps one material per caller slot in step with a shader looked up by name: SetShader rebuilds
 * the property sheet and drops kept passes, so it runs only when the material's shader handle
 * differs from the found shader.
 */
#include "Runtime/Shaders/Materials/BuiltinShaderMaterial.h"

#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

Material* FindBuiltinShaderMaterial(PPtr<Material>& kept, const char* shaderName, const char* withoutIt)
{
    Shader* shader = FindBuiltinShader(shaderName, withoutIt);
    if (shader == nullptr)
        return nullptr;
    if (Material* material = kept)
    {
        if (material->GetShaderPPtr() != PPtr<Shader>(shader))
            material->SetShader(shader);
        return material;
    }
    Material* material = Material::CreateMaterial(shader, Object::kHideAndDontSave);
    kept = material;
    return material;
}
