/*
 * Turns a curve's identity (path, class, attribute, script) into an address or index to write to,
 * plus a kind word saying how to write it. BindCurves is the whole-set entry: for each live
 * identity BindCurve finds the component below the root, and FindTargetSlot then tries the special
 * forms (transform fields, materials, blend shapes) before a lookup in the type tree. Identities
 * that fail leave the set, the rest are renumbered, and the animated transforms are gathered from
 * temporary flags set on the way. The binder keeps type trees between calls, cached by class ID,
 * so its one global instance must exist before the first binding.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cctype>
#include <climits>
#include <cstring>

// ---- the global binder ----------------------------------------------------------------------------------

namespace
{
AnimationBinder* s_AnimationBinder = nullptr;

void InitializeAnimationBinder()
{
    s_AnimationBinder = new AnimationBinder();
}

void CleanupAnimationBinder()
{
    delete s_AnimationBinder;
    s_AnimationBinder = nullptr;
}

// The constructor of the static instance runs during static initialization and only registers the
// pair; the binder itself is created when the registered initializer is called.
struct AnimationBinderRegistration
{
    AnimationBinderRegistration()
    {
        RegisterInitializeCleanupPair(&InitializeAnimationBinder, &CleanupAnimationBinder);
    }
} s_AnimationBinderRegistration;

const int kMaxBlendShapeIndex = 1 << 28; // the index shares the kind word with the kind
const int kMetaFlagBoolByte = 0x100; // on a "UInt8" node: the byte holds a bool

// A non-negative decimal at text (optional sign, then digits up to the first non-digit); false for a
// negative or oversized number, which names no material or blend shape.
bool ParseBindingIndex(const char* text, int& index)
{
    const bool negative = *text == '-';
    if (negative || *text == '+')
        ++text;
    // Text without digits yields index 0. The loop stops as soon as the value passes INT_MAX, so
    // it never grows beyond about ten times that and cannot overflow the 64-bit integer.
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)) && value <= INT_MAX; ++text)
        value = value * 10 + (*text - '0');
    // Minus zero is still accepted as 0.
    if (negative && value != 0)
        return false;
    if (value > INT_MAX)
        return false;
    index = int(value);
    return true;
}

// Packs component, property ID and kind into one word: component 2, property 5, kind 8 gives
// 0x20000058. The property ID must fit in 24 bits, or it would run into the component bits.
UInt32 MakeMaterialKindWord(int kind, int component, int propertyID)
{
    return ((UInt32(component) << 24 | UInt32(propertyID)) << 4) | UInt32(kind);
}

// "[N].property.suffix", "property.suffix" or "property" on a renderer's materials.
bool ParseMaterialAttribute(const std::string& attribute, void*& targetPtr, UInt32& kindWord)
{
    int materialIndex = 0;
    size_t propertyStart = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        // For "[2]._Color.g" the index is 2 and the property starts after this first dot, leaving
        // "_Color.g". Failing here leaves both outputs untouched.
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos || !ParseBindingIndex(attribute.c_str() + 1, materialIndex))
            return false;
        propertyStart = dot + 1;
    }
    const std::string property = attribute.substr(propertyStart);
    const size_t dot = property.find('.');
    FastPropertyName name;
    // Without a dot the count is npos, so the whole text becomes the name and the curve stays a
    // plain float with component 0.
    name.SetName(property.substr(0, dot).c_str());
    int kind = kBindMaterialFloat;
    int component = 0;
    if (dot != std::string::npos)
    {
        const bool endsWithX = attribute.back() == 'x';
        // True when the suffix has more than one character, which is what separates a texture
        // value from the red channel below.
        const bool longSuffix = dot + 2 < property.size();
        // Only the first character of the suffix picks the case; a trailing dot gives 0 and ends
        // in the default. For the s and o cases the last character picks the part, so
        // "_MainTex.offset.y" becomes component 3.
        switch (dot + 1 < property.size() ? property[dot + 1] : 0)
        {
        case 'r':
            kind = longSuffix ? kBindMaterialTextureValue : kBindMaterialColor;
            break;
        case 'x': kind = kBindMaterialColor; break;
        case 'g':
        case 'y':
            kind = kBindMaterialColor;
            component = 1;
            break;
        case 'b':
        case 'z':
            kind = kBindMaterialColor;
            component = 2;
            break;
        case 'a':
        case 'w':
            kind = kBindMaterialColor;
            component = 3;
            break;
        case 's':
            kind = kBindMaterialScaleOffset;
            component = endsWithX ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialScaleOffset;
            component = endsWithX ? 2 : 3;
            break;
        default:
            targetPtr = nullptr;
            kindWord = 0;
            return false;
        }
    }
    kindWord = MakeMaterialKindWord(kind, component, name.index);
    // The material index travels in the pointer itself, so material 0 gives a null targetPtr on a
    // valid binding. Test the kind word, not the pointer, to see whether a curve is bound.
    targetPtr = reinterpret_cast<void*>(intptr_t(materialIndex));
    return true;
}

// Matches whole fields only. A member such as "m_LocalPosition.x" returns false, and
// FindTargetSlot goes on to the generic lookup.
bool FindTransformSlot(Object& target, const std::string& attribute, void*& targetPtr, UInt32& kindWord)
{
    Transform& transform = static_cast<Transform&>(target);
    // The fields are private; their addresses are what the samplers write through.
    if (attribute == "m_LocalPosition")
    {
        targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition());
        kindWord = kBindTransformPosition;
    }
    else if (attribute == "m_LocalScale")
    {
        targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale());
        kindWord = kBindTransformScale;
    }
    else if (attribute == "m_LocalRotation")
    {
        targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation());
        kindWord = kBindTransformRotation;
    }
    else
        return false;
    return true;
}

// The mask bit of a transform curve's attribute (a whole field or one of its members).
int TransformChannelOfAttribute(const std::string& attribute)
{
    // Compares prefixes, so curves on single members set the same bit as curves on the whole
    // field. A shorter attribute simply compares unequal.
    if (attribute.compare(0, 15, "m_LocalRotation") == 0)
        return kAnimatesRotation;
    if (attribute.compare(0, 15, "m_LocalPosition") == 0)
        return kAnimatesPosition;
    if (attribute.compare(0, 12, "m_LocalScale") == 0)
        return kAnimatesScale;
    return 0;
}

// Must run over the whole hierarchy before new marks are set, because marks stay on the transforms
// after a binding and old ones would be collected again.
void ClearAnimatedMarks(Transform& transform)
{
    transform.SetTemporaryFlags(0);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        ClearAnimatedMarks(transform.GetChild(i));
}

// The topmost marked transforms: a marked transform's subtree is notified through it.
void CollectAnimatedTransforms(Transform& transform, std::vector<Transform*>& output)
{
    if (transform.GetTemporaryFlags() != 0)
    {
        output.push_back(&transform);
        // Stops the descent: with a parent and its child both marked, only the parent is output.
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectAnimatedTransforms(transform.GetChild(i), output);
}

// Curves on the same material of the same renderer share one entry. Entries are only appended, so
// an index handed out earlier stays valid.
int FindOrAddBoundMaterial(std::vector<BoundMaterial>& materials, int materialIndex, Renderer* renderer)
{
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].materialIndex == materialIndex && materials[i].renderer == renderer)
            return int(i);
    materials.push_back(BoundMaterial{materialIndex, renderer});
    return int(materials.size() - 1);
}
} // namespace

AnimationBinder& GetAnimationBinder()
{
    // Valid only between the registered initialization and cleanup; the pointer is not checked.
    return *s_AnimationBinder;
}

AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

// ---- slots ------------------------------------------------------------------------------------------------

bool AnimationBinder::ParseBlendShapeAttribute(const std::string& attribute, int blendShapeCount,
                                               const char* rendererName, UInt32& kindWord)
{
    static const char kPrefix[] = "blendShapeWeights[";
    // The size of the array counts the terminating zero, hence the minus one. An attribute of
    // another form is rejected without an error message.
    if (attribute.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0 || attribute.find(']') == std::string::npos)
        return false;
    int index = 0;
    if (!ParseBindingIndex(attribute.c_str() + sizeof(kPrefix) - 1, index))
        return false;
    if (index >= blendShapeCount)
    {
        ErrorString(Format("BlendShape curve index (%d) on AnimationClip is higher than total BlendShape count "
                           "(%d) on renderer '%s'",
                           index, blendShapeCount, rendererName));
        return false;
    }
    // The index is shifted up by 4 bits, so 1 << 28 would wrap to 0 in the 32-bit word. Index 3
    // encodes as 3 * 16 + 6 = 54.
    if (index >= kMaxBlendShapeIndex)
    {
        ErrorString(Format("BlendShape curve index (%d) on AnimationClip is higher than total supported "
                           "BlendShape count (%d) on renderer '%s'",
                           index, kMaxBlendShapeIndex, rendererName));
        return false;
    }
    kindWord = UInt32(index) * 16 + kBindBlendShape;
    return true;
}

bool AnimationBinder::FindTargetSlot(int classID, Object& target, const std::string& attribute, void*& targetPtr,
                                     UInt32& kindWord)
{
    if (classID == ClassID(Transform) && FindTransformSlot(target, attribute, targetPtr, kindWord))
        return true;
    // Returns even on failure: target is the renderer here, so the generic lookup would cache a
    // renderer's type tree under the Material class ID.
    if (classID == ClassID(Material))
        return ParseMaterialAttribute(attribute, targetPtr, kindWord);
    if (classID == ClassID(SkinnedMeshRenderer) &&
        ParseBlendShapeAttribute(attribute,
                                 int(static_cast<SkinnedMeshRenderer&>(target).GetBlendShapeWeights().size()),
                                 target.GetName(), kindWord))
    {
        targetPtr = &target;
        return true;
    }
    return FindGenericSlot(classID, target, attribute, targetPtr, kindWord);
}

bool AnimationBinder::FindGenericSlot(int classID, Object& target, const std::string& attribute, void*& targetPtr,
                                      UInt32& kindWord)
{
    // A script's fields depend on its script, so its tree is built for this binding alone.
    const bool isScript = classID == ClassID(MonoBehaviour);
    std::unique_ptr<TypeTree> scriptTree;
    TypeTree* tree = nullptr;
    if (isScript)
    {
        scriptTree.reset(new TypeTree());
        GenerateTypeTree(target, *scriptTree);
        tree = scriptTree.get();
    }
    else
    {
        // The tree is built from the first target of this class and reused for later ones, so only
        // its byte offsets, not its direct pointers, hold for another object.
        std::unique_ptr<TypeTree>& cached = m_TypeTreeCache[classID];
        if (cached == nullptr)
        {
            cached.reset(new TypeTree());
            GenerateTypeTree(target, *cached);
        }
        tree = cached.get();
    }

    targetPtr = nullptr;
    kindWord = 0;
    const TypeTree* node = FindByPath(*tree, attribute.c_str());
    if (node == nullptr)
        return false;
    bool bindable = node->m_ByteOffset != -1;
    if (isScript && !bindable)
    {
        // A script field lives in the script instance, outside the behaviour.
        MonoObject* instance = target.GetCachedScriptingObject();
        const char* start = reinterpret_cast<const char*>(instance);
        const char* field = static_cast<const char*>(node->m_DirectPtr);
        // Accepts only addresses inside the instance: with a size of 64 bytes, offset 24 passes
        // and offset 64 does not. The null test comes first so that the size is never asked of a
        // missing instance.
        bindable = instance != nullptr && field >= start && size_t(field - start) < mono_object_get_size(instance);
    }
    if (!bindable)
        return false;
    if (node->m_Type == "float")
        kindWord = kBindFloat;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kMetaFlagBoolByte) != 0))
        kindWord = kBindFloatToBool;
    // A field of another type, an integer for example, keeps kind 0 and is refused.
    if (kindWord == 0)
        return false;
    // An offset is applied to this target, while a direct pointer already refers to this script
    // instance. Neither points into the type tree, so the script tree may be freed on return.
    targetPtr = node->m_ByteOffset != -1 ? reinterpret_cast<char*>(&target) + node->m_ByteOffset : node->m_DirectPtr;
    return true;
}

// ---- binding ----------------------------------------------------------------------------------------------

Object* AnimationBinder::FindTargetComponent(const CurveID& id, Transform& root)
{
    Transform* transform = id.path.empty() ? &root : FindTransformByPath(&root, id.path.c_str());
    if (transform == nullptr)
        return nullptr;
    // A material is not a component, so its curves are looked up on the renderer that holds it.
    const int classID = id.classID == ClassID(Material) ? ClassID(Renderer) : id.classID;
    return GetComponentWithScript(transform->GetGameObject(), classID, id.script);
}

// On failure the slot fields may already have been overwritten, so the caller must discard the
// binding, as BindCurves does.
bool AnimationBinder::BindCurve(const CurveID& id, Transform& root, BoundCurve& bound)
{
    Object* component = FindTargetComponent(id, root);
    if (component == nullptr || !FindTargetSlot(id.classID, *component, id.attribute, bound.targetPtr, bound.targetType))
        return false;
    bound.targetInstanceID = component->GetInstanceID();
    bound.targetObject = component;
    return true;
}

// Live indices must lie below the set's size on entry, since they index bound directly. Unlike
// affectedTransforms, materials is not cleared: entries already in it are kept and searched.
void AnimationBinder::BindCurves(CurveIDSet& set, Transform& root, std::vector<BoundCurve>& bound,
                                 std::vector<BoundMaterial>& materials, std::vector<Transform*>& affectedTransforms,
                                 int& transformMask)
{
    bound.resize(set.size());
    affectedTransforms.clear();
    transformMask = 0;
    ClearAnimatedMarks(root);

    for (CurveIDSet::Entry& entry : set)
    {
        if (!entry.IsLive())
            continue;
        BoundCurve& curve = bound[entry.index];
        // Resizing keeps old elements, so each slot is reset before it is filled, which also
        // clears its state mask.
        curve = BoundCurve();
        const CurveID& id = entry.id;
        if (!BindCurve(id, root, curve))
        {
            // Kind word 0 marks the slot as dropped for the renumbering below; bound curves have a
            // kind of at least 1.
            curve = BoundCurve();
            set.Erase(entry);
            continue;
        }
        Object* component = curve.targetObject;
        if (id.classID == ClassID(Transform))
        {
            component->SetTemporaryFlags(1);
            transformMask |= TransformChannelOfAttribute(id.attribute);
        }
        // Replaces the material index with the position in the materials list, where both the
        // renderer and the material index can be found.
        if (GetBoundCurveKind(curve.targetType) >= kBindMaterialFloat)
        {
            const int entryIndex = FindOrAddBoundMaterial(materials, curve.GetIndex(), static_cast<Renderer*>(component));
            curve.targetPtr = reinterpret_cast<void*>(intptr_t(entryIndex));
        }
    }

    // The sizes differ only if an identity was erased above; otherwise the indices are still dense
    // and nothing moves.
    if (size_t(set.size()) != bound.size())
    {
        // Renumber: each live index becomes the count of kept curves before it.
        std::vector<int> newIndex(bound.size(), -1);
        std::vector<BoundCurve> kept;
        kept.reserve(set.size());
        for (size_t i = 0; i < bound.size(); ++i)
        {
            if (bound[i].targetType == 0)
                continue;
            // With four curves of which index 1 failed, newIndex becomes 0, -1, 1, 2. The set's
            // entries are then rewritten to match the compacted array.
            newIndex[i] = int(kept.size());
            kept.push_back(bound[i]);
        }
        for (CurveIDSet::Entry& entry : set)
            if (entry.IsLive())
                entry.index = newIndex[entry.index];
        bound.swap(kept);
    }
    // Runs after the loop, when the marks are complete; identities that failed to bind have set
    // none.
    CollectAnimatedTransforms(root, affectedTransforms);
}
