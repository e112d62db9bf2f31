#pragma once
// RuntimeAnimatorController: the asset carrying a compiled animator controller as one constant blob
// (checked once when read), the names behind the blob's identifiers, and the clips its leaves play in
// the order the animator binds them. It links itself to every clip's users so that a changed clip
// tells its own users (the animators) to rebuild.
//
// AnimatorController: the concrete asset scenes reference; the animator reaches the blob only through
// its GetAsset.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UsageLinkList.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <vector>

struct ControllerConstant;

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_DERIVED_CLASS(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<UInt32, EngineString> TOSMap;
    typedef std::vector<PPtr<AnimationClip>> AnimationClips;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    // Refreshes the blob's cached addresses, links the clips and tells the users to rebuild.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The name behind an identifier; "" when unknown.
    EngineString StringFromID(UInt32 id) const;
    const AnimationClips& GetAnimationClips() const { return m_AnimationClips; }
    UsageLinkList& GetUsers() { return m_Users; }
    void NotifyUsers();

    // Building a controller in code (the asset tool): the records go into the blob arena, then the
    // root, the image size, the names and the clips are handed over; the root is checked as a read one.
    ArenaAllocator& GetBlobArena() { return m_BlobArena; }
    void SetController(ControllerConstant* root, UInt32 blobSize, const TOSMap& tos, const AnimationClips& clips);

protected:
    ~RuntimeAnimatorController() override;
    // The blob when it passed its check, else null.
    ControllerConstant* GetCheckedController() const { return m_BlobUsable ? m_Controller : nullptr; }

private:
    void CheckBlob();
    // Resolves the layers, machines, states, transitions and conditions once, so that the address
    // kept beside each of their references is current (a blob image copied in holds none).
    void RefreshCachedPointers();
    void LinkClips();

    ArenaAllocator m_BlobArena;
    AnimationClips m_AnimationClips;
    ControllerConstant* m_Controller = nullptr; // inside the arena; null until the first transfer
    UInt32 m_ControllerSize = 0;
    TOSMap m_TOS;
    bool m_BlobUsable = false;
    UsageLinkList m_ClipLinks; // one two-way link into each loaded clip's users
    UsageLinkList m_Users;
};

class AnimatorController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // ---- virtual operations added by AnimatorController, in slot order ------------------------------
    // The controller's blob; null when never read or when it failed its check.
    virtual ControllerConstant* GetAsset() { return GetCheckedController(); }

protected:
    ~AnimatorController() override = default;
};
