// assettool: avatars of a description. Keys of an "object Avatar":
//   name = "Figure"
//   nodes = [ { path = "", parent = -1 } { path = "Hips", parent = 0, t = [ 0 1 0 ], q = [ 0 0 0 1 ], s = [ 1 1 1 ] } ... ]
//            node 0 is the root; each parent is an earlier node's index
//   rootmotion = "Hips"            the node carrying root motion (a generic avatar)
//   human = { bones = [ { bone = 0, node = "Hips" } { bone = 7, node = "Hips/Spine", pre = [ x y z w ], post = [ ... ],
//             sign = [ 1 1 1 ], min = [ -40 -40 -40 ], max = [ 40 40 40 ], length = 0.2, type = 1 } ... ],
//             scale = 1, armtwist = 0.5, forearmtwist = 0.5, upperlegtwist = 0.5, legtwist = 0.5,
//             armstretch = 0.05, legstretch = 0.05, feetspacing = 0 }
//            human bones 0..53 (24..38 the left hand, 39..53 the right); limits in degrees; every bone but
//            the hips gets axes; the feet (5 and 6) need their length
#include "Tools/assettool/AvatarBuild.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/AvatarConstantCheck.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"
#include "Tools/assettool/DescriptionReading.h"

#include <map>
#include <set>

namespace
{
// Turns the key assignments of one description object into the skeleton, pose, path table and
// optional human mapping of an Avatar. AvatarBuilder first reads the description into plain
// vectors, then creates the final records in the avatar's own arena and links them under one
// AvatarConstant. Nodes have to be read before the human bones and the root motion node, because
// those name nodes by path. The finished records are checked before the avatar takes them, and the
// first error stops the build, after which the half-built avatar is destroyed.
constexpr float kDegreesToRadians = 0.017453292f;

// Maps each proportion key to the Human field it sets. ReadHuman only stores the member pointer
// with its value, because the Human record does not exist until BuildHuman creates it.
const std::map<std::string, float Human::*> kProportionKeys = {
    {"scale", &Human::m_Scale},           {"armtwist", &Human::m_ArmTwist},     {"forearmtwist", &Human::m_ForeArmTwist},
    {"upperlegtwist", &Human::m_UpperLegTwist}, {"legtwist", &Human::m_LegTwist}, {"armstretch", &Human::m_ArmStretch},
    {"legstretch", &Human::m_LegStretch}, {"feetspacing", &Human::m_FeetSpacing}};

// One entry of the nodes list; its position in m_Nodes is the index that parents, bones and root
// motion refer to. The transform is relative to the parent.
struct NodeSource
{
    std::string path;
    int parent = -1;
    xform local;
};

// One human bone mapping as read, with limits already in radians. Both numbers default to 0, which
// is also a valid value, so ReadBone tracks separately whether each key was given.
struct BoneSource
{
    int bone = 0;
    int node = 0; // avatar node
    Axes axes;
};

// Holds the state of a single build: the vectors are only appended to and never cleared, so each
// avatar needs a builder of its own. The avatar is held by reference and must outlive the builder.
class AvatarBuilder
{
public:
    AvatarBuilder(const std::string& sourceName, Avatar& avatar) : m_Read(sourceName), m_Avatar(avatar) {}
    bool Build(const DescriptionObject& object);

private:
    bool ReadNodes(const DescriptionValue& value);
    bool ReadHuman(const DescriptionValue& value);
    bool ReadBone(const DescriptionValue& record);
    bool NodeIndex(const DescriptionValue& value, const char* key, int& index) const;
    Skeleton* NewSkeleton(const std::vector<int>& parents, const std::vector<int>& axes, const std::vector<UInt32>& ids);
    SkeletonPose* NewPose(const std::vector<xform>& transforms);
    bool BuildHuman(AvatarConstant& root, int line);

    DescriptionReader m_Read;
    Avatar& m_Avatar;
    std::vector<NodeSource> m_Nodes;
    std::vector<BoneSource> m_Bones;
    std::vector<std::pair<float Human::*, float>> m_Proportions; // the human's given proportions, in order
    bool m_IsHuman = false;
    int m_RootMotion = -1;
};

// Finds a node by exact path with a linear search; ReadNodes refuses duplicate paths, so the first
// match is the only one. It works only once m_Nodes is filled. On failure the error is reported
// and index keeps its old value.
bool AvatarBuilder::NodeIndex(const DescriptionValue& value, const char* key, int& index) const
{
    std::string path;
    if (!m_Read.Text(value, key, path))
        return false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].path == path)
        {
            index = int(i);
            return true;
        }
    return m_Read.Fail(value.line, std::string(key) + ": no node has the path '" + path + "'");
}

