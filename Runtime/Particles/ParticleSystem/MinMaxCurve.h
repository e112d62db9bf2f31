#pragma once
// MinMaxCurve: a module parameter that is a constant, a curve over normalized time, or a random blend
// between two curves or two constants. Curves of at most three keys from 0 to 1 are also kept as
// polynomials (isOptimized) so that per-particle evaluation never walks keyframes.

#include "Runtime/Particles/ParticleSystem/PolynomialCurve.h"

enum MinMaxCurveState
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    // The value at normalized time t with random blend r in [0, 1].
    float Evaluate(float t, float r) const
    {
        if (minMaxState == kMinMaxScalar)
            return scalar;
        if (minMaxState == kMinMaxTwoScalars)
            return EvaluateTwoScalars(r);
        if (isOptimized && (minMaxState == kMinMaxCurve || minMaxState == kMinMaxTwoCurves))
            return r * maxPolynomial.Evaluate(t) + (1.0f - r) * minPolynomial.Evaluate(t);
        return EvaluateSlow(t, r);
    }
    // The keyframe curves only: state 2 blends both, every other state gives maxCurve × scalar.
    float EvaluateSlow(float t, float r) const;

    // Both polynomials from the curves times multiplier; true only when both builds succeed.
    bool BuildPolynomials(float multiplier);
    // The same for the exact (up to eight segment) forms; false when a curve has too many segments.
    bool BuildPolynomialCurves(PolynomialCurve& maxForm, PolynomialCurve& minForm, float multiplier) const;
    bool IsProceduralCompatible() const;
    // Value range over t in [0, 1], and the ranges of the first and second integrals.
    CurveRange GetRange() const;
    CurveRange GetIntegralRange() const;
    CurveRange GetDoubleIntegralRange() const;
    bool UsesMinCurve() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars; }

    // Serialized as "MinMaxCurve": "scalar", "maxCurve", "minCurve", "minMaxState", 4-byte alignment.
    // Every read rebuilds the polynomials and records isOptimized.
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            isOptimized = BuildPolynomials(scalar);
    }

    OptimizedPolynomialCurve maxPolynomial; // maxCurve × scalar
    OptimizedPolynomialCurve minPolynomial; // minCurve (states 2, 3) or maxCurve, × scalar
    float scalar;
    SInt16 minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    float EvaluateTwoScalars(float r) const;
};
