#pragma once
// The vector and transform records of the skeletal animation blobs and runtime: `float4` (four lanes,
// 16-byte aligned for aligned vector loads) and `xform` (translation, rotation quaternion, scale).

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
};

// Translation, rotation quaternion (x, y, z, w), scale; identity by default (the w of t and s is
// carried along but unused).
struct xform
{
    float4 t{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};

    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(t);
        TRANSFER(q);
        TRANSFER(s);
    }
};
