/*
 * Gives an engine class its compile-time identity and connects it to the run-time class registry.
 * The in-class macro supplies static traits and declares the factory and registration functions,
 * and the implementation macro defines them in one .cpp. Control starts at the global registration
 * function, which only records callbacks; when the recorded RegisterClass runs, it registers an
 * unregistered parent first and then passes on its own ID, parent ID, name, size and factory. A
 * call to that factory goes to the template below, which the abstract trait steers to either an
 * allocation with construction or a null result.
 */
#pragma once
// Class traits and registration macros of engine classes.
//
// In the class body (public section):
//     class Transform : public Component
//     {
//         REGISTER_DERIVED_CLASS(Transform, Component)
//     public:
//         Transform(MemLabelId label, ObjectCreationMode mode);
//         ...
// Abstract classes use REGISTER_DERIVED_ABSTRACT_CLASS; REGISTER_DERIVED_CLASS_TRAITS spells every
// trait out (sealed classes, classes that can hold no object handle).
//
// In the class's .cpp, at global scope:
//     IMPLEMENT_CLASS(Transform)
//     IMPLEMENT_CLASS_WITH_CALLBACKS(Behaviour, &Behaviour::InitializeClass, nullptr,
//     &Behaviour::CleanupClass) IMPLEMENT_NAMESPACED_CLASS(Zelta, Component)
//     IMPLEMENT_NAMESPACED_CLASS_WITH_CALLBACKS(Zelta, GameObject, &Zelta::GameObject::InitializeClass,
//                                               nullptr, &Zelta::GameObject::CleanupClass)
// These define PRODUCE, RegisterClass (base class first) and the global RegisterClass_<Name>() that
// RegisterAllClasses calls (its row in RegisterAllClasses.cpp switches from PLACEHOLDER to CLASS).
//
// The class needs a public constructor (MemLabelId, ObjectCreationMode). The serialization layer adds
// its transfer declarations to these macros when it exists.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"

#include <new>

// A forward declaration is enough for the pointers in this header. A .cpp that expands the
// implementation macros needs the full definition, because they call static members of Object and
// convert the new object's pointer to Object*.
class Object;
// The fixed underlying type lets the mode be passed by value before its enumerators are known. The
// full definition has to name int as well, or the two declarations conflict.
enum ObjectCreationMode : int;

// Takes no arguments and returns nothing, so a static member function such as a class's
// RegisterClass fits, while a non-static one does not. A stage that a class doesn't use is passed
// as nullptr.
typedef void (*ClassCallbackFunction)();
// Records the class callbacks of one class ID (ClassRegistry.cpp).
void RegisterInitializeClassCallback(int classID, ClassCallbackFunction registerClass,
                                     ClassCallbackFunction initializeClass,
                                     ClassCallbackFunction postInitializeClass,
                                     ClassCallbackFunction cleanupClass);

// The factory body: the class's size with the given label (null when memory runs out), constructed
// with the same label and mode. Abstract classes produce nothing.
template <typename T, bool kAbstract> struct ProduceObjectOfClass
{
    // The file and line come from the place where the implementation macro is expanded, so the
    // allocation is attributed to the class's own .cpp and not to this header.
    static Object* Produce(MemLabelId label, ObjectCreationMode mode, const char* file, int line)
    {
        // Takes the larger of the two alignments, so the default acts as a minimum. If the default
        // were 16, a class aligned to 32 would get 32 and one aligned to 4 would get 16.
        const int alignment =
            alignof(T) > kDefaultMemoryAlignment ? int(alignof(T)) : int(kDefaultMemoryAlignment);
        // The option asks for a null result when memory runs out, which the check below relies on.
        void* memory =
            malloc_internal(sizeof(T), alignment, label, kAllocateOptionReturnNullIfOutOfMemory, file, line);
        // Placement new does not test its address, so without this return the constructor would
        // run on a null pointer. The caller receives the null and has to handle it.
        if (memory == nullptr)
            return nullptr;
        // T is complete here, so the compiler can convert T* to Object*.
        return new (memory) T(label, mode);
    }
};
// The choice is made by specialization because a run-time test would still compile the new
// expression above, and that is ill-formed for a class with pure virtual functions.
template <typename T> struct ProduceObjectOfClass<T, true>
{
    // Null here looks the same as an allocation failure, so a caller that must tell them apart has
    // to ask IsAbstract.
    static Object* Produce(MemLabelId, ObjectCreationMode, const char*, int) { return nullptr; }
};

