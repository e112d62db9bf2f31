#include "Runtime/Math/Gradient.h"

#include <utility>

namespace
{
const UInt16 kLastTime = 65535;

// Counts stored in data may be out of range; never index past the key arrays.
int UsedKeys(UInt8 count)
{
    const int maxKeys = GradientNEW::kMaxNumKeys;
    return count < maxKeys ? count : maxKeys;
}

// Index of the first key i >= 1 whose time is at or after t (t already clamped), or 0 when none is.
int FindSegment(const UInt16* times, int count, UInt32 t)
{
    for (int i = 1; i < count; ++i)
        if (times[i] >= t)
            return i;
    return 0;
}

// 8-bit fraction (0..256) of t between times[i-1] and times[i]; a zero span counts as 1.
UInt32 SegmentFraction(const UInt16* times, int i, UInt32 t)
{
    UInt32 span = static_cast<UInt32>(times[i]) - times[i - 1];
    if (span == 0)
        span = 1;
    return (((t - times[i - 1]) << 16) / span) >> 8;
}

// At most kMaxNumKeys keys are taken; none without a key array or with a negative count.
int TakenKeyCount(const void* keys, int count)
{
    if (keys == nullptr || count < 0)
        return 0;
    return count > GradientNEW::kMaxNumKeys ? int(GradientNEW::kMaxNumKeys) : count;
}

// Bubble sort by time: stable, and the key arrays are tiny. swapPayload(j) exchanges whatever belongs
// to keys j and j + 1 besides their times.
template <typename SwapPayload> void SortKeysByTime(UInt16* times, int count, SwapPayload swapPayload)
{
    for (int pass = 0; pass < count - 1; ++pass)
        for (int j = 0; j < count - 1 - pass; ++j)
            if (times[j] > times[j + 1])
            {
                std::swap(times[j], times[j + 1]);
                swapPayload(j);
            }
}

UInt32 ClampTime(UInt32 t, const UInt16* times, int count)
{
    if (t < times[0])
        t = times[0];
    if (t > times[count - 1])
        t = times[count - 1];
    return t;
}
} // namespace

ColorRGBA32 LerpColor32(ColorRGBA32 c0, ColorRGBA32 c1, UInt32 f)
{
    UInt32 a = c0.AsUInt32();
    UInt32 b = c1.AsUInt32();
    UInt32 lo0 = a & 0x00FF00FFu;
    UInt32 lo1 = b & 0x00FF00FFu;
    UInt32 redBlue = ((((lo1 - lo0) * f) >> 8) + lo0) & 0x00FF00FFu;
    UInt32 hi0 = a & 0xFF00FF00u;
    UInt32 greenAlpha = ((((b >> 8) & 0x00FF00FFu) - (hi0 >> 8)) * f + hi0) & 0xFF00FF00u;
    return ColorRGBA32::FromUInt32(redBlue | greenAlpha);
}

ColorRGBA32 OptimizedGradient::Evaluate(float time) const
{
    if (keyCount < 2)
        return ColorRGBA32(255, 255, 255, 255);
    UInt32 t = NormalizedToWord(time);
    if (t < times[0])
        t = times[0];
    if (t > times[keyCount - 1])
        t = times[keyCount - 1];
    for (int i = 1; i < keyCount; ++i)
        if (times[i] >= t)
            return LerpColor32(colors[i - 1], colors[i], ((t - times[i - 1]) * invSpans[i]) >> 16);
    return ColorRGBA32(255, 255, 255, 255);
}

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = kLastTime;
    m_AlphaTimes[1] = kLastTime;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetColorKeys(const GradientColorKey* keys, int count)
{
    count = TakenKeyCount(keys, count);
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].r = NormalizedToByte(keys[i].color.r);
        m_Keys[i].g = NormalizedToByte(keys[i].color.g);
        m_Keys[i].b = NormalizedToByte(keys[i].color.b);
        m_ColorTimes[i] = static_cast<UInt16>(NormalizedToWord(keys[i].time));
    }

    if (count < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1] = m_Keys[0];
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = kLastTime;
        return;
    }

    m_NumColorKeys = static_cast<UInt8>(count);
    // The alpha bytes belong to the alpha keys and stay where they are.
    SortKeysByTime(m_ColorTimes, count,
                   [this](int j)
                   {
                       std::swap(m_Keys[j].r, m_Keys[j + 1].r);
                       std::swap(m_Keys[j].g, m_Keys[j + 1].g);
                       std::swap(m_Keys[j].b, m_Keys[j + 1].b);
                   });
}

