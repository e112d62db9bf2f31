/*
 * Runs one physics scene on a Bullet soft and rigid body world: it sets the world up, holds the
 * filter tables, materials, actors and cloths, and advances time. Simulate changes velocities
 * before the step, takes the whole elapsed time in one step, then corrects velocities and leaves a
 * mark for FetchResults to turn into reports. While pairs are being formed, Bullet calls back into
 * needBroadphaseCollision, which consults the same group masks and shape pair flags that the
 * setters here change. Those tables are keyed by raw addresses, so entries must be forgotten
 * before a shape or actor dies.
 */
#include "Platform/PhysicsKit/BulletKit.h"

#include "Platform/PhysicsKit/BulletKitCloth.h"

#include <cmath>

namespace
{
// Sorts the two by address, so that (a, b) and (b, a) find the same entry in m_ShapePairFlags.
std::pair<const KitShape*, const KitShape*> OrderedPair(const KitShape& a, const KitShape& b)
{
    return &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

// A group is a bit position in a 32-bit mask, and a shift by 32 or more would be undefined.
bool IsGroup(int group)
{
    return group >= 0 && group < 32;
}

// Actor groups index the 3 by 3 flag table directly, unlike the 32 collision groups.
bool IsActorGroup(int group)
{
    return group >= 0 && group < 3;
}

// The collision configuration's pools are filled up front: Bullet's defaults (4,096 contact manifolds
// and as many pair algorithms) cost megabytes of page faults at every start-up, even for a game with
// no physics at all. A larger scene overflows into ordinary allocations, which Bullet does by itself.
btDefaultCollisionConstructionInfo SmallPoolConstructionInfo()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
} // namespace

// The dispatcher reads the configuration in its constructor, so the class must declare
// m_Configuration before m_Dispatcher: members are built in order of declaration, whatever this
// list says.
BulletKitScene::BulletKitScene(BulletKitSDK& sdk, const KitSceneDesc& desc)
    : m_SDK(sdk), m_Configuration(SmallPoolConstructionInfo()), m_Dispatcher(&m_Configuration)
{
    // Bullet chooses a pair's algorithm when it first processes the pair and then keeps it, so
    // these are registered before there is a world to form pairs.
    RegisterBoxOnHeightFieldAlgorithm(m_Dispatcher);
    RegisterBoxOnTriangleMeshAlgorithm(m_Dispatcher);
    RegisterMultipointConvexPairs(m_Dispatcher);
    m_World = std::make_unique<btSoftRigidDynamicsWorld>(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration);
    // With this callback set, Bullet leaves the decision to needBroadphaseCollision and does not
    // apply its own group and mask test.
    m_World->getPairCache()->setOverlapFilterCallback(this);
    // A box (which carries its faces) meets a triangle through the separating axes of the two and the
    // triangle clipped to the box's face: Bullet does so only when asked.
    m_World->getDispatchInfo().m_enableSatConvex = true;
    // Bullet holds each contact against sliding only along the way it slides at the moment: a capsule
    // lying on a slope and rocking a little about its axis was held sideways and crept down the slope.
    // The kit's friction holds every contact along both directions of its plane.
    m_World->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Cloth meets bodies through sampled distance fields of their shapes: Bullet's 25 cm samples let
    // a cloth sink several centimetres into a half-metre sphere.
    m_World->getWorldInfo().m_sparsesdf.setDefaultVoxelsz(0.05f);
    // The new sample size takes effect in Reset, which copies the default into the field and
    // empties it.
    m_World->getWorldInfo().m_sparsesdf.Reset();
    // The final false asks for the call at the end of the rigid step. Bullet solves the soft
    // bodies after that, so KeepBodyVelocities sees the velocities before cloth has touched them.
    m_World->setInternalTickCallback(
        [](btDynamicsWorld* world, btScalar) { static_cast<BulletKitScene*>(world->getWorldUserInfo())->KeepBodyVelocities(); },
        this, false);
    SetGravity(desc.gravity);
    // All 32 bits set: every group collides with every group until SetGroupCollisionFlag says
    // otherwise.
    for (unsigned& mask : m_GroupMasks)
        mask = 0xFFFFFFFFu;
    // No actor group pair asks for reports yet, so MayReportContacts is false and the manifolds
    // are not walked.
    for (auto& row : m_ActorPairFlags)
        for (unsigned& flags : row)
            flags = 0;
    // Material 0: the kit's default surface until the engine loads its own.
    KitMaterialDesc defaultMaterial;
    defaultMaterial.dynamicFriction = 0.5f;
    defaultMaterial.staticFriction = 0.5f;
    m_Materials.push_back(std::make_unique<BulletKitMaterial>(0, defaultMaterial));
}

BulletKitScene::~BulletKitScene()
{
    // Joints and bodies leave the world before it goes.
    for (const std::unique_ptr<BulletKitJoint>& joint : m_Joints)
        if (joint->GetState() == kKitJointSimulating)
            m_World->removeConstraint(&joint->Constraint());
    // The joints go before the actors whose bodies they connect.
    m_Joints.clear();
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        m_World->removeSoftBody(&cloth->Body());
    m_Cloths.clear();
    m_Actors.clear();
    // The world points at the broadphase, solver and dispatcher members, so it is destroyed here
    // while they still exist.
    m_World.reset();
}

KitVec3 BulletKitScene::GetGravity() const
{
    return FromBullet(m_World->getGravity());
}

void BulletKitScene::SetGravity(const KitVec3& gravity)
{
    m_World->setGravity(ToBullet(gravity));
    // Soft bodies take their gravity from the world info, not from the world, so both must be set
    // or cloth would fall differently from bodies.
    m_World->getWorldInfo().m_gravity = ToBullet(gravity);
}

// The first two values are ignored, since Simulate passes its elapsed time to Bullet as a single
// step.
void BulletKitScene::SetTiming(float, int, bool variableTimestep)
{
    if (!variableTimestep)
        m_SDK.ReportError("SetTiming: only the variable time step is supported");
}

void BulletKitScene::SetGroupCollisionFlag(int group1, int group2, bool collide)
{
    if (!IsGroup(group1) || !IsGroup(group2))
    {
        m_SDK.ReportError("SetGroupCollisionFlag: group out of range");
        return;
    }
    if (collide)
    {
        // Both masks change so that the answer does not depend on the order of the groups. For
        // groups 2 and 5, mask 2 gains bit 5 (value 32) and mask 5 gains bit 2 (value 4).
        m_GroupMasks[group1] |= 1u << group2;
        m_GroupMasks[group2] |= 1u << group1;
    }
    else
    {
        m_GroupMasks[group1] &= ~(1u << group2);
        m_GroupMasks[group2] &= ~(1u << group1);
    }
}

bool BulletKitScene::GetGroupCollisionFlag(int group1, int group2) const
{
    // A shape with a group out of range therefore collides with nothing, as MayOverlap relies on
    // this answer.
    if (!IsGroup(group1) || !IsGroup(group2))
        return false;
    return (m_GroupMasks[group1] >> group2 & 1u) != 0;
}

void BulletKitScene::SetActorGroupPairFlags(int group1, int group2, unsigned flags)
{
    if (!IsActorGroup(group1) || !IsActorGroup(group2))
    {
        m_SDK.ReportError("SetActorGroupPairFlags: actor group out of range");
        return;
    }
    // The table stays symmetric: MayReportContacts reads just the half where the first group is
    // not above the second.
    m_ActorPairFlags[group1][group2] = flags;
    m_ActorPairFlags[group2][group1] = flags;
}

unsigned BulletKitScene::GetActorGroupPairFlags(int group1, int group2) const
{
    if (!IsActorGroup(group1) || !IsActorGroup(group2))
        return 0;
    return m_ActorPairFlags[group1][group2];
}

// Replaces the pair's flags as a whole. Zero erases the entry, which reads back as zero, so the
// map holds no empty entries.
void BulletKitScene::SetShapePairFlags(KitShape& a, KitShape& b, unsigned flags)
{
    if (flags == 0)
        m_ShapePairFlags.erase(OrderedPair(a, b));
    else
        m_ShapePairFlags[OrderedPair(a, b)] = flags;
    // Contacts the pair already has go with the flag.
    BulletKitActor& actorA = static_cast<BulletKitShape&>(a).Actor();
    BulletKitActor& actorB = static_cast<BulletKitShape&>(b).Actor();
    m_World->getPairCache()->removeOverlappingPair(actorA.Body().getBroadphaseHandle(),
                                                   actorB.Body().getBroadphaseHandle(), &m_Dispatcher);
    // Sleeping bodies would otherwise stay as they are, for example resting on a shape they no
    // longer collide with.
    actorA.WakeUp();
    actorB.WakeUp();
}

unsigned BulletKitScene::GetShapePairFlags(KitShape& a, KitShape& b) const
{
    const auto found = m_ShapePairFlags.find(OrderedPair(a, b));
    return found != m_ShapePairFlags.end() ? found->second : 0;
}

// Drops what the scene remembers of the actor and its shapes. It must run while the actor still
// has its shapes: ReportContacts and ReportTriggers read through the remembered pointers, and a
// new shape at an old address would inherit the flags.
void BulletKitScene::ForgetShapePairs(const BulletKitActor& actor)
{
    ForgetContacts(actor);
    for (int i = 0; i < actor.GetShapeCount(); ++i)
        ForgetShapePairs(actor.GetShape(i));
}

void BulletKitScene::ForgetShapePairs(const KitShape& shape)
{
    ForgetTriggers(shape);
    for (auto it = m_ShapePairFlags.begin(); it != m_ShapePairFlags.end();)
        it = it->first.first == &shape || it->first.second == &shape ? m_ShapePairFlags.erase(it) : std::next(it);
}

KitMaterial* BulletKitScene::CreateMaterial(const KitMaterialDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateMaterial: invalid material descriptor");
        return nullptr;
    }
    // Fills the first hole left by ReleaseMaterial before growing. With materials 0 to 3 and 2
    // released, the next one gets index 2. Slot 0 is skipped, being the default.
    for (size_t i = 1; i < m_Materials.size(); ++i)
        if (m_Materials[i] == nullptr)
        {
            m_Materials[i] = std::make_unique<BulletKitMaterial>(int(i), desc);
            return m_Materials[i].get();
        }
    // The highest index is 65535: at that size one more is added, at 65536 it is refused.
    if (m_Materials.size() > 0xFFFF)
    {
        m_SDK.ReportError("CreateMaterial: no material index left");
        return nullptr;
    }
    m_Materials.push_back(std::make_unique<BulletKitMaterial>(int(m_Materials.size()), desc));
    return m_Materials.back().get();
}

