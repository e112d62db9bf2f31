#pragma once
// The compressed form of a rotation curve, which a compressed clip stores in place of its rotation
// curves: key times in hundredths of a second (as deltas), quaternions in 32 bits, slopes in 6 bits.
// Only the clip's transfer makes and reads it; nothing evaluates it.

#include "Runtime/Animation/TransformCurve.h"
#include "Runtime/Math/PackedBitVector.h"

#include <string>

class CompressedAnimationCurve
{
public:
    std::string m_Path;
    PackedBitVector m_Times;       // m_NumItems is the key count; the items are time deltas
    PackedQuatVector m_Values;     // one quaternion per key
    PackedBitVectorFloat m_Slopes; // in-slopes of every key, then out-slopes unless they equal them
    int m_PreInfinity = kInfinityClamp;
    int m_PostInfinity = kInfinityClamp;

    void CompressQuatCurve(const QuaternionCurve& source);
    // Replaces the destination's keys, infinity modes and path. Stored data whose counts disagree is
    // refused with a log line, leaving the destination as it was.
    bool DecompressQuatCurve(QuaternionCurve& destination) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Align();
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int", kNoTransferFlags);
        transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int", kNoTransferFlags);
    }
};
