#pragma once
// The first or second integral of a MinMaxCurve over normalized time, prepared once per call and then
// evaluated per particle as a random blend of the integrated upper and lower curves. Curves that have
// their two-segment polynomials use those; the others the up-to-eight-segment forms of their keys.

#include "Runtime/Particles/ParticleSystem/MinMaxCurve.h"

class IntegratedMinMaxCurve
{
public:
    enum Order
    {
        kOnce,
        kTwice
    };

    // useOptimized: the caller's choice (modules with several curves take the fast forms only when all
    // of them have them).
    void Prepare(const MinMaxCurve& curve, bool useOptimized, Order order);

    // Upper integral × r + lower integral × (1 − r) at t.
    float Evaluate(float t, float r) const
    {
        return EvaluateMax(t) * r + EvaluateMin(t) * (1.0f - r);
    }

private:
    float EvaluateMax(float t) const;
    float EvaluateMin(float t) const;

    bool m_Optimized = false;
    Order m_Order = kOnce;
    OptimizedPolynomialCurve m_OptimizedMax, m_OptimizedMin;
    PolynomialCurve m_Max, m_Min;
};
