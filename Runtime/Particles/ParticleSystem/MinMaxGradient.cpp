/*
 * Picks a colour by state from constants or gradients, blending by the random weight where there
 * are two, and prepares the gradients for the faster loops.
 */
#include "Runtime/Particles/ParticleSystem/MinMaxGradient.h"

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, UInt32 r8) const
{
    switch (minMaxState)
    {
    case kMinMaxGradientColor:
        return maxColor;
    case kMinMaxGradientGradient:
        return maxGradient.Evaluate(t);
    case kMinMaxGradientTwoColors:
        return LerpColor32(minColor, maxColor, r8);
    // State 3 and any value outside the enum end here.
    default:
        return LerpColor32(minGradient.Evaluate(t), maxGradient.Evaluate(t), r8);
    }
}

void MinMaxGradient::BuildOptimized(OptimizedMinMaxGradient& out) const
{
    maxGradient.InitializeOptimized(out.max);
    // In other states out.min is left untouched, so EvaluateTwoGradients mustn't be used on it.
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.InitializeOptimized(out.min);
}