// Gives null for an index out of range and also for a released slot.
KitMaterial* BulletKitScene::GetMaterialFromIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Materials.size())
        return nullptr;
    return m_Materials[size_t(index)].get();
}

const KitMaterialDesc& BulletKitScene::MaterialDesc(int index) const
{
    // A shape whose material was released uses the default material.
    if (index <= 0 || size_t(index) >= m_Materials.size() || m_Materials[size_t(index)] == nullptr)
        return m_Materials[0]->Desc();
    return m_Materials[size_t(index)]->Desc();
}

void BulletKitScene::ReleaseMaterial(KitMaterial& material)
{
    const int index = material.GetMaterialIndex();
    // Index 0 is refused because MaterialDesc falls back on it and reads it without a null test.
    if (index <= 0 || size_t(index) >= m_Materials.size() || m_Materials[size_t(index)].get() != &material)
    {
        m_SDK.ReportError("ReleaseMaterial: not a releasable material of this scene");
        return;
    }
    // The slot is emptied, not erased, so that later materials keep their indices.
    m_Materials[size_t(index)].reset();
}

KitActor* BulletKitScene::CreateActor(const KitActorDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateActor: invalid actor descriptor");
        return nullptr;
    }
    m_Actors.push_back(std::make_unique<BulletKitActor>(*this, desc));
    return m_Actors.back().get();
}

