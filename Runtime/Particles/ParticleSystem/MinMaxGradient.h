#pragma once
// MinMaxGradient: a colour parameter that is a constant colour, a gradient, or a random blend between
// two colours or two gradients (the blend weight r8 is 0..255). OptimizedMinMaxGradient holds the
// precomputed forms the per-particle colour loops evaluate.

#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3
};

struct OptimizedMinMaxGradient
{
    OptimizedGradient max; // of maxGradient
    OptimizedGradient min; // of minGradient, built in state 3 only

    // State 1 evaluates max; state 3 blends min toward max by r8.
    ColorRGBA32 EvaluateGradient(float t) const { return max.Evaluate(t); }
    ColorRGBA32 EvaluateTwoGradients(float t, UInt32 r8) const
    {
        return LerpColor32(min.Evaluate(t), max.Evaluate(t), r8);
    }
};

class MinMaxGradient
{
public:
    MinMaxGradient();

    ColorRGBA32 Evaluate(float t, UInt32 r8) const;
    void BuildOptimized(OptimizedMinMaxGradient& out) const;

    // Serialized as "MinMaxGradient": "maxGradient", "minGradient", "minColor", "maxColor",
    // "minMaxState", then 4-byte alignment.
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    SInt16 minMaxState;
};