void GradientNEW::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    count = TakenKeyCount(keys, count);
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].a = NormalizedToByte(keys[i].alpha);
        m_AlphaTimes[i] = static_cast<UInt16>(NormalizedToWord(keys[i].time));
    }

    if (count < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = kLastTime;
        return;
    }

    m_NumAlphaKeys = static_cast<UInt8>(count);
    SortKeysByTime(m_AlphaTimes, count, [this](int j) { std::swap(m_Keys[j].a, m_Keys[j + 1].a); });
}

void GradientNEW::SetKeys(const GradientColorKey* colorKeys, int numColorKeys,
                          const GradientAlphaKey* alphaKeys, int numAlphaKeys)
{
    SetColorKeys(colorKeys, numColorKeys);
    SetAlphaKeys(alphaKeys, numAlphaKeys);
}

ColorRGBA32 GradientNEW::Evaluate(float time) const
{
    ColorRGBA32 result(255, 255, 255, 255);
    UInt32 t = NormalizedToWord(time);

    int numColorKeys = UsedKeys(m_NumColorKeys);
    if (numColorKeys >= 2)
    {
        UInt32 tc = ClampTime(t, m_ColorTimes, numColorKeys);
        int i = FindSegment(m_ColorTimes, numColorKeys, tc);
        if (i > 0)
            result = LerpColor32(m_Keys[i - 1], m_Keys[i], SegmentFraction(m_ColorTimes, i, tc));
    }

    int numAlphaKeys = UsedKeys(m_NumAlphaKeys);
    if (numAlphaKeys >= 2)
    {
        UInt32 ta = ClampTime(t, m_AlphaTimes, numAlphaKeys);
        int i = FindSegment(m_AlphaTimes, numAlphaKeys, ta);
        if (i > 0)
        {
            UInt32 f = SegmentFraction(m_AlphaTimes, i, ta);
            UInt32 a0 = m_Keys[i - 1].a;
            UInt32 a1 = m_Keys[i].a;
            // Unsigned wrap-around keeps the low byte right for a falling alpha too.
            result.a = static_cast<UInt8>(a0 + (((a1 - a0) * f) >> 8));
        }
    }
    return result;
}

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    UInt32 times[2 * kMaxNumKeys];
    int count = 0;
    int numColorKeys = UsedKeys(m_NumColorKeys);
    int numAlphaKeys = UsedKeys(m_NumAlphaKeys);
    for (int i = 0; i < numColorKeys; ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < numAlphaKeys; ++i)
        times[count++] = m_AlphaTimes[i];

    // A later duplicate is overwritten by the last entry and the list shortened; the check repeats at
    // the same position since the moved-in time may be a duplicate too.
    for (int i = 0; i < count; ++i)
    {
        int j = i + 1;
        while (j < count)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    for (int pass = 0; pass < count - 1; ++pass)
        for (int j = 0; j < count - 1 - pass; ++j)
            if (times[j] > times[j + 1])
                std::swap(times[j], times[j + 1]);

    out.keyCount = count;
    for (int j = 0; j < 16; ++j)
    {
        out.times[j] = j < count ? times[j] : 0;
        out.colors[j] =
            j < count ? Evaluate(static_cast<float>(times[j]) / 65535.0f) : ColorRGBA32(0, 0, 0, 0);
        out.invSpans[j] = 0;
    }
    for (int i = 1; i < count; ++i)
    {
        UInt32 span = times[i] - times[i - 1];
        out.invSpans[i] = 0x1000000u / (span == 0 ? 1u : span) + 1u;
    }
}

void GradientNEW::RepairKeyCountsAfterRead()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1] = m_Keys[0];
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}
