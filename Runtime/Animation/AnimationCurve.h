#pragma once
// AnimationCurve: the engine's keyframe curve, a time-sorted list of keys with a value and an incoming
// and outgoing slope each, and the modes that say what happens before the first and after the last key.
// One template over the value type (float, Vector3f, Quaternionf); arithmetic on the value is per
// component (a quaternion is four independent floats, never renormalised here). Only the float curve
// evaluates with wrap modes; the vector and quaternion curves evaluate clamped.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <limits>
#include <utility>

template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // value per second arriving at the key; +infinity marks a step
    T outSlope; // value per second leaving the key; +infinity marks a step

    // Serialized as "Keyframe": "time", "value", "inSlope", "outSlope".
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// What the curve does outside its key range (the stored values of the infinity modes).
enum AnimationCurveInfinity
{
    kInfinityPingPong = 0,
    kInfinityRepeat = 1,
    kInfinityClamp = 2
};

template <class T> class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;

    // One evaluated segment: for time <= t < timeEnd the value is ((a·u + b)·u + c)·u + d, u = t − time.
    struct Cache
    {
        int index;     // left key of the segment; where the next key search starts
        float time;    // +infinity when invalid, so that no finite time hits it
        float timeEnd; // exclusive
        T coeff[4];    // a, b, c, d
    };

    // Segments shorter than this are evaluated as if this long, so equal key times never divide by zero.
    static constexpr float kMinSegmentLength = 0.0001f;

    // No keys, clamped at both ends, both caches invalid.
    AnimationCurveTpl()
        : m_Curve(kMemAnimation), m_PreInfinity(kInfinityClamp), m_PostInfinity(kInfinityClamp)
    {
        InvalidateCache();
    }

    void InvalidateCache()
    {
        m_Cache.index = 0;
        m_Cache.time = std::numeric_limits<float>::infinity();
        m_ClampCache.index = 0;
        m_ClampCache.time = std::numeric_limits<float>::infinity();
    }

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // Direct access to the keys: a caller that changes them keeps them sorted and calls InvalidateCache.
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }
    const dynamic_array<Keyframe>& GetKeys() const { return m_Curve; }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode);
    void SetPostInfinityInternal(int mode);

    // ---- Evaluation ----------------------------------------------------------------------------
    // Float curve only: the value at t with the infinity modes applied; refills m_Cache on a miss.
    float Evaluate(float t);
    // The value at t clamped to the key range; refills m_ClampCache on a miss. Zero without keys.
    T EvaluateClamp(float t);
    // Float curve only: wraps t, then interpolates without writing a cache.
    float EvaluateUncached(float t) const;
    // Float curve only: t mapped into the key range by the infinity modes.
    float WrapTime(float t) const;
    // Fills cache with the polynomial of segment left..right, shifted by timeOffset.
    void CalculateSegmentCache(Cache& cache, int left, int right, float timeOffset) const;
    // Left and right keys of the segment holding t (t within the key range), starting near hint.
    std::pair<int, int> FindSegment(int hint, float t) const;
    // Segment index of t, or -1 when t is not strictly inside the key range.
    int FindIndex(float t) const;
    // Segment index of t, searched near hint first; the result is also stored into hint.
    int FindIndex(int& hint, float t) const;
    int FindClosestKeyIndex(float t) const;
    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;
    // Vector and quaternion curves: a key at t (strictly inside the range) that keeps the curve's shape.
    Keyframe MakeKeyAt(float t) const;

    // ---- Editing -------------------------------------------------------------------------------
    // Inserts key in time order; -1 (keys unchanged) when a key already has its time.
    int AddKey(const Keyframe& key);
    // Float curve only: adds a key with smoothed slopes on it and its neighbours.
    int AddKeyAndSmooth(float time, float value);
    // Float curve only: re-times key index; a time that would land on a neighbour keeps the old time.
    int MoveKey(int index, const Keyframe& key);
    // Erases keys [first, last).
    void RemoveKeys(int first, int last);
    void SmoothTangents(int index, float weight);
    void SmoothTangentsLooped(int index, float weight);
    void AddLoopFrame(float time);
    // Quaternion curves only.
    void MakeQuaternionKeysContinuous();
    void AlignLastQuaternionKey();

    // Infinity modes as wrap-mode codes (Loop, PingPong; anything else clamps).
    int GetPreInfinity() const { return InfinityToWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return InfinityToWrapMode(m_PostInfinity); }
    void SetPreInfinity(int wrapMode) { SetPreInfinityInternal(WrapModeToInfinity(wrapMode)); }
    void SetPostInfinity(int wrapMode) { SetPostInfinityInternal(WrapModeToInfinity(wrapMode)); }
    static int WrapModeToInfinity(int wrapMode);
    static int InfinityToWrapMode(int infinity);

    // Serialized as "AnimationCurve", version 2: "m_Curve" (a vector of "Keyframe"), "m_PreInfinity" and
    // "m_PostInfinity" ("int"), each flagged 0x1. Every read leaves both caches invalid.
    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
        transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int", kHideInEditorMask);
        transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int", kHideInEditorMask);
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    void SetConstantCache(Cache& cache, float begin, float end, const T& value) const;

    Cache m_Cache;      // used by Evaluate
    Cache m_ClampCache; // used by EvaluateClamp
    dynamic_array<Keyframe> m_Curve;
    int m_PreInfinity;  // AnimationCurveInfinity
    int m_PostInfinity; // AnimationCurveInfinity
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;
typedef KeyframeTpl<float> Keyframe;
typedef KeyframeTpl<Vector3f> KeyframeVector3;
typedef KeyframeTpl<Quaternionf> KeyframeQuaternion;

template <> float AnimationCurveTpl<float>::Evaluate(float t);
template <> float AnimationCurveTpl<float>::EvaluateUncached(float t) const;
template <> float AnimationCurveTpl<float>::WrapTime(float t) const;
template <> int AnimationCurveTpl<float>::AddKeyAndSmooth(float time, float value);
template <> int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key);
template <> void AnimationCurveTpl<Quaternionf>::MakeQuaternionKeysContinuous();
template <> void AnimationCurveTpl<Quaternionf>::AlignLastQuaternionKey();

// ---- Free functions ----------------------------------------------------------------------------
// Cubic Hermite over s in [0, 1]; the slopes m0, m1 are already multiplied by the segment length.
template <class T> T HermiteInterpolate(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * p0 + (s3 - 2.0f * s2 + s) * m0 + (s3 - s2) * m1 +
           (-2.0f * s3 + 3.0f * s2) * p1;
}

template <class T> T HermiteDerivative(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float s2 = s * s;
    return (6.0f * s2 - 6.0f * s) * p0 + (3.0f * s2 - 4.0f * s + 1.0f) * m0 + (3.0f * s2 - 2.0f * s) * m1 +
           (6.0f * s - 6.0f * s2) * p1;
}

// The key at t on the segment left..right, with the slope there (steps keep +infinity slopes).
template <class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float t);

// Copies src between start and end into dst, re-timed so that start becomes 0. False (dst untouched)
// for fewer than two keys or a clamped range shorter than 0.001.
template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end);

// Writes the float curve src into component index of dst, adding keys where src has them.
template <class T> void InsertCurveComponent(const AnimationCurve& src, int index, AnimationCurveTpl<T>& dst);

// Multiplies every key time by scale and divides the slopes by it.
void ScaleCurveTime(AnimationCurve& curve, float scale);

// t mapped into [begin, end] by repetition; begin for an empty range.
float RepeatTime(float t, float begin, float end);
// t mapped into [0, length] forward and back alternately; 0 for an empty range.
float PingPongTime(float t, float length);