// Appends the nodes in description order and enforces that a parent comes before its children.
// BuildHuman depends on that order to compute global transforms in one forward pass.
bool AvatarBuilder::ReadNodes(const DescriptionValue& value)
{
    std::vector<const DescriptionValue*> records;
    if (!m_Read.Records(value, "nodes", records))
        return false;
    std::set<std::string> paths;
    for (const DescriptionValue* record : records)
    {
        NodeSource node;
        bool hasPath = false;
        for (const DescriptionField& field : record->fields)
        {
            SInt64 parent = 0;
            bool ok = true;
            if (field.name == "path")
                ok = hasPath = m_Read.Text(field.value, "path", node.path);
            else if (field.name == "parent")
                ok = m_Read.Integer(field.value, "parent", -1, SInt64(m_Nodes.size()) - 1, parent), node.parent = int(parent);
            else if (field.name == "t")
                ok = m_Read.Numbers(field.value, "t", 3, &node.local.t.x);
            else if (field.name == "q")
                ok = m_Read.Numbers(field.value, "q", 4, &node.local.q.x);
            else if (field.name == "s")
                ok = m_Read.Numbers(field.value, "s", 3, &node.local.s.x);
            else
                ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a node key");
            if (!ok)
                return false;
        }
        if (!hasPath)
            return m_Read.Fail(record->line, "a node needs its path");
        // Exactly one of the two may not hold alone: the first node must have parent -1 and later
        // ones must not. A later node that leaves out its parent keeps the default -1 and is
        // refused here, so the nodes form a single tree.
        if ((m_Nodes.empty()) != (node.parent == -1))
            return m_Read.Fail(record->line, "node 0 is the root (parent -1); every other node has an earlier parent");
        if (!paths.insert(node.path).second)
            return m_Read.Fail(record->line, "the path '" + node.path + "' is given twice");
        m_Nodes.push_back(node);
    }
    if (m_Nodes.empty())
        return m_Read.Fail(value.line, "an avatar needs at least one node");
    return true;
}

// Reads one bone record and appends it to m_Bones once its required keys and its uniqueness are
// checked. Keys that are left out keep the defaults of Axes.
bool AvatarBuilder::ReadBone(const DescriptionValue& record)
{
    BoneSource bone;
    bool hasBone = false, hasNode = false, hasLength = false;
    for (const DescriptionField& field : record.fields)
    {
        const DescriptionValue& value = field.value;
        SInt64 integer = 0;
        double number = 0;
        float degrees[3];
        bool ok = true;
        if (field.name == "bone")
            ok = hasBone = m_Read.Integer(value, "bone", 0, human::kBoneCount - 1, integer), bone.bone = int(integer);
        else if (field.name == "node")
            ok = hasNode = NodeIndex(value, "node", bone.node);
        else if (field.name == "pre")
            ok = m_Read.Numbers(value, "pre", 4, &bone.axes.m_PreQ.x);
        else if (field.name == "post")
            ok = m_Read.Numbers(value, "post", 4, &bone.axes.m_PostQ.x);
        else if (field.name == "sign")
            ok = m_Read.Numbers(value, "sign", 3, &bone.axes.m_Sgn.x);
        else if (field.name == "min" || field.name == "max")
        {
            ok = m_Read.Numbers(value, field.name.c_str(), 3, degrees);
            // Limits are given in degrees and kept in radians, so 40 becomes about 0.698. The
            // fourth component is unused padding set to 0.
            float4& limit = field.name == "min" ? bone.axes.m_Limit.m_Min : bone.axes.m_Limit.m_Max;
            limit = float4{degrees[0] * kDegreesToRadians, degrees[1] * kDegreesToRadians, degrees[2] * kDegreesToRadians, 0};
        }
        else if (field.name == "length")
            ok = hasLength = m_Read.Number(value, "length", number), bone.axes.m_Length = float(number);
        else if (field.name == "type")
            ok = m_Read.Integer(value, "type", 0, 0xFFFFFFFF, integer), bone.axes.m_Type = UInt32(integer);
        else
            ok = m_Read.Fail(value.line, "'" + field.name + "' is not a human bone key");
        if (!ok)
            return false;
    }
    // Without this test a missing key would pass as bone 0 or as the root node.
    if (!hasBone || !hasNode)
        return m_Read.Fail(record.line, "a human bone needs its bone and its node");
    // A foot's length is the ankle's height above the sole: the foot goals of every clip are placed that
    // far from the ankle, and the format's default of 1 m would have the feet's IK (on in every state
    // unless turned off) pull the legs a metre aside and stretch them.
    if ((bone.bone == human::kLeftFoot || bone.bone == human::kRightFoot) && !hasLength)
        return m_Read.Fail(record.line, "human bone " + std::to_string(bone.bone) +
                                            " (a foot) needs its length: the ankle's height above the sole");
    // A bone may appear once because BuildHuman gives it a single index slot, and a node once
    // because byNode holds only one bone per node; a second mapping would silently replace the
    // first.
    for (const BoneSource& other : m_Bones)
        if (other.bone == bone.bone || other.node == bone.node)
            return m_Read.Fail(record.line, "bone " + std::to_string(bone.bone) + " or its node is mapped twice");
    m_Bones.push_back(bone);
    return true;
}

