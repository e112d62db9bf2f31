#include "Platform/PhysicsKit/BulletKit.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cmath>

namespace
{
// The kit's own defaults of its parameters.
const float kDefaultParameters[kKitParameterCount] = {
    0.025f,         // skin width
    0.15f * 0.15f,  // sleep linear velocity, squared
    0.14f * 0.14f,  // sleep angular velocity, squared
    -2.0f,          // bounce threshold
    7.0f,           // max angular velocity
    0.0f,           // continuous collision detection
    0.01f,          // CCD epsilon
    0.0f,           // improved spring solver
};

// Bullet takes its allocator as two plain functions: the first allocator handed to an SDK serves
// every Bullet allocation from then on, so nothing is ever freed by another allocator than the one
// that made it.
KitAllocator* s_BulletAllocator = nullptr;

void* AllocateForBullet(size_t size)
{
    return s_BulletAllocator->Allocate(size);
}

void FreeForBullet(void* memory)
{
    s_BulletAllocator->Free(memory);
}

void InstallAllocator(KitAllocator* allocator)
{
    if (allocator == nullptr || s_BulletAllocator != nullptr)
        return;
    s_BulletAllocator = allocator;
    btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet);
}
} // namespace

// Installs the kit's contact callbacks (BulletKitContacts.cpp).
void InstallBulletKitCallbacks();

BulletKitSDK::BulletKitSDK(KitOutputStream* output) : m_Output(output)
{
    std::copy(std::begin(kDefaultParameters), std::end(kDefaultParameters), m_Parameters);
}

void BulletKitSDK::ReportError(const char* message) const
{
    if (m_Output != nullptr)
        m_Output->ReportError(kKitErrorInvalidParameter, message, __FILE__, __LINE__);
}

bool BulletKitSDK::SetParameter(KitParameter parameter, float value)
{
    if (parameter < 0 || parameter >= kKitParameterCount || !std::isfinite(value))
    {
        ReportError("SetParameter: invalid parameter or value");
        return false;
    }
    m_Parameters[parameter] = value;
    if (parameter == kKitDefaultSleepLinVelSquared || parameter == kKitDefaultSleepAngVelSquared)
        for (const std::unique_ptr<BulletKitScene>& scene : m_Scenes)
            for (int i = 0; i < scene->World().getNumCollisionObjects(); ++i)
                if (btRigidBody* body = btRigidBody::upcast(scene->World().getCollisionObjectArray()[i]))
                    static_cast<BulletKitActor*>(body->getUserPointer())->ApplySleepThresholds();
    return true;
}

float BulletKitSDK::GetParameter(KitParameter parameter) const
{
    if (parameter < 0 || parameter >= kKitParameterCount)
        return 0.0f;
    return m_Parameters[parameter];
}

KitScene* BulletKitSDK::CreateScene(const KitSceneDesc& desc)
{
    m_Scenes.push_back(std::make_unique<BulletKitScene>(*this, desc));
    return m_Scenes.back().get();
}

void BulletKitSDK::ReleaseScene(KitScene& scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (m_Scenes[i].get() == &scene)
        {
            m_Scenes.erase(m_Scenes.begin() + long(i));
            return;
        }
    ReportError("ReleaseScene: not a scene of this SDK");
}

void BulletKitSDK::Release()
{
    delete this;
}

KitSDK* CreateBulletKitSDK(unsigned version, KitAllocator* allocator, KitOutputStream* output)
{
    if (version != kKitVersion)
    {
        if (output != nullptr)
            output->ReportError(kKitErrorInvalidParameter, "Wrong kit version", __FILE__, __LINE__);
        return nullptr;
    }
    InstallAllocator(allocator);
    InstallBulletKitCallbacks();
    return new BulletKitSDK(output);
}

btVector3 ToBullet(const KitVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

btQuaternion ToBullet(const KitQuat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

KitVec3 FromBullet(const btVector3& v)
{
    return KitVec3{v.x(), v.y(), v.z()};
}

KitQuat FromBullet(const btQuaternion& q)
{
    return KitQuat{q.x(), q.y(), q.z(), q.w()};
}
