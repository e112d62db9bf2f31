#pragma once
// Skeleton records of the avatar blob: nodes ordered parents first (node 0 the root), each with its
// identifier (the key of its transform path) and, for a muscle-driven bone, the axes its muscles turn
// about; and the skeleton pose, one transform per node.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/MathTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

struct Node
{
    SInt32 m_ParentId = -1; // -1 for the root
    SInt32 m_AxesId = -1;   // index into the skeleton's axes; -1 for a bone without muscles

    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ParentId);
        TRANSFER(m_AxesId);
    }
};

// Angles in radians per axis. The default (min above max) makes the muscle rules use each muscle
// value as the angle itself.
struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};

    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Min);
        TRANSFER(m_Max);
    }
};

// The rotation frame and limits of one muscle-driven bone.
struct Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    UInt32 m_Type = 3; // how the rotation decomposes into muscles

    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PreQ);
        TRANSFER(m_PostQ);
        TRANSFER(m_Sgn);
        TRANSFER(m_Limit);
        TRANSFER(m_Length);
        TRANSFER(m_Type);
    }
};

struct Skeleton
{
    UInt32 m_Count = 0; // nodes; shared by m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<UInt32> m_ID;
    UInt32 m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Node, m_Count);
        TRANSFER_BLOB_ARRAY_SHARING_COUNT(m_ID, m_Count);
        TRANSFER_BLOB_ARRAY(m_AxesArray, m_AxesCount);
    }
};

struct alignas(16) SkeletonPose
{
    UInt32 m_Count = 0;
    OffsetPtr<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_X, m_Count);
    }
};
