#pragma once
// PlaceholderObject: stands in for a registered class whose subsystem is not built yet, so that the
// class table is complete (IDs, names, bases, abstractness) and such objects can be produced, looked
// up and deleted. Each row of RegisterAllClasses.cpp written PLACEHOLDER(...) instantiates one; the
// real class replaces the row (PLACEHOLDER -> CLASS) when it exists.
//
// Row is a traits struct { kClassID, kBaseClassID, kIsAbstract, Name() } made by
// DECLARE_PLACEHOLDER_ROW. CppBase is the nearest built ancestor (PlaceholderCppBases.h), so that code
// holding a placeholder through its base type (a component list, the manager context) stays sound.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"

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

    // The object's serialized data as read from its file, kept unchanged so that writing the object
    // back (or cloning it) loses nothing. The serialization layer fills and writes it.
    dynamic_array<UInt8>& GetSerializedBytes() { return m_SerializedBytes; }
    const dynamic_array<UInt8>& GetSerializedBytes() const { return m_SerializedBytes; }

private:
    dynamic_array<UInt8> m_SerializedBytes;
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
