/*
 * Turns a time-sorted list of keys into values: a lookup finds the segment holding a time and
 * expands its cubic into a cache, and later lookups inside the same time window only run the
 * polynomial. Evaluate and EvaluateClamp keep separate caches, and the index of the last segment
 * found is where the next search starts. Editing methods keep the keys sorted and invalidate both
 * caches, since a cached polynomial would otherwise outlive the keys it came from. The free
 * functions that cut, merge or stretch whole curves write keys through GetKeys and therefore call
 * InvalidateCache themselves.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include "Runtime/Animation/WrapMode.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cmath>

// Contents: per-component access · segment search · segment polynomial and evaluation · editing ·
// quaternion continuity · free functions.

// ================================================================================================
// Per-component access: the curve treats every value type as a short row of floats.
// ================================================================================================
namespace
{
// Left undefined on purpose of the specialisations below: a value type without its own row count
// and accessors fails to compile instead of being treated wrongly.
template <class T> struct CurveValue;
template <> struct CurveValue<float>
{
    static constexpr int kCount = 1;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
    static constexpr bool kWholeStep = false;
};
template <> struct CurveValue<Vector3f>
{
    static constexpr int kCount = 3;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
    static constexpr bool kWholeStep = false;
};
template <> struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
    // A quaternion holds whole: stepping some of its components would leave a meaningless rotation.
    static constexpr bool kWholeStep = true;
};

// Writes each component explicitly because a default-initialised float holds no defined value. For
// a quaternion this gives four zeros, not the identity rotation.
template <class T> T ZeroCurveValue()
{
    T v;
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        CurveValue<T>::At(v, c) = 0.0f;
    return v;
}

// An infinite slope on either side of the segment is enough to make it a step. Only +infinity
// matches; -infinity does not compare equal to kInfinity.
template <class T> bool IsStepComponent(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, int c)
{
    return CurveValue<T>::At(left.outSlope, c) == kInfinity ||
           CurveValue<T>::At(right.inSlope, c) == kInfinity;
}

template <class T> bool IsStepAnyComponent(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right)
{
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        if (IsStepComponent(left, right, c))
            return true;
    return false;
}

// Whether component c of the value on segment left..right holds the left key's value.
template <class T> bool IsStepValue(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, int c)
{
    return CurveValue<T>::kWholeStep ? IsStepAnyComponent(left, right) : IsStepComponent(left, right, c);
}

// a / b, or 0 when b is too small to divide by.
float CurveSafeDivide(float a, float b)
{
    return Abs(b) > 0.00001f ? a / b : 0.0f;
}

template <class T> T CurveValueDivide(const T& a, float b)
{
    T r;
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        CurveValue<T>::At(r, c) = CurveSafeDivide(CurveValue<T>::At(a, c), b);
    return r;
}

template <class T> bool KeyTimeLess(const KeyframeTpl<T>& key, float t)
{
    return key.time < t;
}
} // namespace

// ================================================================================================
// Segment search
// ================================================================================================
template <class T> std::pair<int, int> AnimationCurveTpl<T>::FindSegment(int hint, float t) const
{
    const int n = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    // The unsigned comparison rejects a negative hint, a hint past the end and an empty curve in
    // one test.
    if (unsigned(hint) < unsigned(n))
    {
        // Playback usually moves a little at a time, so up to three segments either side of the
        // hint are tried before the binary search. The tests use the same on-a-key rule as
        // upper_bound, so the hint changes the cost and not the answer.
        if (keys[hint].time < t)
        {
            for (int k = 0; k < 3; ++k)
                if (hint + k + 1 < n && keys[hint + k + 1].time > t)
                    return {hint + k, std::min(hint + k + 1, n - 1)};
        }
        else
        {
            for (int k = 0; k < 3; ++k)
            {
                const int j = hint - k;
                if (j >= 0 && keys[j].time <= t)
                    return {j, std::min(j + 1, n - 1)};
            }
        }
    }
    const int p =
        int(std::upper_bound(keys, keys + n, t, [](float v, const Keyframe& key) { return v < key.time; }) -
            keys);
    // p is the first key later than t, so the segment starts one before it. The clamps keep both
    // indices on real keys when p is 0 or n.
    return {std::max(p - 1, 0), std::min(p, n - 1)};
}

template <class T> int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int n = GetKeyCount();
    if (n == 0 || m_Curve[0].time >= t || t >= m_Curve[size_t(n - 1)].time)
        return -1;
    // lower_bound finds the first key at or after t, so a t on an inner key gives the segment that
    // ends there: keys 0, 1, 2 and t = 1 give 0, where FindSegment would start at 1.
    const int p = int(std::lower_bound(m_Curve.begin(), m_Curve.end(), t, KeyTimeLess<T>) - m_Curve.begin());
    return std::clamp(p - 1, 0, n - 2);
}

// Unlike the overload without a hint, a t outside the range yields the first or last segment
// instead of -1. A t exactly on a key may give the segment on either side of it, depending on the
// path taken, so callers compare t with both end keys. At least two keys are needed for the result
// plus one to be a key as well.
template <class T> int AnimationCurveTpl<T>::FindIndex(int& hint, float t) const
{
    const int n = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    if (unsigned(hint) < unsigned(n))
    {
        // The three-key margin lets the loop read ahead without a bounds test on each pass; near
        // the ends of the list the binary search below takes over.
        if (keys[hint].time < t && hint + 3 < n)
        {
            for (int k = 0; k < 3; ++k)
                if (t < keys[hint + k + 1].time)
                    return hint = hint + k;
        }
        else if (keys[hint].time >= t && hint - 3 >= 0)
        {
            for (int k = 0; k < 3; ++k)
                if (keys[hint - k - 1].time < t)
                    return hint = hint - k - 1;
        }
    }
    const int p = int(std::lower_bound(keys, keys + n, t, KeyTimeLess<T>) - keys);
    return hint = std::clamp(p - 1, 0, std::max(n - 2, 0));
}

// On a tie the earlier key wins. A t past the last key gives the last index, which is -1 for an
// empty curve.
template <class T> int AnimationCurveTpl<T>::FindClosestKeyIndex(float t) const
{
    const int n = GetKeyCount();
    const int p = int(std::lower_bound(m_Curve.begin(), m_Curve.end(), t, KeyTimeLess<T>) - m_Curve.begin());
    if (p == n)
        return n - 1;
    const int q = std::max(p - 1, 0);
    return Abs(m_Curve[size_t(q)].time - t) <= Abs(m_Curve[size_t(p)].time - t) ? q : p;
}

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range lets a caller tell an empty curve from one with a single key, whose two
    // ends are equal.
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

// ================================================================================================
// Segment polynomial and evaluation
// ================================================================================================
template <class T>
void AnimationCurveTpl<T>::CalculateSegmentCache(Cache& cache, int left, int right, float timeOffset) const
{
    const Keyframe& l = m_Curve[size_t(left)];
    const Keyframe& r = m_Curve[size_t(right)];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    // Only the divisor is raised to the minimum length; cache.timeEnd above keeps the real key
    // time, so the window never reaches into the next segment.
    float dx = r.time - l.time;
    if (dx < kMinSegmentLength)
        dx = kMinSegmentLength;
    const float k = 1.0f / (dx * dx);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        const float value = CurveValue<T>::At(l.value, c);
        const float outSlope = CurveValue<T>::At(l.outSlope, c);
        float& a = CurveValue<T>::At(cache.coeff[0], c);
        float& b = CurveValue<T>::At(cache.coeff[1], c);
        float& cc = CurveValue<T>::At(cache.coeff[2], c);
        CurveValue<T>::At(cache.coeff[3], c) = value;
        // The constant term is already set, so zeroing the other three holds the left value. The
        // right key's value appears from timeEnd on, because that time is excluded from this
        // window.
        if (IsStepValue(l, r, c))
        {
            a = b = cc = 0.0f;
            continue;
        }
        const float dy = CurveValue<T>::At(r.value, c) - value;
        const float m1 = outSlope * dx;
        const float m2 = CurveValue<T>::At(r.inSlope, c) * dx;
        // Hermite form rewritten as powers of seconds since the left key. Keys (0, 0) and (2, 4)
        // with flat slopes give dx = 2, k = 0.25, dy = 4, so a = -8 * 0.25 / 2 = -1 and b = 12 *
        // 0.25 = 3; at u = 1 the value is -1 + 3 = 2, and at u = 2 it is -8 + 12 = 4.
        a = (m2 + m1 - dy - dy) * k / dx;
        b = (dy + 2.0f * dy - m1 - m1 - m2) * k;
        cc = outSlope;
    }
}

// Leaves cache.index alone, so the next segment search still starts from the last real segment.
// begin has to be finite: with -infinity the offset u would be infinite, and zero times infinity
// is NaN. That is why callers holding the first key pass t - 1000 and rebuild the window if a
// later t falls below it.
template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float begin, float end, const T& value) const
{
    cache.time = begin;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroCurveValue<T>();
    cache.coeff[3] = value;
}

namespace
{
template <class T> T EvaluateCachePolynomial(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    const float u = t - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}
} // namespace

template <class T> T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    // An invalid cache has time = +infinity, so the first comparison fails for a finite t and
    // timeEnd, which InvalidateCache does not set, has no influence.
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCachePolynomial<T>(m_ClampCache, t);
    if (m_Curve.empty())
        return ZeroCurveValue<T>();
    const std::pair<float, float> range = GetRange();
    if (t > range.second)
        SetConstantCache(m_ClampCache, range.second, kInfinity, m_Curve.back().value);
    else if (t < range.first)
        SetConstantCache(m_ClampCache, t - 1000.0f, range.first, m_Curve[0].value);
    else
    {
        // A t equal to the last key time also comes here. FindSegment then returns the last key
        // twice, u is 0 and the result is that key's value; the window is empty, so the next call
        // computes it again.
        const std::pair<int, int> segment = FindSegment(m_ClampCache.index, t);
        CalculateSegmentCache(m_ClampCache, segment.first, segment.second, 0.0f);
    }
    return EvaluateCachePolynomial<T>(m_ClampCache, t);
}

template <> float AnimationCurveTpl<float>::Evaluate(float t)
{
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCachePolynomial<float>(m_Cache, t);
    const int n = GetKeyCount();
    if (n <= 1)
        return n == 1 ? m_Curve[0].value : 0.0f;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[size_t(n - 1)].time;
    // The end time itself counts as after, so a repeating curve gives its first key's value there
    // and the next lap starts without a duplicate instant.
    const bool after = t >= end;
    if (after || t < begin)
    {
        const int mode = after ? m_PostInfinity : m_PreInfinity;
        // A backward lap runs the segment mirrored in time, which a polynomial shifted by an
        // offset cannot express, so ping-pong is computed without filling the cache.
        if (mode == kInfinityPingPong)
            return EvaluateUncached(t);
        if (mode == kInfinityRepeat)
        {
            // The segment is stored at the lap being played, not at its key times. With keys at 0
            // and 2 and t = 5, w is 1 and the offset 4, so the window becomes 4 to 6 and a
            // following t = 5.5 hits it.
            const float w = RepeatTime(t, begin, end);
            const std::pair<int, int> segment = FindSegment(m_Cache.index, w);
            CalculateSegmentCache(m_Cache, segment.first, segment.second, t - w);
        }
        else if (after)
            SetConstantCache(m_Cache, end, kInfinity, m_Curve[size_t(n - 1)].value);
        else
            SetConstantCache(m_Cache, t - 1000.0f, begin, m_Curve[0].value);
    }
    else
    {
        const std::pair<int, int> segment = FindSegment(m_Cache.index, t);
        CalculateSegmentCache(m_Cache, segment.first, segment.second, 0.0f);
    }
    return EvaluateCachePolynomial<float>(m_Cache, t);
}

// A t on either end key is returned unchanged. Ping-pong works from zero, so the range start is
// taken off and added back: range 1 to 3 and t = 4 give PingPongTime(3, 2) = 1, hence 2.
template <> float AnimationCurveTpl<float>::WrapTime(float t) const
{
    const std::pair<float, float> range = GetRange();
    const bool before = t < range.first;
    if (!before && !(t > range.second))
        return t;
    switch (before ? m_PreInfinity : m_PostInfinity)
    {
    case kInfinityRepeat:
        return RepeatTime(t, range.first, range.second);
    case kInfinityPingPong:
        return range.first + PingPongTime(t - range.first, range.second - range.first);
    default:
        return before ? range.first : range.second;
    }
}

template <> float AnimationCurveTpl<float>::EvaluateUncached(float t) const
{
    if (m_Curve.size() <= 1)
        return m_Curve.empty() ? 0.0f : m_Curve[0].value;
    const float w = WrapTime(t);
    // The cached index serves only as a search hint and is not updated, which keeps this method
    // const.
    const std::pair<int, int> segment = FindSegment(m_Cache.index, w);
    const Keyframe& l = m_Curve[size_t(segment.first)];
    const Keyframe& r = m_Curve[size_t(segment.second)];
    if (IsStepValue(l, r, 0))
        return l.value;
    const float dx = r.time - l.time;
    float s = 0.0f, m0 = 0.0f, m1 = 0.0f;
    // dx is 0 when w is the last key time, since both ends are then the same key. s stays 0 and
    // the Hermite form returns the left value.
    if (dx != 0.0f)
    {
        s = (w - l.time) / dx;
        m0 = dx * l.outSlope;
        m1 = dx * r.inSlope;
    }
    return HermiteInterpolate(s, l.value, m0, m1, r.value);
}

// FindIndex gives -1 on or outside the end keys, which would index before the first key, so t must
// lie strictly between them.
template <class T> typename AnimationCurveTpl<T>::Keyframe AnimationCurveTpl<T>::MakeKeyAt(float t) const
{
    const int i = FindIndex(t);
    return InterpolateKeyframe(m_Curve[size_t(i)], m_Curve[size_t(i + 1)], t);
}

// ================================================================================================
// Infinity modes
// ================================================================================================
template <class T> void AnimationCurveTpl<T>::SetPreInfinityInternal(int mode)
{
    m_PreInfinity = mode;
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinityInternal(int mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

template <class T> int AnimationCurveTpl<T>::WrapModeToInfinity(int wrapMode)
{
    if (wrapMode == kWrapModeLoop)
        return kInfinityRepeat;
    return wrapMode == kWrapModePingPong ? kInfinityPingPong : kInfinityClamp;
}

// Not a full inverse of WrapModeToInfinity: each wrap mode other than loop and ping-pong was
// folded into clamp and comes back as kWrapModeClampForever.
template <class T> int AnimationCurveTpl<T>::InfinityToWrapMode(int infinity)
{
    if (infinity == kInfinityRepeat)
        return kWrapModeLoop;
    return infinity == kInfinityPingPong ? kWrapModePingPong : kWrapModeClampForever;
}

// ================================================================================================
// Editing
// ================================================================================================
template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    // The first key not earlier than the new one is either at the same time, which refuses the
    // insertion, or the place to insert before. This keeps times sorted and unique.
    const auto p = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, KeyTimeLess<T>);
    if (p != m_Curve.end() && !(p->time > key.time))
        return -1;
    const size_t index = size_t(p - m_Curve.begin());
    m_Curve.insert(m_Curve.begin() + index, key);
    return int(index);
}

template <> int AnimationCurveTpl<float>::AddKeyAndSmooth(float time, float value)
{
    // The zero slopes are placeholders for SmoothTangents, and remain if this is the only key. The
    // neighbours are smoothed too because their secants now lead to the new key.
    const int i = AddKey(Keyframe{time, value, 0.0f, 0.0f});
    if (i == -1)
        return -1;
    if (i > 0)
        SmoothTangents(i - 1, 0.0f);
    SmoothTangents(i, 0.0f);
    if (i + 1 < GetKeyCount())
        SmoothTangents(i + 1, 0.0f);
    return i;
}

template <> int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key)
{
    // The old time is read before the key is erased, and the search runs on the remaining keys, so
    // a small move is not mistaken for a collision with the key itself.
    const float oldTime = m_Curve[size_t(index)].time;
    RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int b = FindIndex(key.time);
    if (b != -1)
    {
        // A time this close to a remaining key would make a zero-length segment: keep the old one.
        const int n = GetKeyCount();
        auto isNear = [&](int i) { return Abs(m_Curve[size_t(i)].time - key.time) < 0.00001f; };
        if ((b >= 1 && isNear(std::min(n - 1, b - 1))) || isNear(std::min(n - 1, b)) ||
            (b + 1 < n && isNear(b + 1)) || isNear(n - 1))
            moved.time = oldTime;
    }
    return AddKey(moved);
}

template <class T> void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

// weight shifts the slope of an inner key between its two secants: 1 takes only the one before, -1
// only the one after, 0 their mean. For keys (0, 0), (1, 2), (3, 2) the middle key has secants 2
// and 0 and gets slope 1 at weight 0. Both slopes are overwritten, so a step marked on the key is
// lost.
template <class T> void AnimationCurveTpl<T>::SmoothTangents(int index, float weight)
{
    const int n = GetKeyCount();
    if (n <= 1)
        return;
    Keyframe& key = m_Curve[size_t(index)];
    T slope;
    if (index == 0 || index == n - 1)
    {
        // The ends take the secant to their only neighbour.
        const Keyframe& a = m_Curve[size_t(index == 0 ? 0 : index - 1)];
        const Keyframe& b = m_Curve[size_t(index == 0 ? 1 : index)];
        slope = (b.value - a.value) / (b.time - a.time);
    }
    else
    {
        const Keyframe& prev = m_Curve[size_t(index - 1)];
        const Keyframe& next = m_Curve[size_t(index + 1)];
        slope = 0.5f * (1.0f - weight) * CurveValueDivide(next.value - key.value, next.time - key.time) +
                0.5f * (1.0f + weight) * CurveValueDivide(key.value - prev.value, key.time - prev.time);
    }
    key.inSlope = key.outSlope = slope;
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SmoothTangentsLooped(int index, float weight)
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    // The last key stands for the first one again, so the neighbours skip over it when wrapping.
    Keyframe& key = m_Curve[size_t(index)];
    const Keyframe& prev = m_Curve[size_t(index == 0 ? n - 2 : index - 1)];
    const Keyframe& next = m_Curve[size_t(index == n - 1 ? 1 : index + 1)];
    const T slope = 0.5f * (1.0f - weight) * CurveValueDivide(next.value - key.value, next.time - key.time) +
                    0.5f * (1.0f + weight) * CurveValueDivide(key.value - prev.value, key.time - prev.time);
    key.inSlope = key.outSlope = slope;
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::AddLoopFrame(float time)
{
    if (GetKeyCount() < 2)
        return;
    const Keyframe& first = m_Curve[0];
    // The new key is complete before AddKey inserts it. The insertion may move the key storage, so
    // first must not be used after this call. SmoothTangentsLooped takes the last key as the
    // repeat of the first, so time has to lie past the current last key.
    AddKey(Keyframe{time, first.value, first.outSlope, first.outSlope});
    SmoothTangentsLooped(0, 0.0f);
    SmoothTangentsLooped(GetKeyCount() - 1, 0.0f);
}

// ================================================================================================
// Quaternion continuity: neighbouring keys on the same side of the double cover interpolate the
// short way round.
// ================================================================================================
template <> void AnimationCurveTpl<Quaternionf>::MakeQuaternionKeysContinuous()
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    Quaternionf reference = m_Curve.back().value;
    for (Keyframe& key : m_Curve)
    {
        // A quaternion and its negation are the same rotation, so flipping changes only the path
        // between keys. Each key is compared with the previous one after its own flip, which
        // carries a sign change along the list; the first key is compared with the last.
        if (Dot(key.value, reference) < 0.0f)
            key.value = -key.value;
        reference = key.value;
    }
    // Slopes come from neighbouring values, so they are computed only after all signs are settled;
    // doing it in the loop above would mix old and new signs.
    for (int i = 0; i < n; ++i)
        SmoothTangents(i, 0.0f);
}

template <> void AnimationCurveTpl<Quaternionf>::AlignLastQuaternionKey()
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = m_Curve[size_t(n - 1)].value;
    if (Dot(last, m_Curve[size_t(n - 2)].value) < 0.0f)
        last = -last;
    // The old slopes may belong to the opposite sign, so they are recomputed; the other keys stay
    // as they are.
    SmoothTangentsLooped(n - 1, 0.0f);
}

// ================================================================================================
// Free functions
// ================================================================================================
float RepeatTime(float t, float begin, float end)
{
    const float length = end - begin;
    if (length == 0.0f)
        return begin; // all keys at one time: the formula would divide zero by zero
    // floor rounds towards -infinity, so times before begin wrap forward too: for the range 0 to
    // 2, t = -1 gives -1 + 2 = 1. A t equal to end gives begin.
    return begin + ((t - begin) - length * std::floor((t - begin) / length));
}

float PingPongTime(float t, float length)
{
    if (length == 0.0f)
        return 0.0f;
    // r is the position within one forward and backward lap of 2 * length. With length 2, t = 3
    // gives r = 3 and 2 - 1 = 1, and t = -0.5 gives r = 3.5 and 2 - 1.5 = 0.5.
    const float r = t - 2.0f * length * std::floor(t / (2.0f * length));
    return length - Abs(r - length);
}

template <class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float t)
{
    const float dx = right.time - left.time;
    const float s = (t - left.time) / dx;
    KeyframeTpl<T> key;
    key.time = t;
    // Outside the segment, beyond a small rounding margin, the nearer end key is held with flat
    // slopes rather than extending the cubic. InsertCurveComponent relies on this for keys outside
    // the other curve's range.
    if (s < -0.00001f || s > 1.00001f)
    {
        key.value = s < 0.0f ? left.value : right.value;
        key.inSlope = key.outSlope = ZeroCurveValue<T>();
        return key;
    }
    const T m0 = dx * left.outSlope;
    const T m1 = dx * right.inSlope;
    T slope = HermiteDerivative(s, left.value, m0, m1, right.value);
    key.value = HermiteInterpolate(s, left.value, m0, m1, right.value);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        float& sc = CurveValue<T>::At(slope, c);
        // HermiteDerivative is per unit of s, so dividing by dx turns it into value per second; a
        // segment too short to divide by gets a fixed steep slope. Keys (0, 0) and (2, 4) with
        // flat slopes give 6 at s = 0.5, hence a slope of 3.
        sc = dx > 1.745329237e-07f ? sc / dx : 5729578.0f;
        // An infinite slope spoils the Hermite result of its component, so slope and value are
        // replaced here. Marking the new key as a step as well makes both halves of the split
        // segment hold the left value.
        if (IsStepComponent(left, right, c))
            sc = kInfinity;
        if (IsStepValue(left, right, c))
            CurveValue<T>::At(key.value, c) = CurveValue<T>::At(left.value, c);
    }
    key.inSlope = key.outSlope = slope;
    return key;
}

template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end)
{
    typedef KeyframeTpl<T> Key;
    if (src.GetKeyCount() < 2)
        return false;
    const std::pair<float, float> range = src.GetRange();
    const float s = std::clamp(start, range.first, range.second);
    const float e = std::clamp(end, range.first, range.second);
    if (Abs(s - e) < 0.001f)
        return false;
    const dynamic_array<Key>& keys = src.GetKeys();
    // i0 and i1 begin as closest keys and are turned by boundaryKey into the half-open range of
    // keys to copy between the two boundaries.
    int i0 = src.FindClosestKeyIndex(s);
    int i1 = src.FindClosestKeyIndex(e);
    dynamic_array<Key> out(kMemAnimation);
    out.reserve(size_t(std::max(i1 - i0, 0) + 3));

    // A boundary on (within 0.001 of) its closest key takes that key; otherwise a key interpolated there.
    auto boundaryKey = [&](float time, int& closest, bool isStart)
    {
        if (Abs(time - keys[size_t(closest)].time) < 0.001f)
        {
            // The key keeps its own time, so the extracted curve may start up to 0.001 away from
            // the requested point. The start moves past this key to avoid copying it twice; the
            // end bound is exclusive already.
            const Key onKey = keys[size_t(closest)];
            if (isStart)
                ++closest;
            return onKey;
        }
        // Cannot be -1 here: the time is clamped to the range and lies at least 0.001 from the
        // closest key, so it is strictly inside.
        const int segment = src.FindIndex(time);
        if (keys[size_t(closest)].time < time)
            ++closest;
        return InterpolateKeyframe(keys[size_t(segment)], keys[size_t(segment + 1)], time);
    };
    // Both calls must run before the loop because they adjust its bounds. Keys at 0, 1, 2, 3 cut
    // from 0.4 to 2.6 give i0 = 1 and i1 = 3, so keys 1 and 2 are copied between two interpolated
    // ones, and the new times are 0, 0.6, 1.6 and 2.2.
    const Key startKey = boundaryKey(s, i0, true);
    const Key endKey = boundaryKey(e, i1, false);
    out.push_back(startKey);
    for (int i = i0; i < i1; ++i)
        out.push_back(keys[size_t(i)]);
    out.push_back(endKey);
    // Subtracts the requested start, not the clamped one: a start of -1 on a curve beginning at 0
    // leaves the first key at 1.
    for (Key& key : out)
        key.time -= start;
    // Only keys are replaced; dst keeps its own infinity modes. src is not read after this point.
    dst.GetKeys() = out;
    dst.InvalidateCache();
    return true;
}

namespace
{
// The value and slopes of the float curve src at time, for one component of a vector curve's key.
Keyframe SampleCurveComponentAt(const AnimationCurve& src, int& hint, float time)
{
    const int n = src.GetKeyCount();
    if (n < 2)
        return Keyframe{time, n == 1 ? src.GetKey(0).value : 0.0f, 0.0f, 0.0f};
    const int j = src.FindIndex(hint, time);
    // A key already at this time is returned whole, because it may have different incoming and
    // outgoing slopes, which interpolation would merge into one.
    if (Abs(src.GetKey(j).time - time) < 0.000002f)
        return src.GetKey(j);
    if (Abs(src.GetKey(j + 1).time - time) < 0.000002f)
        return src.GetKey(j + 1);
    return InterpolateKeyframe(src.GetKey(j), src.GetKey(j + 1), time);
}
} // namespace

template <class T> void InsertCurveComponent(const AnimationCurve& src, int index, AnimationCurveTpl<T>& dst)
{
    typedef KeyframeTpl<T> Key;
    // The infinity modes of a vector curve are shared by its components, and those of component 0
    // decide.
    if (index == 0)
    {
        dst.SetPreInfinityInternal(src.GetPreInfinityInternal());
        dst.SetPostInfinityInternal(src.GetPostInfinityInternal());
    }
    if (dst.GetKeyCount() == 0)
    {
        // The first component inserted defines the key times, and the others start at zero until
        // their own call fills them.
        for (const Keyframe& key : src.GetKeys())
        {
            Key k{key.time, ZeroCurveValue<T>(), ZeroCurveValue<T>(), ZeroCurveValue<T>()};
            CurveValue<T>::At(k.value, index) = key.value;
            CurveValue<T>::At(k.inSlope, index) = key.inSlope;
            CurveValue<T>::At(k.outSlope, index) = key.outSlope;
            dst.GetKeys().push_back(k);
        }
        dst.InvalidateCache();
        return;
    }
    int hint = -1;
    // First pass: give dst a key at each src key time, within 0.000002. Components written earlier
    // are interpolated at the new key. If x has keys at 0 and 1 and y at 0, 0.5 and 1, a key is
    // added at 0.5 holding the x value there.
    for (const Keyframe& key : src.GetKeys())
    {
        if (dst.GetKeyCount() < 2)
        {
            // With one key there is no segment to interpolate, so the key is repeated at the new
            // time. AddKey refuses the copy if the time is the same.
            Key copy = dst.GetKey(0);
            copy.time = key.time;
            dst.AddKey(copy);
            continue;
        }
        const int j = dst.FindIndex(hint, key.time);
        if (Abs(dst.GetKey(j).time - key.time) >= 0.000002f &&
            Abs(dst.GetKey(j + 1).time - key.time) >= 0.000002f)
        {
            dst.AddKey(InterpolateKeyframe(dst.GetKey(j), dst.GetKey(j + 1), key.time));
            // The insertion shifted the indices, and -1 makes the next search start afresh.
            hint = -1;
        }
    }
    // Second pass: the set of key times is final, so this component is sampled from src at each of
    // them, including keys that src does not have.
    int srcHint = -1;
    for (Key& key : dst.GetKeys())
    {
        const Keyframe sampled = SampleCurveComponentAt(src, srcHint, key.time);
        CurveValue<T>::At(key.value, index) = sampled.value;
        CurveValue<T>::At(key.inSlope, index) = sampled.inSlope;
        CurveValue<T>::At(key.outSlope, index) = sampled.outSlope;
    }
    dst.InvalidateCache();
}

// Slopes are value per second, so they shrink as time stretches: at scale 2 a key at 1 with slope
// 3 moves to 2 with slope 1.5. Infinite slopes stay infinite, which preserves steps. scale must be
// positive, since a negative one would reverse the key order and zero would put all keys at one
// time.
void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (Keyframe& key : curve.GetKeys())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

// The three curves the engine uses, built once here.
template class AnimationCurveTpl<float>;
// Members specialised only for float, such as Evaluate, have no body for the other two types and
// are not generated here.
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

// The template bodies are in this source file, so a value type used elsewhere needs its own line
// below to link.
template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&,
                                                   float);
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&,
                                                      const KeyframeTpl<Quaternionf>&, float);
template bool ExtractCurveRange(const AnimationCurve&, AnimationCurve&, float, float);
template bool ExtractCurveRange(const AnimationCurveVector3&, AnimationCurveVector3&, float, float);
template bool ExtractCurveRange(const AnimationCurveQuaternion&, AnimationCurveQuaternion&, float, float);
template void InsertCurveComponent(const AnimationCurve&, int, AnimationCurveVector3&);
template void InsertCurveComponent(const AnimationCurve&, int, AnimationCurveQuaternion&);
