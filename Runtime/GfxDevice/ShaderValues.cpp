#include "Runtime/GfxDevice/ShaderValues.h"

#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include <cstring>

namespace
{
FastPropertyName PropertyNameOf(int nameID)
{
    FastPropertyName name;
    name.index = nameID;
    return name;
}
} // namespace

bool ShaderFloatValue::ComesFromSheet(const ShaderPropertySheet* properties) const
{
    // A built-in name is answered by the device's values once there is a device.
    const FastPropertyName name = PropertyNameOf(nameID);
    return nameID == -1 ||
           (!name.IsBuiltin() && FindFloatProperty(properties, name).source == kPropertyFromSheet);
}

bool ShaderVectorValue::ComesFromSheet(const ShaderPropertySheet* properties) const
{
    const FastPropertyName name = PropertyNameOf(nameID);
    if (nameID != -1)
        return !name.IsBuiltin() && FindVectorProperty(properties, name).source == kPropertyFromSheet;
    for (const ShaderFloatValue& component : components)
        if (!component.ComesFromSheet(properties))
            return false;
    return true;
}

float ShaderFloatValue::EvaluateProperty(const ShaderPropertySheet* properties) const
{
    return FindFloatProperty(properties, PropertyNameOf(nameID)).values[0];
}

// Out of line, so that reading a kept place needs no register saves for the lookup's call.
__attribute__((noinline)) const float*
ShaderVectorValue::FindAndKeep(const ShaderPropertySheet* properties) const
{
    const FastPropertyName name = PropertyNameOf(nameID);
    const ValueLookup lookup = FindVectorProperty(properties, name);
    // A built-in name may be answered by the device's values once there is a device.
    if (lookup.source == kPropertyFromSheet && !name.IsBuiltin())
    {
        m_FoundSheet = properties;
        m_FoundSheetSerial = properties->GetSerial();
        m_FoundValues = lookup.values;
    }
    return lookup.values;
}

__attribute__((noinline)) void ShaderVectorValue::EvaluateComponents(const ShaderPropertySheet* properties,
                                                                     float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = components[i].Evaluate(properties);
}

void ShaderVectorValue::EvaluateProperty(const ShaderPropertySheet* properties, float out[4]) const
{
    if (nameID == -1)
    {
        EvaluateComponents(properties, out);
        return;
    }
    const float* found =
        properties != nullptr && properties == m_FoundSheet && properties->GetSerial() == m_FoundSheetSerial
            ? m_FoundValues
            : FindAndKeep(properties);
    std::memcpy(out, found, 4 * sizeof(float));
}
