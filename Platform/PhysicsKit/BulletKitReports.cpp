// Contact and trigger reports on Bullet: after each step the touching actor pairs (from the
// dispatcher's manifolds; Bullet keeps a point while the shapes are within its contact breaking
// threshold, 2 cm, so that is what touching means here) and the overlapping trigger pairs (stand-alone overlap tests of the shapes
// whose actors overlap in the broadphase) are compared with those of the step before.
#include "Platform/PhysicsKit/BulletKit.h"

namespace
{
struct OverlapTest : btCollisionWorld::ContactResultCallback
{
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (point.getDistance() <= 0.0f)
            overlapping = true;
        return 0;
    }
};

} // namespace

bool ObjectsOverlap(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b)
{
    OverlapTest test;
    world.contactPairTest(&a, &b, test);
    return test.overlapping;
}

namespace
{
BulletKitActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<BulletKitActor*>(object->getUserPointer());
}

// The shape a manifold point belongs to: its child index in a compound, the only shape otherwise.
KitShape* ShapeOfPoint(BulletKitActor& actor, int childIndex)
{
    if (actor.GetShapeCount() == 1)
        return &actor.GetShape(0);
    return childIndex >= 0 && childIndex < actor.GetShapeCount() ? &actor.GetShape(childIndex) : nullptr;
}

bool IsTriggerShape(const KitShape* shape)
{
    return shape != nullptr && (shape->GetFlags() & kKitShapeTrigger) != 0;
}
} // namespace

void BulletKitScene::FetchResults()
{
    if (!m_Stepped)
        return;
    m_Stepped = false;
    ReportTriggers();
    ReportContacts();
    BreakJoints();
}

void BulletKitScene::CountShape(const BulletKitShape& shape, int delta)
{
    if (shape.IsTrigger())
        m_TriggerShapeCount += delta;
    if (shape.GetType() == kKitShapeWheel)
        m_WheelShapeCount += delta;
}

void BulletKitScene::CountActorGroup(int group, int delta)
{
    // Other groups never report (their pair flags read 0).
    if (group >= 0 && group < 3)
        m_ActorGroupCounts[group] += delta;
}

bool BulletKitScene::MayReportContacts() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            if (m_ActorGroupCounts[i] > 0 && m_ActorGroupCounts[j] > 0 && m_ActorPairFlags[i][j] != 0)
                return true;
    return false;
}

void BulletKitScene::ForgetContacts(const BulletKitActor& actor)
{
    for (auto it = m_Touching.begin(); it != m_Touching.end();)
        it = it->first.first == &actor || it->first.second == &actor ? m_Touching.erase(it) : std::next(it);
}

void BulletKitScene::ForgetTriggers(const KitShape& shape)
{
    for (auto it = m_Overlapping.begin(); it != m_Overlapping.end();)
        it = it->first.first == &shape || it->first.second == &shape ? m_Overlapping.erase(it) : std::next(it);
}

// ---- contacts ---------------------------------------------------------------------------------------------
std::map<BulletKitScene::ActorPair, BulletKitScene::TouchingPair> BulletKitScene::FindTouchingPairs()
{
    std::map<ActorPair, TouchingPair> touching;
    // Every pair would be skipped below: the manifolds are not walked at all.
    if (!MayReportContacts())
        return touching;
    for (int m = 0; m < m_Dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold& manifold = *m_Dispatcher.getManifoldByIndexInternal(m);
        BulletKitActor* actor0 = ActorOf(manifold.getBody0());
        BulletKitActor* actor1 = ActorOf(manifold.getBody1());
        // Pairs whose groups ask for no report are not followed at all.
        if (actor0 == nullptr || actor1 == nullptr || manifold.getNumContacts() == 0 ||
            GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup()) == 0)
            continue;
        const ActorPair key = actor0 < actor1 ? ActorPair(actor0, actor1) : ActorPair(actor1, actor0);
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            KitShape* shape0 = ShapeOfPoint(*actor0, point.m_index0);
            KitShape* shape1 = ShapeOfPoint(*actor1, point.m_index1);
            // Bullet keeps points for a trigger's overlap too; a trigger reports overlaps, never contacts.
            if (IsTriggerShape(shape0) || IsTriggerShape(shape1))
                continue;
            auto found = touching.find(key);
            if (found == touching.end())
            {
                TouchingPair pair = {{actor0, actor1}, {}, btVector3(0, 0, 0), btVector3(0, 0, 0)};
                found = touching.emplace(key, pair).first;
            }
            TouchingPair& pair = found->second;
            // Keep the pair's first order: a later manifold may list the two the other way round.
            const bool swapped = pair.actors[0] != actor0;
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            KitContactPoint contact = {swapped ? shape1 : shape0, swapped ? shape0 : shape1,
                                       FromBullet(point.getPositionWorldOnB()), FromBullet(normal)};
            pair.points.push_back(contact);
            pair.normalImpulse += normal * point.getAppliedImpulse();
            pair.frictionImpulse += point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                    point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
        }
    }
    return touching;
}

