#pragma once
// ShaderFloatValue and ShaderVectorValue: pass values that are either literals or bound to a shader
// property. They belong with the shader passes; until those and the property sheets exist, this seam
// gives the device's *FromValues operations their values: a literal evaluates to itself, and a value
// bound to a property, with no property sheet code to look it up in, evaluates to its literal (the
// parser's default for it).

class ShaderPropertySheet;

struct ShaderFloatValue
{
    float val = 0.0f;
    int nameID = -1; // FastPropertyName index; -1: the value is a literal

    float Evaluate(const ShaderPropertySheet*) const { return val; }
};

struct ShaderVectorValue
{
    ShaderFloatValue components[4];
    int nameID = -1; // property bound to the whole vector; -1: none

    void Evaluate(const ShaderPropertySheet* properties, float out[4]) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = components[i].Evaluate(properties);
    }
};
