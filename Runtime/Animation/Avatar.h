#pragma once
// Avatar: the asset describing the skeleton an animator drives and, for a humanoid, how it maps onto the
// human description. Its data is one constant blob rooted in an AvatarConstant, checked once when read,
// plus the table from skeleton node identifiers to transform paths the animator binds with. Users
// (the animators) are told through the usage list when it changes.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UsageLinkList.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>

struct AvatarConstant;

class Avatar : public NamedObject
{
    REGISTER_DERIVED_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<UInt32, EngineString> TOSMap;

    Avatar(MemLabelId label, ObjectCreationMode mode);

    // Tells the users (the animators) to rebind.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // A skeleton of at least one node, in a blob that passed its check.
    bool IsValid() const;
    // The blob when valid, else null: the only way the animator reaches it.
    AvatarConstant* GetAsset() const { return IsValid() ? m_Avatar : nullptr; }
    bool IsHuman() const;
    const TOSMap& GetTOS() const { return m_TOS; }
    // The path of a node identifier; "" when unknown.
    EngineString TOSPathFromID(UInt32 id) const;
    // The human skeleton node of a human bone (0..53); -1 unless human and the bone is present.
    int HumanBoneToSkeletonIndex(int humanBone) const;
    // 0 arm twist, 1 forearm twist, 2 upper-leg twist, 3 leg twist, 4 arm stretch, 5 leg stretch,
    // 6 feet spacing; any other identifier, or an avatar without human, changes nothing.
    void SetParameter(int parameter, float value);
    // The limits of the axis a muscle (0..91) drives, in degrees; nothing when its bone or axes are absent.
    void SetMuscleMinMax(int muscle, float minimum, float maximum);

    UsageLinkList& GetUsers() { return m_Users; }

    // Building an avatar in code (the asset tool): the records go into the blob arena, then the root,
    // the image size and the path table are handed over. The root is checked as a read one is.
    ArenaAllocator& GetBlobArena() { return m_BlobArena; }
    void SetAsset(AvatarConstant* root, UInt32 blobSize, const TOSMap& tos);

protected:
    ~Avatar() override;

private:
    void CheckBlob();

    ArenaAllocator m_BlobArena;
    AvatarConstant* m_Avatar = nullptr; // inside the arena; null until the first transfer
    TOSMap m_TOS;
    UInt32 m_AvatarSize = 0;
    bool m_BlobUsable = false; // the blob passed its check
    UsageLinkList m_Users;
};