namespace
{
// Whether the sorted map holds the key, moving the cursor on: walked in key order, two maps of pairs
// are compared in one pass without a tree descent per pair.
template <class Map> bool AdvanceTo(typename Map::const_iterator& cursor, const Map& map, const typename Map::key_type& key)
{
    while (cursor != map.end() && cursor->first < key)
        ++cursor;
    return cursor != map.end() && !(key < cursor->first);
}
} // namespace

void BulletKitScene::ReportContacts()
{
    std::map<ActorPair, TouchingPair> before;
    before.swap(m_Touching);
    m_Touching = FindTouchingPairs();
    if (m_ContactReport == nullptr)
        return;
    // The reports only record: the pairs are read in place, not copied.
    const std::map<ActorPair, TouchingPair>& touching = m_Touching;
    const float toForce = m_LastStep > 0.0f ? 1.0f / m_LastStep : 0.0f;
    auto previous = before.cbegin();
    for (const auto& [key, pair] : touching)
    {
        const unsigned flags = GetActorGroupPairFlags(pair.actors[0]->GetGroup(), pair.actors[1]->GetGroup());
        const bool touchedBefore = AdvanceTo(previous, before, key);
        const unsigned events = (touchedBefore ? unsigned(kKitNotifyOnTouch) : unsigned(kKitNotifyOnStartTouch)) & flags;
        if (events == 0)
            continue;
        const KitContactPair report = {{pair.actors[0], pair.actors[1]},
                                       FromBullet(pair.normalImpulse * toForce),
                                       FromBullet(pair.frictionImpulse * toForce),
                                       pair.points.data(),
                                       int(pair.points.size())};
        m_ContactReport->OnContactNotify(report, events);
    }
    auto current = touching.cbegin();
    for (const auto& [key, pair] : before)
    {
        if (AdvanceTo(current, touching, key))
            continue;
        const unsigned flags = GetActorGroupPairFlags(pair.actors[0]->GetGroup(), pair.actors[1]->GetGroup());
        if ((flags & kKitNotifyOnEndTouch) == 0)
            continue;
        const KitContactPair report = {{pair.actors[0], pair.actors[1]}, KitVec3{}, KitVec3{}, nullptr, 0};
        m_ContactReport->OnContactNotify(report, kKitNotifyOnEndTouch);
    }
}

// ---- triggers ---------------------------------------------------------------------------------------------
std::map<BulletKitScene::ShapePair, bool> BulletKitScene::FindTriggerOverlaps()
{
    std::map<ShapePair, bool> overlapping;
    if (!HasTriggerShapes())
        return overlapping;
    btBroadphasePairArray& pairs = m_World->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        BulletKitActor* actor0 = ActorOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        BulletKitActor* actor1 = ActorOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        if (actor0 == nullptr || actor1 == nullptr)
            continue;
        for (int a = 0; a < actor0->GetShapeCount(); ++a)
            for (int b = 0; b < actor1->GetShapeCount(); ++b)
            {
                BulletKitShape& shape0 = static_cast<BulletKitShape&>(actor0->GetShape(a));
                BulletKitShape& shape1 = static_cast<BulletKitShape&>(actor1->GetShape(b));
                if ((!shape0.IsTrigger() && !shape1.IsTrigger()) || !MayOverlap(shape0, shape1))
                    continue;
                if (!ObjectsOverlap(*m_World, shape0.PlacedGhost(), shape1.PlacedGhost()))
                    continue;
                // Two triggers make one pair, with the first as the trigger.
                const bool firstIsTrigger = shape0.IsTrigger();
                overlapping[firstIsTrigger ? ShapePair(&shape0, &shape1) : ShapePair(&shape1, &shape0)] = true;
            }
    }
    return overlapping;
}

void BulletKitScene::ReportTriggers()
{
    std::map<ShapePair, bool> overlapping = FindTriggerOverlaps();
    std::map<ShapePair, bool> before;
    before.swap(m_Overlapping);
    m_Overlapping = overlapping;
    if (m_TriggerReport == nullptr)
        return;
    for (const auto& entry : overlapping)
        m_TriggerReport->OnTrigger(*entry.first.first, *entry.first.second,
                                   before.count(entry.first) != 0 ? kKitTriggerOnStay : kKitTriggerOnEnter);
    for (const auto& entry : before)
        if (overlapping.count(entry.first) == 0)
            m_TriggerReport->OnTrigger(*entry.first.first, *entry.first.second, kKitTriggerOnLeave);
}
