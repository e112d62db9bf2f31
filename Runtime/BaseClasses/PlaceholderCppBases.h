#pragma once
// The C++ base class of each placeholder: the nearest ancestor in the class table whose class is
// built. A placeholder of a component class is then a real Zelta::Component (a placeholder behaviour
// a real Behaviour, a placeholder manager a real GameManager ...), so code that reaches it through its
// base type - a game object's component list, the manager context - handles it soundly.
//
// A class list that defines placeholders also defines, before them,
//     constexpr PlaceholderBase kPlaceholderBases[] = {LIST(CLASS_LIST_SKIP_CLASS,
//     CLASS_LIST_PLACEHOLDER_BASE)};
// so that the walk can pass through placeholder ancestors. When a built class becomes the nearest
// ancestor of a placeholder, it joins the table below: its header included here, or, for a class of a
// layer above the object model, declared here and included by the class list.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstddef>

// A behaviour that stands in for a class not built yet has no manager to join.
class PlaceholderBehaviourBase : public Behaviour
{
public:
    PlaceholderBehaviourBase(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Defined with the renderer (Runtime/Renderer/PlaceholderRendererBase.h), which the class list
// includes: the object model does not depend on graphics.
class PlaceholderRendererBase;
// Defined with the physics components (Runtime/Dynamics/PlaceholderColliderBase.h), which the class
// list includes: the object model does not depend on physics.
class PlaceholderColliderBase;
// Defined with the shaders (Runtime/Shaders/Materials/Material.h), which the class list includes.
class Material;
// Likewise with the textures (Runtime/Graphics/PlaceholderTextureBase.h, Runtime/Graphics/Texture2D.h).
class PlaceholderTextureBase;
class Texture2D;

// ---- built classes that placeholders derive from ---------------------------------------------------------
template <int kClassID> struct BuiltCppBase; // left undefined: a class missing here fails to compile

#define PLACEHOLDER_BUILT_CPP_BASE(CLASS_ID, TYPE)                                                           \
    template <> struct BuiltCppBase<CLASS_ID>                                                                \
    {                                                                                                        \
        typedef TYPE Type;                                                                                   \
    };
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Object), Object)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(EditorExtension), EditorExtension)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Component), Zelta::Component)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Behaviour), PlaceholderBehaviourBase)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(GameManager), GameManager)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(GlobalGameManager), GlobalGameManager)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(LevelGameManager), LevelGameManager)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(NamedObject), NamedObject)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Renderer), PlaceholderRendererBase)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(TextAsset), TextAsset)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Collider), PlaceholderColliderBase)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Material), Material)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Texture), PlaceholderTextureBase)
PLACEHOLDER_BUILT_CPP_BASE(ClassID(Texture2D), Texture2D)
#undef PLACEHOLDER_BUILT_CPP_BASE

constexpr int kBuiltCppBaseClassIDs[] = {
    ClassID(Object),      ClassID(EditorExtension),   ClassID(Component),        ClassID(Behaviour),
    ClassID(GameManager), ClassID(GlobalGameManager), ClassID(LevelGameManager), ClassID(NamedObject),
    ClassID(Renderer),    ClassID(TextAsset),         ClassID(Collider),         ClassID(Material),
    ClassID(Texture),     ClassID(Texture2D)};

// ---- the walk ------------------------------------------------------------------------------------------
struct PlaceholderBase
{
    int classID;
    int baseClassID;
};

// The first of classID and its ancestors (through the placeholder rows) with a built class; -1 when the
// walk meets a built class missing from the table above.
template <size_t kCount>
constexpr int NearestBuiltCppBase(int classID, const PlaceholderBase (&placeholderBases)[kCount])
{
    for (size_t depth = 0; depth <= kCount; ++depth)
    {
        for (int built : kBuiltCppBaseClassIDs)
            if (built == classID)
                return classID;
        int baseClassID = -1;
        for (const PlaceholderBase& row : placeholderBases)
            if (row.classID == classID)
                baseClassID = row.baseClassID;
        if (baseClassID < 0)
            return -1;
        classID = baseClassID;
    }
    return -1;
}

#define CLASS_LIST_PLACEHOLDER_BASE(NAME, BASE, IS_ABSTRACT) {ClassID(NAME), ClassID(BASE)},
#define PLACEHOLDER_CPP_BASE(BASE) BuiltCppBase<NearestBuiltCppBase(ClassID(BASE), kPlaceholderBases)>::Type

// Declares the built classes' registration functions of the class list LIST and defines its
// placeholders' (see PlaceholderObject.h for the row forms).
#define CLASS_LIST_DEFINE_REGISTRATIONS(LIST)                                                                \
    LIST(CLASS_LIST_DECLARE_CLASS, CLASS_LIST_SKIP_PLACEHOLDER)                                              \
    namespace                                                                                                \
    {                                                                                                        \
    constexpr PlaceholderBase kPlaceholderBases[] = {                                                        \
        LIST(CLASS_LIST_SKIP_CLASS, CLASS_LIST_PLACEHOLDER_BASE){-1, -1}}; /* never empty */                 \
    LIST(CLASS_LIST_SKIP_CLASS, CLASS_LIST_DEFINE_PLACEHOLDER)                                               \
    }
