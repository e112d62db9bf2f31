/*
 * Ties cloth to the rigid scene and cooks, loads and releases cloth meshes for the SDK. Bullet
 * lets a soft body push every body it meets, so one-way cloth is made by saving and restoring:
 * KeepBodyVelocities records velocities after the rigid solve, and UndoOneWayClothPushes puts them
 * back after the step for bodies that cloth should not have moved. Both work through
 * m_KeptVelocities, which is empty when there is nothing to undo.
 */
#include "Platform/PhysicsKit/BulletKitCloth.h"

#include "Platform/PhysicsKit/KitClothMesh.h"

#include <set>

KitCloth* BulletKitScene::CreateCloth(const KitClothDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateCloth: invalid cloth descriptor");
        return nullptr;
    }
    // The cloth joins the list before its body joins the world: adding the body can query the pair
    // filter at once, and MayTouchCloth refuses a soft body it cannot find in the list.
    m_Cloths.push_back(std::make_unique<BulletKitCloth>(*this, desc, m_World->getWorldInfo()));
    m_World->addSoftBody(&m_Cloths.back()->Body());
    return m_Cloths.back().get();
}

void BulletKitScene::ReleaseCloth(KitCloth& cloth)
{
    for (size_t i = 0; i < m_Cloths.size(); ++i)
        if (m_Cloths[i].get() == &cloth)
        {
            // The world holds a plain pointer to the body, so it must let go before the erase
            // destroys the cloth.
            m_World->removeSoftBody(&m_Cloths[i]->Body());
            m_Cloths.erase(m_Cloths.begin() + long(i));
            return;
        }
    m_SDK.ReportError("ReleaseCloth: not a cloth of this scene");
}

// The index is not checked: the caller must keep it from 0 to below the number of cloths.
KitCloth* BulletKitScene::GetCloth(int index) const
{
    return m_Cloths[size_t(index)].get();
}

bool BulletKitScene::MayTouchCloth(const btCollisionObject& object0, const btCollisionObject& object1) const
{
    const btSoftBody* soft0 = btSoftBody::upcast(&object0);
    const btSoftBody* soft1 = btSoftBody::upcast(&object1);
    // At least one of the two must be a soft body, which needBroadphaseCollision has tested.
    const btSoftBody* soft = soft0 != nullptr ? soft0 : soft1;
    const btCollisionObject& other = soft0 != nullptr ? object1 : object0;
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        if (&cloth->Body() == soft)
        {
            if (btSoftBody::upcast(&other) != nullptr)
                return (cloth->GetFlags() & kKitClothDisableCollision) == 0;
            const BulletKitActor* actor = static_cast<const BulletKitActor*>(other.getUserPointer());
            return actor != nullptr && cloth->MayTouch(*actor);
        }
    return false;
}

void BulletKitScene::KeepBodyVelocities()
{
    m_KeptVelocities.clear();
    bool oneWay = false;
    // Anchors count even for a cloth that pushes bodies, because a one-way attachment must not
    // pull on its body.
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        oneWay = oneWay || !cloth->PushesBodies() || cloth->Body().m_anchors.size() > 0;
    if (!oneWay)
        return;
    for (const std::unique_ptr<BulletKitActor>& actor : m_Actors)
        if (actor->IsDynamic())
            m_KeptVelocities.push_back(
                {&actor->Body(), actor->Body().getLinearVelocity(), actor->Body().getAngularVelocity()});
}

void BulletKitScene::UndoOneWayClothPushes()
{
    if (m_KeptVelocities.empty())
        return;
    std::set<const btCollisionObject*> pushed, pulledBack;
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
    {
        btSoftBody& body = cloth->Body();
        if (!cloth->PushesBodies())
            for (int i = 0; i < body.m_rcontacts.size(); ++i)
                pushed.insert(body.m_rcontacts[i].m_cti.m_colObj);
        // All anchored bodies go in here; those with two-way attachments are taken out again
        // through pulledBack.
        for (int i = 0; i < body.m_anchors.size(); ++i)
            pushed.insert(body.m_anchors[i].m_body);
    }
    // Two-way attachments keep what the cloth did to their bodies.
    for (const std::unique_ptr<BulletKitCloth>& cloth : m_Cloths)
        cloth->ListTwoWayBodies(pulledBack);
    // A body touched by a one-way cloth but also held by a two-way attachment is in both sets and
    // keeps its new velocities.
    for (const KeptVelocity& kept : m_KeptVelocities)
        if (pushed.count(kept.body) != 0 && pulledBack.count(kept.body) == 0)
        {
            // Velocities are enough: Bullet had already moved the bodies when they were recorded.
            kept.body->setLinearVelocity(kept.linear);
            kept.body->setAngularVelocity(kept.angular);
        }
    m_KeptVelocities.clear();
}

// ---- cloth meshes -----------------------------------------------------------------------------------------
bool BulletKitSDK::CookClothMesh(const KitClothMeshDesc& desc, KitMemoryStream& stream) const
{
    KitCookedMesh mesh;
    // The descriptor is checked before it is read, and a failure leaves the stream unwritten.
    if (!desc.IsValid() || !GatherKitClothMesh(desc, mesh))
    {
        ReportError("CookClothMesh: invalid cloth mesh descriptor");
        return false;
    }
    WriteKitClothMesh(mesh, desc.flags, stream);
    return true;
}

KitClothMesh* BulletKitSDK::CreateClothMesh(KitMemoryStream& stream)
{
    KitCookedMesh mesh;
    unsigned flags = 0;
    if (!ReadKitClothMesh(stream, mesh, flags))
    {
        ReportError("CreateClothMesh: not a cooked cloth mesh");
        return nullptr;
    }
    // The flags given at cooking come back out of the stream, so the caller does not pass them
    // again.
    return m_ClothMeshes.Add(std::move(mesh), flags);
}

void BulletKitSDK::ReleaseClothMesh(KitClothMesh& mesh)
{
    m_ClothMeshes.Release(mesh);
}
