#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitServices.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr,
                               &PhysicsManager::CleanupClass)

namespace
{
// The kit objects of the run (class initialisation to class clean-up).
KitSDK* s_SDK = nullptr;
KitScene* s_MainScene = nullptr;
KitScene* s_InactiveScene = nullptr;

// Only the calling thread simulates, and the engine never shares a scene between threads.
const unsigned kSceneDisableMutex = 0x40;
const KitVec3 kDefaultKitGravity = {0.0f, -9.81f, 0.0f};
// Report flags by actor group: 0 nothing, 1 start and end of touch, 2 also continuing touch.
const unsigned kActorGroupReportFlags[3] = {0, kKitNotifyOnStartTouch | kKitNotifyOnEndTouch,
                                            kKitNotifyOnStartTouch | kKitNotifyOnEndTouch | kKitNotifyOnTouch};

KitMaterialDesc FrictionlessMaterial(unsigned flags)
{
    KitMaterialDesc desc;
    desc.flags = flags;
    return desc;
}

void CreateScenes()
{
    KitSceneDesc desc;
    desc.flags = kSceneDisableMutex;
    if (s_InactiveScene == nullptr)
        s_InactiveScene = s_SDK->CreateScene(desc);
    s_MainScene = s_SDK->CreateScene(desc);
    s_MainScene->SetGravity(kDefaultKitGravity);
    s_MainScene->SetTiming(1.0f, 8, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s_MainScene->SetActorGroupPairFlags(i, j, kActorGroupReportFlags[i] | kActorGroupReportFlags[j]);
    // Indices 1 and 2 of a fresh scene; wheels use the friction-disabled one.
    s_MainScene->CreateMaterial(FrictionlessMaterial(0));
    s_MainScene->CreateMaterial(FrictionlessMaterial(kKitMaterialDisableFriction));
}

struct SavedMaterial
{
    PhysicMaterial* material;
    int index; // in the released scene
    KitMaterialDesc desc;
};

// Every physic material's kit material, described and released from the main scene, in index order:
// made again in that order in a fresh scene, they get the same indices back.
std::vector<SavedMaterial> SaveAndReleaseMaterials()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(PhysicMaterial), &objects, true);
    std::vector<SavedMaterial> saved;
    for (Object* object : objects)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*object);
        SavedMaterial entry = {&material, material.GetMaterialIndex(), KitMaterialDesc()};
        if (material.SaveAndReleaseKitMaterial(entry.desc))
            saved.push_back(entry);
    }
    std::sort(saved.begin(), saved.end(),
              [](const SavedMaterial& a, const SavedMaterial& b) { return a.index < b.index; });
    return saved;
}
} // namespace

KitSDK* GetPhysicsSDK()
{
    return s_SDK;
}

KitScene* GetPhysicsScene()
{
    return s_MainScene;
}

KitScene* GetInactivePhysicsScene()
{
    return s_InactiveScene;
}

PhysicsManager& GetPhysicsManager()
{
    return static_cast<PhysicsManager&>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

void PhysicsManager::InitializeClass()
{
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_SDK = CreateKitSDK(kKitVersion, &GetPhysicsAllocator(), &GetPhysicsOutputStream());
    if (s_SDK == nullptr)
    {
        DebugStringToFile("Couldn't load physics", 0, __FILE__, __LINE__, kFatalError);
        return;
    }
    s_SDK->SetParameter(kKitImprovedSpringSolver, 0.0f);
    CreateScenes();
}

void PhysicsManager::CleanupClass()
{
    if (s_SDK == nullptr)
        return;
    SaveAndReleaseMaterials();
    s_SDK->ReleaseScene(*s_MainScene);
    s_SDK->ReleaseScene(*s_InactiveScene);
    s_MainScene = nullptr;
    s_InactiveScene = nullptr;
    s_SDK->Release();
    s_SDK = nullptr;
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultKitGravity.x, kDefaultKitGravity.y, kDefaultKitGravity.z),
      m_RaycastsHitTriggers(true), m_CachedDefaultMaterial(nullptr), m_SolverIterationCount(6),
      m_LayerCollisionMatrix(32, 0xFFFFFFFFu)
{
    if (s_SDK == nullptr)
        return;
    s_SDK->SetParameter(kKitSkinWidth, 0.01f);
    s_SDK->SetParameter(kKitContinuousCD, 1.0f);
    s_SDK->SetParameter(kKitCCDEpsilon, 0.01f);
    ApplyDefaultMaterial();
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::FixedUpdate()
{
    if (s_SDK == nullptr)
        return;
    s_InactiveScene->FlushCaches();
    s_MainScene->Simulate(GetTimeManager().GetFixedDeltaTime());
    s_MainScene->FlushStream();
    s_MainScene->FetchResults();
}

void PhysicsManager::RefreshWhenPaused()
{
    if (s_SDK == nullptr)
        return;
    s_MainScene->Simulate(0.0f);
    s_MainScene->FlushCaches();
    s_MainScene->FlushStream();
    s_MainScene->FetchResults();
}

void PhysicsManager::RecreateScene()
{
    if (s_SDK == nullptr || s_MainScene->GetActorCount() != 0 || s_MainScene->GetStaticShapeCount() != 0 ||
        s_MainScene->GetJointCount() != 0)
        return;
    const std::vector<SavedMaterial> saved = SaveAndReleaseMaterials();
    s_SDK->ReleaseScene(*s_MainScene);
    CreateScenes();
    for (const SavedMaterial& entry : saved)
    {
        entry.material->AdoptKitMaterial(s_MainScene->CreateMaterial(entry.desc));
        entry.material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    AwakeFromLoad(kDefaultAwakeFromLoad);
}