// Splits the human record into proportions, which are queued, and bones, which are read at once
// and need the nodes. Any other key is an error.
bool AvatarBuilder::ReadHuman(const DescriptionValue& value)
{
    if (value.kind != DescriptionValue::kRecord)
        return m_Read.Fail(value.line, "human: a record expected");
    for (const DescriptionField& field : value.fields)
    {
        auto proportion = kProportionKeys.find(field.name);
        double real = 0;
        if (proportion != kProportionKeys.end())
        {
            if (!m_Read.Number(field.value, field.name.c_str(), real))
                return false;
            // Values are applied later in this order, so when a key is repeated the last one wins.
            m_Proportions.emplace_back(proportion->second, float(real));
            continue;
        }
        std::vector<const DescriptionValue*> bones;
        if (field.name != "bones")
            return m_Read.Fail(field.value.line, "'" + field.name + "' is not a human key");
        if (!m_Read.Records(field.value, "bones", bones))
            return false;
        for (const DescriptionValue* bone : bones)
            if (!ReadBone(*bone))
                return false;
    }
    // Set only after every field was accepted. An empty record also counts as human, and the
    // result is then left to the final check.
    m_IsHuman = true;
    return true;
}

// Builds a skeleton record from three parallel vectors, which must have equal length. An axes
// index of -1 marks a node without axes. The axes array itself is not filled here; BuildHuman adds
// it for the human skeleton.
Skeleton* AvatarBuilder::NewSkeleton(const std::vector<int>& parents, const std::vector<int>& axes, const std::vector<UInt32>& ids)
{
    ArenaAllocator& arena = m_Avatar.GetBlobArena();
    Skeleton* skeleton = ConstructRecords<Skeleton>(arena, 1);
    skeleton->m_Count = UInt32(parents.size());
    skeleton->m_Node.Reset(ConstructRecords<Node>(arena, parents.size()));
    skeleton->m_ID.Reset(ConstructRecords<UInt32>(arena, parents.size()));
    for (size_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_Node[i].m_AxesId = axes[i];
        skeleton->m_ID[i] = ids[i];
    }
    return skeleton;
}

