#pragma once
// ShaderFloatValue and ShaderVectorValue: pass values (fog, material colours, alpha reference ...) that
// are either literals or bound to a shader property, looked up in a property sheet when the pass is
// applied.

#include "Runtime/Utilities/BaseTypes.h"

class ShaderPropertySheet;

struct ShaderFloatValue
{
    float val = 0.0f;
    int nameID = -1; // FastPropertyName index; -1: the value is a literal

    // The literal, or the property's value (built-in, sheet, global sheet, else 0). Inline: every pass
    // applied evaluates a dozen of these, most of them literals.
    float Evaluate(const ShaderPropertySheet* properties) const
    {
        return nameID == -1 ? val : EvaluateProperty(properties);
    }
    // A literal, or bound to a property that `properties` itself holds (not a built-in or global value):
    // such a value changes only with the sheet.
    bool ComesFromSheet(const ShaderPropertySheet* properties) const;

private:
    float EvaluateProperty(const ShaderPropertySheet* properties) const;
};

struct ShaderVectorValue
{
    ShaderFloatValue components[4];
    int nameID = -1; // property bound to the whole vector; -1: none

    // The whole-vector property's value when one is bound, else each component evaluated. Literals
    // (-1 has every bit set, so the ids' AND is -1 only when all are) are copied in place.
    void Evaluate(const ShaderPropertySheet* properties, float out[4]) const
    {
        if ((nameID & components[0].nameID & components[1].nameID & components[2].nameID &
             components[3].nameID) == -1)
        {
            for (int i = 0; i < 4; ++i)
                out[i] = components[i].val;
            return;
        }
        EvaluateProperty(properties, out);
    }
    // As ShaderFloatValue::ComesFromSheet, for the whole vector or each component.
    bool ComesFromSheet(const ShaderPropertySheet* properties) const;

private:
    void EvaluateProperty(const ShaderPropertySheet* properties, float out[4]) const;
    const float* FindAndKeep(const ShaderPropertySheet* properties) const;
    void EvaluateComponents(const ShaderPropertySheet* properties, float out[4]) const;

    // The whole-vector property's values in the sheet it was last found in. A sheet only ever adds
    // entries and never moves them, so while the sheet lives the name is found there, at that place,
    // holding its current value. Main thread only, as applying passes is.
    mutable const ShaderPropertySheet* m_FoundSheet = nullptr;
    mutable UInt64 m_FoundSheetSerial = 0;
    mutable const float* m_FoundValues = nullptr;
};
