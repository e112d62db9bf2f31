#pragma once
// PlaceholderObject: stands in for a registered class whose subsystem is not built yet, so that the
// class table is complete (IDs, names, bases, abstractness) and such objects can be produced, looked
// up and deleted. Each row of RegisterAllClasses.cpp written PLACEHOLDER(...) instantiates one; the
// real class replaces the row (PLACEHOLDER -> CLASS) when it exists.
//
// Row is a traits struct { kClassID, kBaseClassID, kIsAbstract, Name() } made by
// DECLARE_PLACEHOLDER_ROW. CppBase is the nearest built ancestor (PlaceholderCppBases.h), so that code
// holding a placeholder through its base type (a component list, the manager context) stays sound.
//
// Stored data: the binary reads give the built base its fields (a component its game object, a named
// object its name) and keep every byte after them, to the end of the object's data, as they were
// stored; the binary writes put those bytes back after the base's fields. So a placeholder read and
// written again (a clone, a copy, a file written back) loses nothing of its class's own data, which no
// code here can interpret. The kept bytes stay in the byte order they were read in.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

// The bytes from the reader's position to the end of its range (never past its stream) into `data`.
void ReadPlaceholderData(CachedReader& reader, dynamic_array<UInt8>& data);
void WritePlaceholderData(CachedWriter& writer, const dynamic_array<UInt8>& data);

template <typename Row, typename CppBase = Object> class PlaceholderObject : public CppBase
{
public:
    typedef CppBase Super;

    static int GetClassIDStatic() { return Row::kClassID; }
    static const char* GetClassStringStatic() { return Row::Name(); }
    static const char* GetTypeString() { return Row::Name(); }
    static const char* GetPPtrTypeString() { return Row::PPtrName(); }
    static constexpr bool IsAbstract() { return Row::kIsAbstract; }
    static constexpr bool IsSealedClass() { return false; }
    static constexpr bool MightContainPPtr() { return true; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        return ProduceObjectOfClass<PlaceholderObject, Row::kIsAbstract>::Produce(label, mode, __FILE__,
                                                                                  __LINE__);
    }
    // The base is registered first, through its own recorded callback.
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(Row::kBaseClassID) == nullptr)
            RegisterClassByIDIfNeeded(Row::kBaseClassID);
        Object::RegisterClass(Row::kClassID, Row::kBaseClassID, Row::Name(), int(sizeof(PlaceholderObject)),
                              &PlaceholderObject::PRODUCE, Row::kIsAbstract);
    }
    static void RecordClassCallbacks()
    {
        RegisterInitializeClassCallback(Row::kClassID, &PlaceholderObject::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }

    PlaceholderObject(MemLabelId label, ObjectCreationMode mode)
        : CppBase(label, mode), m_SerializedBytes(label)
    {
    }

    int GetClassIDVirtualInternal() const override { return Row::kClassID; }

    using CppBase::VirtualRedirectTransfer;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { ReadStored(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override { ReadStored(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { WriteStored(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override { WriteStored(transfer); }

private:
    template <class Reader> void ReadStored(Reader& transfer)
    {
        CppBase::VirtualRedirectTransfer(transfer);
        ReadPlaceholderData(transfer.GetCachedReader(), m_SerializedBytes);
    }
    template <class Writer> void WriteStored(Writer& transfer)
    {
        CppBase::VirtualRedirectTransfer(transfer);
        WritePlaceholderData(transfer.GetCachedWriter(), m_SerializedBytes);
    }

    dynamic_array<UInt8> m_SerializedBytes; // the class's own stored data, after the base's fields
};

#define DECLARE_PLACEHOLDER_ROW(NAME, BASE, IS_ABSTRACT, CPP_BASE)                                           \
    struct PlaceholderRow_##NAME                                                                             \
    {                                                                                                        \
        static constexpr int kClassID = ClassID(NAME);                                                       \
        static constexpr int kBaseClassID = ClassID(BASE);                                                   \
        static constexpr bool kIsAbstract = IS_ABSTRACT;                                                     \
        static const char* Name() { return #NAME; }                                                          \
        static const char* PPtrName() { return "PPtr<" #NAME ">"; }                                          \
    };                                                                                                       \
    typedef PlaceholderObject<PlaceholderRow_##NAME, CPP_BASE> Placeholder_##NAME;

constexpr bool kAbstractClass = true;
constexpr bool kConcreteClass = false;

// Expansions of a class list written with CLASS(Name) and PLACEHOLDER(Name, Base, abstract) rows
// (see RegisterAllClasses.cpp): declare the built classes' registration functions (global scope),
// define the placeholders' (inside an unnamed namespace, after kPlaceholderBases of
// PlaceholderCppBases.h), and call them all.
#define CLASS_LIST_DECLARE_CLASS(NAME) void RegisterClass_##NAME();
#define CLASS_LIST_SKIP_PLACEHOLDER(NAME, BASE, IS_ABSTRACT)
#define CLASS_LIST_SKIP_CLASS(NAME)
#define CLASS_LIST_DEFINE_PLACEHOLDER(NAME, BASE, IS_ABSTRACT)                                               \
    DECLARE_PLACEHOLDER_ROW(NAME, BASE, IS_ABSTRACT, PLACEHOLDER_CPP_BASE(BASE))                             \
    void RegisterClass_##NAME()                                                                              \
    {                                                                                                        \
        Placeholder_##NAME::RecordClassCallbacks();                                                          \
    }
#define CLASS_LIST_CALL_CLASS(NAME) RegisterClass_##NAME();
#define CLASS_LIST_CALL_PLACEHOLDER(NAME, BASE, IS_ABSTRACT) RegisterClass_##NAME();
