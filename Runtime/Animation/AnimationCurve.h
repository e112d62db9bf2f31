#pragma once
// AnimationCurve: the engine's keyframe curve, a time-sorted list of keys with a value and an incoming
// and outgoing slope each, and the modes that say what happens before the first and after the last key.
// One template over the value type (float, Vector3f, Quaternionf). This file holds the data, its
// defaults and its serialized form; evaluation comes with legacy animation.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <limits>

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

    // No keys, clamped at both ends, both caches invalid.
    AnimationCurveTpl() : m_Curve(kMemAnimation), m_PreInfinity(kInfinityClamp), m_PostInfinity(kInfinityClamp)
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
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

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
