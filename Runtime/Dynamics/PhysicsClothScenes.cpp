// The physics manager's pool of cloth scenes: skinned cloths simulate apart from the main scene, each
// pool scene as one job, by the frame time smoothed over many frames.

#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsClothPool.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace
{
struct ClothSceneJob
{
    const PhysicsManager* manager;
    KitScene* scene;
};

std::vector<KitScene*> s_ClothScenes;   // the pool; null slots are made on demand
std::vector<ClothSceneJob> s_ClothJobs; // one per slot, handed to the jobs of one frame
int s_ClothPoolProcessorCount = 0;

const unsigned kClothSceneFlags = 0x40; // as the main scene: simulated on the calling thread
const KitVec3 kClothSceneGravity = {0.0f, -9.81f, 0.0f};
const float kSmallestSmoothedTime = 1e-6f;

int ProcessorCount()
{
    if (s_ClothPoolProcessorCount > 0)
        return s_ClothPoolProcessorCount;
    return std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
}

KitScene* CreateClothScene()
{
    KitSceneDesc desc;
    desc.flags = kClothSceneFlags;
    KitScene* scene = GetPhysicsSDK()->CreateScene(desc);
    if (scene == nullptr)
        return nullptr;
    scene->SetGravity(kClothSceneGravity);
    scene->SetTiming(1.0f, 8, true);
    return scene;
}

int ClothParticles(const KitScene& scene)
{
    int particles = 0;
    for (int i = 0; i < scene.GetClothCount(); ++i)
        particles += scene.GetCloth(i)->GetNumberOfParticles();
    return particles;
}
} // namespace

void SizeClothScenePool()
{
    const int processors = ProcessorCount();
    s_ClothScenes.assign(size_t(processors == 1 ? 1 : std::min(4 * processors, 32)), nullptr);
    s_ClothJobs.resize(s_ClothScenes.size());
}

void ReleaseClothScenes(bool keepOccupied)
{
    for (KitScene*& scene : s_ClothScenes)
        if (scene != nullptr && !(keepOccupied && scene->GetClothCount() != 0))
        {
            GetPhysicsSDK()->ReleaseScene(*scene);
            scene = nullptr;
        }
}

void PhysicsManager::SetClothPoolProcessorCount(int count)
{
    s_ClothPoolProcessorCount = count;
}

int PhysicsManager::GetClothScenePoolSize()
{
    return int(s_ClothScenes.size());
}

KitScene* PhysicsManager::GetClothPoolScene(int slot)
{
    return s_ClothScenes[size_t(slot)];
}

KitScene* PhysicsManager::GetClothScene()
{
    if (GetPhysicsSDK() == nullptr)
        return nullptr;
    KitScene* lightest = nullptr;
    int lightestParticles = 0;
    for (KitScene*& scene : s_ClothScenes)
    {
        if (scene == nullptr)
            scene = CreateClothScene();
        if (scene == nullptr)
            continue;
        const int particles = ClothParticles(*scene);
        if (lightest == nullptr || particles < lightestParticles)
        {
            lightest = scene;
            lightestParticles = particles;
        }
        if (particles == 0)
            break;
    }
    return lightest;
}

void PhysicsManager::SkinnedClothUpdate()
{
    if (GetPhysicsSDK() == nullptr)
        return;
    int group = JobScheduler::kNoJobGroup;
    BeginClothSimulation(group);
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForGroup(group);
}

void PhysicsManager::BeginClothSimulation(int& group)
{
    const float deltaTime = GetTimeManager().GetDeltaTime();
    m_SmoothedClothDeltaTime =
        m_SmoothedClothDeltaTime == 0.0f ? deltaTime : 0.01f * deltaTime + 0.99f * m_SmoothedClothDeltaTime;
    if (s_ClothScenes.empty())
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0);
    size_t jobs = 0;
    for (KitScene*& scene : s_ClothScenes)
    {
        if (scene == nullptr)
            continue;
        if (scene->GetClothCount() == 0)
        {
            GetPhysicsSDK()->ReleaseScene(*scene);
            scene = nullptr;
            continue;
        }
        s_ClothJobs[jobs++] = {this, scene};
    }
    // A frame without cloth scenes takes no job group.
    JobScheduler* scheduler = GetJobScheduler();
    if (jobs == 0)
        return;
    if (scheduler != nullptr)
        group = scheduler->BeginGroup(int(jobs));
    for (size_t job = 0; job < jobs; ++job)
    {
        if (scheduler != nullptr)
            scheduler->SubmitJob(group, &SimulateClothSceneJob, &s_ClothJobs[job], nullptr);
        else
            SimulateClothScene(*s_ClothJobs[job].scene);
    }
}

void* PhysicsManager::SimulateClothSceneJob(void* job)
{
    const ClothSceneJob& sceneJob = *static_cast<ClothSceneJob*>(job);
    sceneJob.manager->SimulateClothScene(*sceneJob.scene);
    return nullptr;
}

// The cloths are tuned for the fixed step; a frame-long step scales gravity and acceleration to match.
// The scale applies to the acceleration their last fixed step set, never to a value already scaled.
void PhysicsManager::SimulateClothScene(KitScene& scene) const
{
    const float smoothed = m_SmoothedClothDeltaTime;
    const float scale = smoothed > kSmallestSmoothedTime ? GetTimeManager().GetFixedDeltaTime() / smoothed : 1.0f;
    scene.SetGravity(ToKitVector(m_Gravity * scale));
    for (int i = 0; i < scene.GetClothCount(); ++i)
    {
        KitCloth& cloth = *scene.GetCloth(i);
        if (const Cloth* owner = static_cast<const Cloth*>(cloth.GetUserData()))
            cloth.SetExternalAcceleration(ToKitVector(owner->GetStepAcceleration() * scale));
    }
    scene.Simulate(smoothed);
    scene.FlushStream();
    scene.FetchResults();
}
