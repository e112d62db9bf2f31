#pragma once
// Everything a serializable class's .cpp needs: the transfer classes, the traits and the macro that
// defines its seven transfer redirections.
//
//   // MyClass.h, in the class body:   DECLARE_OBJECT_SERIALIZE()
//   // MyClass.cpp:
//   template <class TransferFunction> void MyClass::Transfer(TransferFunction& transfer) { ... }
//   IMPLEMENT_OBJECT_SERIALIZE(MyClass)
//
// The redirections for ProxyTransfer and SafeBinaryRead open the root field "Base" whose type name is
// the class's registered name; the binary and remapping ones run the class's Transfer directly.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// The root of a safe read: skipped when the stored data has no such root, read through the converter
// when the stored type differs.
template <class T> void TransferObjectRootSafe(T& object, SafeBinaryRead& transfer)
{
    ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer("Base", T::GetClassStringStatic(), &converter);
    if (match == 0)
        return;
    if (match > 0)
        object.Transfer(transfer);
    else if (converter != nullptr)
        converter(&object, transfer);
    transfer.EndTransfer();
}

template <class T> void TransferObjectRootProxy(T& object, ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", T::GetClassStringStatic(), reinterpret_cast<char*>(&object),
                           kNoTransferFlags);
    object.Transfer(transfer);
    transfer.EndTransfer();
}

// Every redirection but the byte-swapped write, which some classes never write.
#define IMPLEMENT_OBJECT_SERIALIZE_EXCEPT_SWAPPED_WRITE(CLASS)                                               \
    void CLASS::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                            \
    {                                                                                                        \
        TransferObjectRootSafe(*this, transfer);                                                             \
    }                                                                                                        \
    void CLASS::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)                                  \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void CLASS::VirtualRedirectTransfer(ProxyTransfer& transfer)                                             \
    {                                                                                                        \
        TransferObjectRootProxy(*this, transfer);                                                            \
    }                                                                                                        \
    void CLASS::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)                                         \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void CLASS::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)                                 \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void CLASS::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)                                \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }

#define IMPLEMENT_OBJECT_SERIALIZE(CLASS)                                                                    \
    void CLASS::VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer)                                 \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    IMPLEMENT_OBJECT_SERIALIZE_EXCEPT_SWAPPED_WRITE(CLASS)
