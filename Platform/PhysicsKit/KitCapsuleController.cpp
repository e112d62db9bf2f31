#include "Platform/PhysicsKit/KitCapsuleController.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kSlideIterations = 4;
const int kSweepHitBuffer = 128;
// Normals pointing this far down make a ceiling.
const float kCeilingNormalY = -0.5f;
// How far beyond a contact the face under it is probed.
const float kFaceProbeOffset = 0.02f;
// Bullet reports an edge contact up to a collision margin (4 cm) off the surface, below the face it
// stands for: the probe starts this far above the contact and reaches as far below it.
const float kFaceProbeHeight = 0.06f;
// Below this cosine between a move and a surface the move only grazes it.
const float kGrazingCosine = 0.1f;
// Among a first attempt's flags: its step landed too high or on ground too steep to stand on.
const unsigned kStepOntoSteepGround = 0x80000000u;

bool IsFiniteValue(double value)
{
    return std::isfinite(value);
}

float Length(const KitVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

KitVec3 Scaled(const KitVec3& v, float s)
{
    return KitVec3{v.x * s, v.y * s, v.z * s};
}

KitVec3 Minus(const KitVec3& a, const KitVec3& b)
{
    return KitVec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const KitVec3& a, const KitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// What is left of a motion once the part into the surface is taken out.
KitVec3 AlongSurface(const KitVec3& motion, const KitVec3& normal)
{
    return Minus(motion, Scaled(normal, Dot(motion, normal)));
}
} // namespace

bool KitCapsuleControllerDesc::IsValid() const
{
    return IsFiniteValue(position[0]) && IsFiniteValue(position[1]) && IsFiniteValue(position[2]) &&
           std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height > 0.0f &&
           std::isfinite(skinWidth) && skinWidth >= 0.0f && std::isfinite(stepOffset) && stepOffset >= 0.0f &&
           slopeLimit >= 0.0f && slopeLimit <= 1.0f;
}

std::unique_ptr<KitCapsuleController> KitCapsuleController::Create(KitScene& scene,
                                                                   const KitCapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
        return nullptr;
    KitShapeDesc shape;
    shape.type = kKitShapeCapsule;
    shape.radius = desc.radius;
    shape.height = desc.height;
    KitBodyDesc body;
    body.flags = kKitBodyKinematic | kKitBodyDisableGravity;
    KitActorDesc actorDesc;
    actorDesc.position = KitVec3{float(desc.position[0]), float(desc.position[1]), float(desc.position[2])};
    actorDesc.body = &body;
    actorDesc.shapes = &shape;
    actorDesc.shapeCount = 1;
    KitActor* actor = scene.CreateActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    return std::unique_ptr<KitCapsuleController>(new KitCapsuleController(scene, *actor, desc));
}

KitCapsuleController::KitCapsuleController(KitScene& scene, KitActor& actor,
                                           const KitCapsuleControllerDesc& desc)
    : m_Scene(scene), m_Actor(&actor), m_Desc(desc)
{
    std::copy(desc.position, desc.position + 3, m_Position);
}

KitCapsuleController::~KitCapsuleController()
{
    m_Scene.ReleaseActor(*m_Actor);
}

void KitCapsuleController::SetPosition(const double position[3])
{
    if (!IsFiniteValue(position[0]) || !IsFiniteValue(position[1]) || !IsFiniteValue(position[2]))
        return;
    std::copy(position, position + 3, m_Position);
    PlaceActor(m_Position);
}

void KitCapsuleController::GetPosition(double position[3]) const
{
    std::copy(m_Position, m_Position + 3, position);
}

void KitCapsuleController::SetRadius(float radius)
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return;
    m_Desc.radius = radius;
    m_Actor->GetShape(0).SetRadius(radius);
}

void KitCapsuleController::SetHeight(float height)
{
    if (!(height > 0.0f) || !std::isfinite(height))
        return;
    m_Desc.height = height;
    m_Actor->GetShape(0).SetCapsuleHeight(height);
}

bool KitCapsuleController::IsWalkable(const KitVec3& normal) const
{
    return normal.y > 0.0f && normal.y >= m_Desc.slopeLimit;
}

// A capsule resting on an edge touches it at a slant: the face just beyond the contact decides.
bool KitCapsuleController::IsWalkableFace(const SweepOutcome& contact, const double centre[3],
                                          unsigned activeGroups) const
{
    float dx = contact.point.x - float(centre[0]), dz = contact.point.z - float(centre[2]);
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    if (horizontal > 1e-6f)
    {
        dx *= kFaceProbeOffset / horizontal;
        dz *= kFaceProbeOffset / horizontal;
    }
    const KitRay down{KitVec3{contact.point.x + dx, contact.point.y + kFaceProbeHeight, contact.point.z + dz},
                      KitVec3{0, -1, 0}};
    KitRaycastHit hit;
    return m_Scene.RaycastClosestShape(down, 2 * kFaceProbeHeight, activeGroups, hit) &&
           IsWalkable(hit.worldNormal);
}

void KitCapsuleController::PlaceActor(const double position[3])
{
    m_Actor->SetGlobalPose(KitVec3{float(position[0]), float(position[1]), float(position[2])}, KitQuat());
}

