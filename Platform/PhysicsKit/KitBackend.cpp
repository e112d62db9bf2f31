/*
 * Routes SDK creation through a replaceable factory that starts as the Bullet one and returns to
 * it on null.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
KitBackendFactory s_KitBackend = &CreateBulletKitSDK;
}

void SetKitBackend(KitBackendFactory factory)
{
    s_KitBackend = factory != nullptr ? factory : &CreateBulletKitSDK;
}

KitSDK* CreateKitSDK(unsigned version, KitAllocator* allocator, KitOutputStream* output)
{
    return s_KitBackend(version, allocator, output);
}
