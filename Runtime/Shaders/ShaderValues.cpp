/*
 * Resolves pass values bound to a property: a float takes the first component found, a vector
 * copies four. A vector also remembers a hit in the sheet, so evaluating it again skips the
 * lookup.
 */
#include "Runtime/Shaders/ShaderValues.h"

#include "Runtime/Shaders/PropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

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
    const float* found = nullptr;
    // The remembered pointer is reused only while both the sheet's address and its serial match.
    if (properties != nullptr && properties == m_FoundSheet && properties->GetSerial() == m_FoundSheetSerial)
        found = m_FoundValues;
    else
    {
        const FastPropertyName name = PropertyNameOf(nameID);
        const ValueLookup lookup = FindVectorProperty(properties, name);
        found = lookup.values;
        // A built-in name may be answered by the device's values once there is a device.
        if (lookup.source == kPropertyFromSheet && !name.IsBuiltin())
        {
            // Results from other sources are looked up anew each time, since this sheet's serial
            // says nothing about them.
            m_FoundSheet = properties;
            m_FoundSheetSerial = properties->GetSerial();
            m_FoundValues = found;
        }
    }
    for (int i = 0; i < 4; ++i)
        out[i] = found[i];
}