// Each class needs its own expansion: static members are inherited, so a class without one would
// answer with its parent's ID and name, and PPtr's typed dereference, which checks
// GetClassIDStatic before its static_cast, would accept any object of the parent class. The static
// ID describes the type named in the code, the virtual one the object's actual class. For
// Transform the strings are "Transform" and "PPtr<Transform>". The expansion leaves the access
// level at public.
#define REGISTER_DERIVED_CLASS_TRAITS(CLASS, PARENT, ABSTRACT, SEALED, MIGHT_CONTAIN_PPTR)                   \
public:                                                                                                      \
    typedef PARENT Super;                                                                                    \
    static int GetClassIDStatic()                                                                            \
    {                                                                                                        \
        return ClassID(CLASS);                                                                               \
    }                                                                                                        \
    static const char* GetClassStringStatic()                                                                \
    {                                                                                                        \
        return #CLASS;                                                                                       \
    }                                                                                                        \
    static const char* GetTypeString()                                                                       \
    {                                                                                                        \
        return #CLASS;                                                                                       \
    }                                                                                                        \
    static const char* GetPPtrTypeString()                                                                   \
    {                                                                                                        \
        return "PPtr<" #CLASS ">";                                                                           \
    }                                                                                                        \
    static constexpr bool IsAbstract()                                                                       \
    {                                                                                                        \
        return ABSTRACT;                                                                                     \
    }                                                                                                        \
    static constexpr bool IsSealedClass()                                                                    \
    {                                                                                                        \
        return SEALED;                                                                                       \
    }                                                                                                        \
    static constexpr bool MightContainPPtr()                                                                 \
    {                                                                                                        \
        return MIGHT_CONTAIN_PPTR;                                                                           \
    }                                                                                                        \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);                                       \
    static void RegisterClass();                                                                             \
    int GetClassIDVirtualInternal() const override                                                           \
    {                                                                                                        \
        return ClassID(CLASS);                                                                               \
    }

#define REGISTER_DERIVED_CLASS(CLASS, PARENT) REGISTER_DERIVED_CLASS_TRAITS(CLASS, PARENT, false, false, true)
// A class with pure virtual functions must use this form, since the plain one would select the
// constructing factory and fail to compile. The class is still registered, with the abstract flag
// set and a factory that returns null.
#define REGISTER_DERIVED_ABSTRACT_CLASS(CLASS, PARENT)                                                       \
    REGISTER_DERIVED_CLASS_TRAITS(CLASS, PARENT, true, false, true)

// QUALIFIED is the class as named at global scope (Zelta::GameObject), NAME its registration name.
#define IMPLEMENT_CLASS_FULL(QUALIFIED, NAME, INITIALIZE, POST_INITIALIZE, CLEANUP)                          \
    Object* QUALIFIED::PRODUCE(MemLabelId label, ObjectCreationMode mode)                                    \
    {                                                                                                        \
        return ProduceObjectOfClass<QUALIFIED, QUALIFIED::IsAbstract()>::Produce(label, mode, __FILE__,      \
                                                                                 __LINE__);                  \
    }                                                                                                        \
    void QUALIFIED::RegisterClass()                                                                          \
    {                                                                                                        \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                                     \
            Super::RegisterClass();                                                                          \
        Object::RegisterClass(ClassID(NAME), Super::GetClassIDStatic(), #NAME, int(sizeof(QUALIFIED)),       \
                              &QUALIFIED::PRODUCE, QUALIFIED::IsAbstract());                                 \
    }                                                                                                        \
    void RegisterClass_##NAME()                                                                              \
    {                                                                                                        \
        RegisterInitializeClassCallback(ClassID(NAME), &QUALIFIED::RegisterClass, INITIALIZE,                \
                                        POST_INITIALIZE, CLEANUP);                                           \
    }

// With no namespace, one name serves both as the C++ class and as the registration name. The null
// callbacks leave only RegisterClass to be recorded.
#define IMPLEMENT_CLASS(NAME) IMPLEMENT_CLASS_FULL(NAME, NAME, nullptr, nullptr, nullptr)
#define IMPLEMENT_CLASS_WITH_CALLBACKS(NAME, INITIALIZE, POST_INITIALIZE, CLEANUP)                           \
    IMPLEMENT_CLASS_FULL(NAME, NAME, INITIALIZE, POST_INITIALIZE, CLEANUP)
// The name is passed apart from its namespace because it is also pasted into a function name,
// which a qualified name would break. Zelta and GameObject give Zelta::GameObject::PRODUCE but
// RegisterClass_GameObject, so class names must be unique across namespaces.
#define IMPLEMENT_NAMESPACED_CLASS(NAMESPACE, NAME)                                                          \
    IMPLEMENT_CLASS_FULL(NAMESPACE::NAME, NAME, nullptr, nullptr, nullptr)
// The callbacks are used inside a function at global scope, so they need their full qualification,
// namespace included.
#define IMPLEMENT_NAMESPACED_CLASS_WITH_CALLBACKS(NAMESPACE, NAME, INITIALIZE, POST_INITIALIZE, CLEANUP)     \
    IMPLEMENT_CLASS_FULL(NAMESPACE::NAME, NAME, INITIALIZE, POST_INITIALIZE, CLEANUP)
