/*
 * Prepare copies or builds the upper and lower polynomials of a curve and integrates them in
 * place; the two evaluators then read that pair at a time t. The flag and order that Prepare
 * stores select the pair and the evaluating call, so Prepare has to run before an evaluation and
 * again after the curve changes.
 */
#include "Runtime/Particles/ParticleSystem/IntegratedMinMaxCurve.h"

void IntegratedMinMaxCurve::Prepare(const MinMaxCurve& curve, bool useOptimized, Order order)
{
    m_Optimized = useOptimized;
    m_Order = order;
    if (useOptimized)
    {
        // These polynomials already carry the curve's scalar. Integration works on the copies, so
        // the curve keeps its plain form.
        m_OptimizedMax = curve.maxPolynomial;
        m_OptimizedMin = curve.minPolynomial;
        if (order == kOnce)
        {
            m_OptimizedMax.Integrate();
            m_OptimizedMin.Integrate();
        }
        else
        {
            m_OptimizedMax.DoubleIntegrate();
            m_OptimizedMin.DoubleIntegrate();
        }
        return;
    }
    // Built straight from the keyframes, which are unscaled, hence the scalar as multiplier.
    curve.BuildPolynomialCurves(m_Max, m_Min, curve.scalar);
    if (order == kOnce)
    {
        m_Max.Integrate();
        m_Min.Integrate();
    }
    else
    {
        m_Max.DoubleIntegrate();
        m_Min.DoubleIntegrate();
    }
}

float IntegratedMinMaxCurve::EvaluateMax(float t) const
{
    if (m_Optimized)
        return m_Order == kOnce ? m_OptimizedMax.EvaluateIntegrated(t) : m_OptimizedMax.EvaluateDoubleIntegrated(t);
    return m_Order == kOnce ? m_Max.EvaluateIntegrated(t) : m_Max.EvaluateDoubleIntegrated(t);
}

float IntegratedMinMaxCurve::EvaluateMin(float t) const
{
    if (m_Optimized)
        return m_Order == kOnce ? m_OptimizedMin.EvaluateIntegrated(t) : m_OptimizedMin.EvaluateDoubleIntegrated(t);
    return m_Order == kOnce ? m_Min.EvaluateIntegrated(t) : m_Min.EvaluateDoubleIntegrated(t);
}
