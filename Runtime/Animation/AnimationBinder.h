#pragma once
// AnimationBinder: ties a clip curve's identity (transform path, class, attribute, script) under a
// root transform to the component it animates and the slot inside it, and encodes in a kind word how
// a sampled float is written there. The binder writes nothing; the samplers do, by kind.
//
// Kind word: bits 0-3 the kind; kind 6 carries the blend-shape index from bit 4; kinds 7-10 carry
// the shader property ID in bits 4-27 and the component (colour channel, scale/offset part) in 28-31.

#include "Runtime/Animation/AnimationBinderCurveSet.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;
class Renderer;
class Transform;
class TypeTree;

enum BoundCurveKind
{
    kUnbound = 0,
    kBindFloat = 1,                // a float field: the value
    kBindTransformRotation = 2,    // the local rotation
    kBindTransformPosition = 3,    // the local position
    kBindTransformScale = 4,       // the local scale
    kBindFloatToBool = 5,          // a bool byte: value above 0.001 or below -0.001
    kBindBlendShape = 6,           // a skinned mesh renderer's blend-shape weight
    kBindMaterialFloat = 7,        // a material float property
    kBindMaterialColor = 8,        // one channel of a material colour or vector
    kBindMaterialTextureValue = 9, // the single float of a material texture property
    kBindMaterialScaleOffset = 10, // one part of a texture's scale (0, 1) and offset (2, 3)
    kBoundCurveKindMask = 0xF
};

// Transform channels a whole-set binding animates (the notification mask of the affected transforms).
enum
{
    kAnimatesPosition = 1,
    kAnimatesRotation = 2,
    kAnimatesScale = 8
};

inline int GetBoundCurveKind(UInt32 kindWord)
{
    return int(kindWord & kBoundCurveKindMask);
}
inline int GetBoundPropertyID(UInt32 kindWord)
{
    return int((kindWord >> 4) & 0xFFFFFF);
}
inline int GetBoundComponent(UInt32 kindWord)
{
    return int(kindWord >> 28);
}

struct BoundCurve
{
    int targetInstanceID = 0; // checked against the loaded object before every sample
    // Kinds 1-5: the slot written; 6: the renderer; 7-10: an index (material index from the binder,
    // the bound-material entry in a whole-set binding's list).
    void* targetPtr = nullptr;
    UInt32 targetType = 0; // the kind word; 0 when unbound
    UInt32 stateMask = 0;  // the sampler's: bit m when active state m animates this curve
    Object* targetObject = nullptr;

    int GetIndex() const { return int(reinterpret_cast<intptr_t>(targetPtr)); }
};

// A renderer's material slot a material curve writes to.
struct BoundMaterial
{
    int materialIndex = 0;
    Renderer* renderer = nullptr;
};

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    // The slot of the attribute inside target (which is the renderer for class 21).
    bool FindTargetSlot(int classID, Object& target, const std::string& attribute, void*& targetPtr,
                        UInt32& kindWord);
    // One identity under root; fills targetInstanceID, targetPtr, targetType and targetObject.
    bool BindCurve(const CurveID& id, Transform& root, BoundCurve& bound);
    // Every live identity of the set under root. Identities that do not bind leave the set; the rest
    // are renumbered densely in their earlier order, bound[i] being the binding of index i.
    void BindCurves(CurveIDSet& set, Transform& root, std::vector<BoundCurve>& bound,
                    std::vector<BoundMaterial>& materials, std::vector<Transform*>& affectedTransforms,
                    int& transformMask);

    // "blendShapeWeights[N]" on a renderer with blendShapeCount weights: kind word N * 16 + 6.
    static bool ParseBlendShapeAttribute(const std::string& attribute, int blendShapeCount,
                                         const char* rendererName, UInt32& kindWord);

private:
    bool FindGenericSlot(int classID, Object& target, const std::string& attribute, void*& targetPtr,
                         UInt32& kindWord);
    // The transform and component an identity names; null when either is missing.
    Object* FindTargetComponent(const CurveID& id, Transform& root);

    std::map<int, std::unique_ptr<TypeTree>> m_TypeTreeCache; // by class ID; never script behaviours
};

AnimationBinder& GetAnimationBinder();
