#pragma once
// ShaderFloatValue and ShaderVectorValue: pass values (fog, material colours, alpha reference ...) that
// are either literals or bound to a shader property, looked up in a property sheet when the pass is
// applied.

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

private:
    float EvaluateProperty(const ShaderPropertySheet* properties) const;
};

struct ShaderVectorValue
{
    ShaderFloatValue components[4];
    int nameID = -1; // property bound to the whole vector; -1: none

    // The whole-vector property's value when one is bound, else each component evaluated.
    void Evaluate(const ShaderPropertySheet* properties, float out[4]) const
    {
        if (nameID != -1)
        {
            EvaluateProperty(properties, out);
            return;
        }
        for (int i = 0; i < 4; ++i)
            out[i] = components[i].Evaluate(properties);
    }

private:
    void EvaluateProperty(const ShaderPropertySheet* properties, float out[4]) const;
};