void BulletKitScene::ReleaseActor(KitActor& actor)
{
    for (size_t i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i].get() == &actor)
        {
            // Cloths let go of the actor first, while it still exists; the erase below destroys
            // it.
            for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
                cloth->ForgetActor(*m_Actors[i]);
            m_Actors.erase(m_Actors.begin() + long(i));
            return;
        }
    m_SDK.ReportError("ReleaseActor: not an actor of this scene");
}

int BulletKitScene::GetStaticShapeCount() const
{
    int count = 0;
    for (const std::unique_ptr<BulletKitActor>& actor : m_Actors)
        if (!actor->IsDynamic())
            count += actor->GetShapeCount();
    return count;
}

void BulletKitScene::Simulate(float elapsedTime)
{
    // Written as a negation so that NaN is rejected too.
    if (!(elapsedTime >= 0.0f))
    {
        m_SDK.ReportError("Simulate: negative elapsed time");
        return;
    }
    // A zero step leaves m_Stepped and m_LastStep alone, so it causes no new reports.
    if (elapsedTime == 0.0f)
        return;
    for (const std::unique_ptr<BulletKitActor>& actor : m_Actors)
        actor->ApplyDamping(elapsedTime);
    ApplyJointSprings(elapsedTime);
    SimulateWheels(elapsedTime);
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        cloth->BeforeStep(elapsedTime);
    // No sub-steps: the whole elapsed time is one step (the kit's variable time step).
    m_World->stepSimulation(elapsedTime, 0, elapsedTime);
    // The order matters: the undo puts back unclamped angular velocities, so the clamp has to
    // follow it.
    UndoOneWayClothPushes();
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        cloth->AfterStep(elapsedTime);
    ClampAngularVelocities();
    // FetchResults reports once per mark. ReportContacts divides impulses by m_LastStep: an
    // impulse of 2 over 0.02 s is reported as a force of 100.
    m_Stepped = true;
    m_LastStep = elapsedTime;
}