// Copies the transforms into an arena record; they must be in the same node order as the skeleton
// the pose belongs to.
SkeletonPose* AvatarBuilder::NewPose(const std::vector<xform>& transforms)
{
    ArenaAllocator& arena = m_Avatar.GetBlobArena();
    SkeletonPose* pose = ConstructRecords<SkeletonPose>(arena, 1);
    pose->m_Count = UInt32(transforms.size());
    pose->m_X.Reset(ConstructRecords<xform>(arena, transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i)
        pose->m_X[i] = transforms[i];
    return pose;
}

// Derives the reduced human skeleton from the avatar's nodes. Take nodes 0 root, 1 hips, 2 spine,
// 3 an unmapped chest and 4 neck: nodes 0, 1, 2 and 4 are kept, and become human nodes 0 to 3 with
// parents -1, 0, 1, 2 and axes -1, -1, 0, 1.
bool AvatarBuilder::BuildHuman(AvatarConstant& root, int line)
{
    ArenaAllocator& arena = m_Avatar.GetBlobArena();
    // The human skeleton: the avatar's root and the hips' other ancestors, which carry the body placed
    // above the hips, then the mapped nodes, all in avatar order, each under its nearest kept ancestor.
    std::vector<const BoneSource*> byNode(m_Nodes.size(), nullptr);
    for (const BoneSource& bone : m_Bones)
        byNode[size_t(bone.node)] = &bone;
    std::vector<bool> kept(m_Nodes.size(), false);
    for (const BoneSource& bone : m_Bones)
        kept[size_t(bone.node)] = true;
    for (const BoneSource& bone : m_Bones)
        if (bone.bone == human::kHips)
        {
            if (bone.node == 0)
                return m_Read.Fail(line, "the hips cannot be the root node: the body is placed above them");
            // Climbs until the root's parent -1 ends the loop, so node 0 is kept whenever the hips
            // are mapped.
            for (int ancestor = m_Nodes[size_t(bone.node)].parent; ancestor >= 0;
                 ancestor = m_Nodes[size_t(ancestor)].parent)
                kept[size_t(ancestor)] = true;
        }
    std::vector<xform> global(m_Nodes.size());
    std::vector<int> humanIndex(m_Nodes.size(), -1), parents, axesIds, avatarNodes;
    std::vector<UInt32> ids;
    std::vector<xform> pose;
    std::vector<Axes> axes;
    for (size_t n = 0; n < m_Nodes.size(); ++n)
    {
        const int parent = m_Nodes[n].parent;
        // The parent's global transform is already there because parents have lower indices.
        global[n] = parent < 0 ? m_Nodes[n].local : math::xformMul(global[size_t(parent)], m_Nodes[n].local);
        if (!kept[n])
            continue;
        int ancestor = parent;
        // Skips ancestors that were not kept; in the example the neck climbs past node 3 to node
        // 2.
        while (ancestor >= 0 && humanIndex[size_t(ancestor)] < 0)
            ancestor = m_Nodes[size_t(ancestor)].parent;
        // Only the first kept node may lack a kept ancestor. This can fail only when the hips are
        // not mapped, since otherwise the root is kept and lies above every node.
        if (ancestor < 0 && !parents.empty())
            return m_Read.Fail(line, "the human bone of '" + m_Nodes[n].path +
                                         "' is under no other human bone: the bones form one tree");
        humanIndex[n] = int(parents.size());
        parents.push_back(ancestor < 0 ? -1 : humanIndex[size_t(ancestor)]);
        // The same hash of the full path as Build uses, so a node has the same ID in both
        // skeletons.
        ids.push_back(UInt32(StringToHash(m_Nodes[n].path.c_str())));
        avatarNodes.push_back(int(n));
        // Taken relative to the nearest kept ancestor, so the transforms of skipped nodes are
        // folded in and the global pose stays the same. The first kept node takes its global
        // transform for the same reason.
        pose.push_back(ancestor < 0 ? global[n] : math::xformInvMul(global[size_t(ancestor)], global[n]));
        // Nodes kept only as ancestors of the hips have no bone and so no axes either. The index
        // is the position the axes are about to take, which keeps the array free of gaps.
        const bool hasAxes = byNode[n] != nullptr && byNode[n]->bone != human::kHips;
        axesIds.push_back(hasAxes ? int(axes.size()) : -1);
        if (hasAxes)
            axes.push_back(byNode[n]->axes);
    }
    Human* human = ConstructRecords<Human>(arena, 1);
    for (const auto& proportion : m_Proportions)
        human->*proportion.first = proportion.second;
    Skeleton* skeleton = NewSkeleton(parents, axesIds, ids);
    skeleton->m_AxesCount = UInt32(axes.size());
    Axes* axesBlock = ConstructRecords<Axes>(arena, axes.size());
    for (size_t a = 0; a < axes.size(); ++a)
        axesBlock[a] = axes[a];
    skeleton->m_AxesArray.Reset(axesBlock);
    human->m_Skeleton.Reset(skeleton);
    human->m_SkeletonPose.Reset(NewPose(pose));
    for (const BoneSource& bone : m_Bones)
    {
        // Never -1, because every mapped node was marked as kept above.
        const int node = humanIndex[size_t(bone.node)];
        // Body bones index one array directly, while finger bones go to a hand record, counted
        // from that hand's first bone: 40 is slot 1 of the right hand, as that hand starts at 39.
        if (bone.bone < human::kFirstLeftHandBone)
        {
            human->m_HumanBoneIndex[bone.bone] = node;
            continue;
        }
        const bool left = bone.bone < human::kFirstRightHandBone;
        OffsetPtr<Hand>& hand = left ? human->m_LeftHand : human->m_RightHand;
        // A hand record is created by its first mapped bone, so a hand without mapped bones stays
        // null.
        if (hand.IsNull())
            hand.Reset(ConstructRecords<Hand>(arena, 1));
        hand->m_HandBoneIndex[bone.bone - (left ? human::kFirstLeftHandBone : human::kFirstRightHandBone)] = node;
        (left ? human->m_HasLeftHand : human->m_HasRightHand) = true;
    }
    root.m_Human.Reset(human);
    // Maps each human node back to its avatar node; in the example the array holds 0, 1, 2, 4.
    root.m_HumanSkeletonIndexCount = UInt32(avatarNodes.size());
    root.m_HumanSkeletonIndexArray.Reset(ConstructRecords<SInt32>(arena, avatarNodes.size()));
    for (size_t h = 0; h < avatarNodes.size(); ++h)
        root.m_HumanSkeletonIndexArray[h] = avatarNodes[h];
    return true;
}

// Runs in two passes over the data: the assignments are read first, then the records are created
// and checked. Returns false after reporting the error, possibly with the avatar partly filled, so
// the caller must discard it.
bool AvatarBuilder::Build(const DescriptionObject& object)
{
    // Only remembered while the assignments are walked, because the nodes these values name may
    // come later in the description.
    const DescriptionValue* human = nullptr;
    const DescriptionValue* rootMotion = nullptr;
    bool hasNodes = false;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        std::string name;
        // A name whose value is not text matches no later branch and ends in the final error.
        if (assignment.path == "name" && m_Read.Text(assignment.value, "name", name))
            m_Avatar.SetName(name.c_str());
        else if (assignment.path == "nodes")
        {
            if (!ReadNodes(assignment.value))
                return false;
            hasNodes = true;
        }
        else if (assignment.path == "human")
            human = &assignment.value;
        else if (assignment.path == "rootmotion")
            rootMotion = &assignment.value;
        else
            return m_Read.Fail(assignment.line, "'" + assignment.path + "' is not an avatar key, or its value does not fit it");
    }
    if (!hasNodes)
        return m_Read.Fail(object.line, "an avatar needs its nodes");
    // The nodes are complete at this point, so paths can be resolved. Without a root motion key
    // the index stays -1.
    if ((rootMotion != nullptr && !NodeIndex(*rootMotion, "rootmotion", m_RootMotion)) ||
        (human != nullptr && !ReadHuman(*human)))
        return false;

    ArenaAllocator& arena = m_Avatar.GetBlobArena();
    AvatarConstant* root = ConstructRecords<AvatarConstant>(arena, 1);
    // The avatar's own skeleton has no axes; only the human skeleton carries them.
    std::vector<int> parents, noAxes(m_Nodes.size(), -1);
    std::vector<UInt32> ids;
    std::vector<xform> pose;
    Avatar::TOSMap tos;
    for (const NodeSource& node : m_Nodes)
    {
        parents.push_back(node.parent);
        ids.push_back(UInt32(StringToHash(node.path.c_str())));
        pose.push_back(node.local);
        // Lets a path be found again from the hash that the skeleton stores as its ID.
        tos.emplace(ids.back(), node.path.c_str());
    }
    root->m_Skeleton.Reset(NewSkeleton(parents, noAxes, ids));
    root->m_SkeletonPose.Reset(NewPose(pose));
    root->m_RootMotionBoneIndex = m_RootMotion;
    // Stores the local transform of the root motion node, as given in the description.
    if (m_RootMotion >= 0)
        root->m_RootMotionBoneX = pose[size_t(m_RootMotion)];
    // The human pointer is not null here, since m_IsHuman is set only by reading it.
    if (m_IsHuman && !BuildHuman(*root, human->line))
        return false;

    EngineString problem;
    // Has to come before the records are written out and handed to the avatar, so that unusable
    // data ends as a description error.
    if (!CheckAvatarConstant(*root, problem))
        return m_Read.Fail(object.line, std::string("the avatar is not usable: ") + problem.c_str());
    BlobWrite::container_type image;
    // The written image serves only to measure the blob's size and is dropped on return; the
    // avatar is given the arena records themselves.
    BlobWrite writer(image, 0, -2);
    writer.Transfer(*root, "m_Avatar");
    m_Avatar.SetAsset(root, UInt32(image.size()), tos);
    return true;
}
} // namespace

// Produces the avatar through the class registry and lets a builder fill it. On failure the avatar
// is destroyed here, so the caller owns something only when the result is not null.
Avatar* BuildAvatarFromDescription(const DescriptionObject& object, const std::string& sourceName)
{
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
    AvatarBuilder builder(sourceName, *avatar);
    if (builder.Build(object))
        return avatar;
    DeleteObjectInternal(avatar);
    return nullptr;
}
