#pragma once
// The transform curve records of an animation clip: one curve with the transform path, relative to
// the animated root, that it drives. Rotation curves are QuaternionCurve ("QuaternionCurve"), position
// and scale curves Vector3Curve ("Vector3Curve").

#include "Runtime/Animation/AnimationCurve.h"

#include <string>

template <class T> struct TransformCurveTpl
{
    AnimationCurveTpl<T> curve;
    std::string path;
    int hash = 0; // identity hash for sampling; 0 until first computed, never serialized

    static const char* GetTypeString();
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

template <> inline const char* TransformCurveTpl<Quaternionf>::GetTypeString()
{
    return "QuaternionCurve";
}
template <> inline const char* TransformCurveTpl<Vector3f>::GetTypeString()
{
    return "Vector3Curve";
}

typedef TransformCurveTpl<Quaternionf> QuaternionCurve;
typedef TransformCurveTpl<Vector3f> Vector3Curve;
