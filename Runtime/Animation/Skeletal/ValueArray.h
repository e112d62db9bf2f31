#pragma once
// Named values of the skeletal runtime: a constant describing each value (its name's identifier, its
// type and its slot), and the value array holding one slot per value by type. Controller parameters,
// a blend tree's own parameters and the curve values of an evaluated clip all use them.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/MathTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

// Value types: 0 vector, 1 float, 3 integer, 4 bool; 2 has no slot in a value array.
enum ValueType : UInt32
{
    kVectorType = 0,
    kFloatType = 1,
    kUnstoredType = 2,
    kIntType = 3,
    kBoolType = 4
};

// One named value: its name's identifier, a second type code the runtime does not read, its type
// and its slot in the value array of that type.
struct ValueConstant
{
    UInt32 m_ID = 0;
    UInt32 m_TypeID = 0;
    UInt32 m_Type = 6;
    UInt32 m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

// The values an array holds, in order.
struct ValueArrayConstant
{
    UInt32 m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ValueArray, m_Count);
    }
};

// One slot per value of each type, as a ValueArrayConstant lays them out.
struct ValueArray
{
    UInt32 m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    UInt32 m_IntCount = 0;
    OffsetPtr<SInt32> m_IntValues;
    UInt32 m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    UInt32 m_VectorCount = 0;
    OffsetPtr<float4> m_VectorValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_BoolValues, m_BoolCount);
        transfer.Align();
        TRANSFER_BLOB_ARRAY(m_IntValues, m_IntCount);
        TRANSFER_BLOB_ARRAY(m_FloatValues, m_FloatCount);
        TRANSFER_BLOB_ARRAY(m_VectorValues, m_VectorCount);
    }
};