void BulletKitScene::ClampAngularVelocities()
{
    const float sdkMaximum = m_SDK.GetParameter(kKitMaxAngularVelocity);
    for (const std::unique_ptr<BulletKitActor>& actor : m_Actors)
    {
        if (!actor->IsDynamic())
            continue;
        // A negative maximum on the actor means that the SDK's parameter applies.
        const float maximum = actor->MaxAngularVelocity() >= 0.0f ? actor->MaxAngularVelocity() : sdkMaximum;
        const btVector3 w = actor->Body().getAngularVelocity();
        const float length = w.length();
        // Scales the vector and keeps its axis: (0, 14, 0) with a maximum of 7 becomes (0, 7, 0).
        // The second test prevents a division by zero when the maximum is negative and the body is
        // not turning.
        if (length > maximum && length > 0.0f)
            actor->Body().setAngularVelocity(w * (maximum / length));
    }
}

bool BulletKitScene::ShapesMayCollide(const BulletKitShape& a, const BulletKitShape& b) const
{
    // Triggers overlap without a contact response.
    if (((a.Flags() | b.Flags()) & (kKitShapeDisableCollision | kKitShapeTrigger)) != 0)
        return false;
    return MayOverlap(a, b);
}

// Leaves the trigger flag out of account, so FindTriggerOverlaps can use it for triggers. A
// disabling flag on either shape is enough, and a pair without an entry is not ignored.
bool BulletKitScene::MayOverlap(const BulletKitShape& a, const BulletKitShape& b) const
{
    if (((a.Flags() | b.Flags()) & kKitShapeDisableCollision) != 0)
        return false;
    if (!GetGroupCollisionFlag(a.GetGroup(), b.GetGroup()))
        return false;
    const auto found = m_ShapePairFlags.find(OrderedPair(a, b));
    return found == m_ShapePairFlags.end() || (found->second & kKitIgnorePair) == 0;
}

bool BulletKitScene::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // Cloth is sorted out first, before the user pointers are read as actors.
    if (btSoftBody::upcast(object0) != nullptr || btSoftBody::upcast(object1) != nullptr)
        return MayTouchCloth(*object0, *object1);
    const BulletKitActor* actor0 = static_cast<const BulletKitActor*>(object0->getUserPointer());
    const BulletKitActor* actor1 = static_cast<const BulletKitActor*>(object1->getUserPointer());
    if (actor0 == nullptr || actor1 == nullptr || actor0 == actor1)
        return false;
    // Two actors that are not dynamic form no pair, so triggers between them are not reported
    // either: FindTriggerOverlaps walks these pairs.
    if (!actor0->IsDynamic() && !actor1->IsDynamic())
        return false;
    return actor0->MayOverlapWith(*actor1);
}
