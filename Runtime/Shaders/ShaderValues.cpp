#include "Runtime/Shaders/ShaderValues.h"

#include "Runtime/Shaders/PropertyLookup.h"

namespace
{
FastPropertyName PropertyNameOf(int nameID)
{
    FastPropertyName name;
    name.index = nameID;
    return name;
}
} // namespace

float ShaderFloatValue::EvaluateProperty(const ShaderPropertySheet* properties) const
{
    return FindFloatProperty(properties, PropertyNameOf(nameID)).values[0];
}

void ShaderVectorValue::EvaluateProperty(const ShaderPropertySheet* properties, float out[4]) const
{
    if (nameID == -1)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = components[i].Evaluate(properties);
        return;
    }
    const float* found = FindVectorProperty(properties, PropertyNameOf(nameID)).values;
    for (int i = 0; i < 4; ++i)
        out[i] = found[i];
}
