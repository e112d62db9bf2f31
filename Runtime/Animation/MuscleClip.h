#pragma once
// The muscle clip constant a clip carries for the skeletal animation system ("ClipMuscleConstant"):
// the clip's delta pose, reference transforms, loop and mirror settings, its curves in streamed and
// dense form and the table that binds each curve to an animated value. The clip owns it, in its blob
// arena, and only transfers it; the skeletal runtime interprets it.
//
// Every record here is plain data living in the arena: no destructors run, nothing is freed one by
// one. Records holding a float4 are 16-byte aligned for the runtime's aligned vector loads.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/HumanPose.h"
#include "Runtime/Animation/Skeletal/ValueArray.h"
#include "Runtime/Utilities/BaseTypes.h"

// Curve data in the streamed form the skeletal runtime decodes.
struct StreamedClip
{
    UInt32 dataSize = 0;
    OffsetPtr<UInt32> data;
    UInt32 curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(data, dataSize);
        TRANSFER(curveCount);
    }
};

// Curve data sampled at a fixed rate: m_FrameCount frames of m_CurveCount values.
struct DenseClip
{
    SInt32 m_FrameCount = 0;
    UInt32 m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    UInt32 m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_FrameCount, "m_FrameCount", "int", kNoTransferFlags);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TRANSFER_BLOB_ARRAY(m_SampleArray, m_SampleArraySize);
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_Binding);
    }
    // Whether the runtime has anything to sample.
    bool HasCurves() const { return m_StreamedClip.curveCount != 0 || m_DenseClip.m_CurveCount != 0; }
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct ClipMuscleConstant
{
    static constexpr size_t kIndexCount = 134;

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    SInt32 m_IndexArray[kIndexCount];
    UInt32 m_AdditionalCurveIndexCount = 0;
    OffsetPtr<SInt32> m_AdditionalCurveIndexArray;
    UInt32 m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant();

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class TransferFunction> void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_MotionStartX);
    TRANSFER(m_MotionStopX);
    TRANSFER(m_AverageSpeed);
    TRANSFER(m_Clip);
    TRANSFER(m_StartTime);
    TRANSFER(m_StopTime);
    TRANSFER(m_OrientationOffsetY);
    TRANSFER(m_Level);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_AverageAngularSpeed);
    TRANSFER_STATIC_ARRAY(m_IndexArray);
    TRANSFER_BLOB_ARRAY(m_AdditionalCurveIndexArray, m_AdditionalCurveIndexCount);
    TRANSFER_BLOB_ARRAY(m_ValueArrayDelta, m_ValueArrayDeltaCount);
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopBlend);
    TRANSFER(m_LoopBlendOrientation);
    TRANSFER(m_LoopBlendPositionY);
    TRANSFER(m_LoopBlendPositionXZ);
    TRANSFER(m_KeepOriginalOrientation);
    TRANSFER(m_KeepOriginalPositionY);
    TRANSFER(m_KeepOriginalPositionXZ);
    TRANSFER(m_HeightFromFeet);
    transfer.Align();
}