unsigned KitCapsuleController::Move(const KitVec3& motion, unsigned activeGroups, float minDistance)
{
    const float length = Length(motion);
    if (!std::isfinite(length) || length < minDistance || length == 0.0f)
        return 0;
    m_Reported.clear();
    double position[3];
    std::copy(m_Position, m_Position + 3, position);
    unsigned flags = MoveOnce(position, motion, activeGroups, m_Desc.stepOffset);
    // A step that is not taken: the move runs again without it.
    if ((flags & kStepOntoSteepGround) != 0)
    {
        std::copy(m_Position, m_Position + 3, position);
        flags = MoveOnce(position, motion, activeGroups, 0.0f);
    }
    std::copy(position, position + 3, m_Position);
    PlaceActor(m_Position);
    return flags & ~kStepOntoSteepGround;
}

unsigned KitCapsuleController::MoveOnce(double position[3], const KitVec3& motion, unsigned activeGroups,
                                        float stepOffset)
{
    unsigned flags = 0;
    const KitVec3 side{motion.x, 0.0f, motion.z};
    const float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
    const float step = Length(side) > 0.0f ? stepOffset : 0.0f;

    // Up: the upward motion and the step; only the motion's own part can meet a ceiling.
    const double startY = position[1];
    const float footY = float(startY) - m_Desc.height * 0.5f - m_Desc.radius - m_Desc.skinWidth;
    if (up + step > 0.0f)
    {
        const SweepOutcome upward = SweepMove(position, KitVec3{0.0f, up + step, 0.0f}, activeGroups);
        if (upward.hit && up > 0.0f)
            flags |= kKitControllerCollisionUp;
    }
    const float stepped = std::max(0.0f, float(position[1] - startY) - up);

    // Sideways: slide along what is met.
    KitVec3 remaining = side;
    for (int i = 0; i < kSlideIterations && Length(remaining) > 1e-6f; ++i)
    {
        const double before[3] = {position[0], position[1], position[2]};
        const SweepOutcome outcome = SweepMove(position, remaining, activeGroups);
        if (!outcome.hit)
            break;
        const KitVec3 moved{float(position[0] - before[0]), float(position[1] - before[1]),
                            float(position[2] - before[2])};
        const KitVec3 left = Minus(remaining, moved);
        const KitVec3& n = outcome.normal;
        // What is touched above the step offset is a wall, whatever its slant.
        if (IsWalkable(n) && outcome.point.y <= footY + stepOffset)
        {
            remaining = AlongSurface(left, n);
            continue;
        }
        flags |= n.y < kCeilingNormalY ? kKitControllerCollisionUp : kKitControllerCollisionSides;
        // Walls and steep slopes stop the motion into them, never lift it.
        const float horizontal = std::sqrt(n.x * n.x + n.z * n.z);
        if (horizontal < 1e-6f)
            break;
        remaining =
            AlongSurface(KitVec3{left.x, 0.0f, left.z}, KitVec3{n.x / horizontal, 0.0f, n.z / horizontal});
    }

    // Down: the downward motion and the step taken.
    if (down + stepped > 0.0f)
    {
        const SweepOutcome downward =
            SweepMove(position, KitVec3{0.0f, -(down + stepped), 0.0f}, activeGroups);
        // A step that lands higher than the step offset, or on ground too steep, is not taken.
        const bool ground =
            downward.hit && (IsWalkable(downward.normal) || IsWalkableFace(downward, position, activeGroups));
        if (stepped > 0.0f && downward.hit && (!ground || downward.point.y > footY + stepOffset))
            flags |= kStepOntoSteepGround;
        else if (ground)
            flags |= kKitControllerCollisionDown;
    }
    return flags;
}

KitCapsuleController::SweepOutcome
KitCapsuleController::SweepMove(double position[3], const KitVec3& displacement, unsigned activeGroups)
{
    SweepOutcome outcome;
    const float length = Length(displacement);
    if (length <= 0.0f)
        return outcome;
    const KitVec3 direction = Scaled(displacement, 1.0f / length);
    const float reach = length + m_Desc.skinWidth;
    PlaceActor(position);
    KitSweepHit hits[kSweepHitBuffer];
    const int count = m_Actor->LinearSweep(Scaled(direction, reach), true, hits, kSweepHitBuffer);
    const KitSweepHit* nearest = nullptr;
    for (int i = 0; i < count && nearest == nullptr; ++i)
    {
        const KitShape& shape = *hits[i].hitShape;
        if ((shape.GetFlags() & kKitShapeTrigger) == 0 && (activeGroups >> shape.GetGroup() & 1u) != 0)
            nearest = &hits[i];
    }
    // Stop where the gap to the surface, across it, is the skin's width.
    const float across =
        nearest != nullptr ? std::max(-Dot(direction, nearest->normal), kGrazingCosine) : 1.0f;
    const float travel = nearest != nullptr
                             ? std::clamp(nearest->t * reach - m_Desc.skinWidth / across, 0.0f, length)
                             : length;
    position[0] += double(direction.x) * travel;
    position[1] += double(direction.y) * travel;
    position[2] += double(direction.z) * travel;
    if (nearest == nullptr)
        return outcome;
    outcome.hit = true;
    outcome.normal = nearest->normal;
    outcome.point = nearest->point;
    if (m_Desc.callback != nullptr &&
        std::find(m_Reported.begin(), m_Reported.end(), nearest->hitShape) == m_Reported.end())
    {
        m_Reported.push_back(nearest->hitShape);
        KitControllerShapeHit hit;
        hit.shape = nearest->hitShape;
        hit.worldPos[0] = nearest->point.x;
        hit.worldPos[1] = nearest->point.y;
        hit.worldPos[2] = nearest->point.z;
        hit.worldNormal = nearest->normal;
        hit.dir = direction;
        hit.length = length;
        m_Desc.callback->OnShapeHit(*this, hit);
    }
    return outcome;
}
