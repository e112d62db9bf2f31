#pragma once
// A smooth blend from `from` to `to`: t clamped to [0, 1] and eased with t^2 (3 - 2t).

inline float SmoothStep(float from, float to, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float d = t * t * (3.0f - 2.0f * t);
    return (1.0f - d) * from + d * to;
}
