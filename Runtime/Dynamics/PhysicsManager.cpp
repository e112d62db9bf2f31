/*
 * Starts and stops the physics kit, steps the main scene and carries the simulated poses to the
 * transforms. InitializeClass has to run before a manager is constructed, because the constructor
 * sets kit parameters and installs its reports in the main scene. During a fixed step the report
 * objects fill the event arrays, which are sent as messages once the poses are written back.
 * Between steps, DynamicUpdate shows blended or predicted poses, and
 * ResetInterpolatedTransformPosition puts the simulated ones back. When the SDK failed to start,
 * s_SDK stays null and the update methods return at once.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/ParticleCollisionQuery.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsClothPool.h"
#include "Runtime/Dynamics/PhysicsKitServices.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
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
// Made once and kept when RecreateScene replaces the main scene.
KitScene* s_InactiveScene = nullptr;

// Only the calling thread simulates, and the engine never shares a scene between threads.
const unsigned kSceneDisableMutex = 0x40;
const KitVec3 kDefaultKitGravity = {0.0f, -9.81f, 0.0f};
// The game object's supported-messages bit of "OnDidVelocityChange" handlers.
const UInt32 kSupportsVelocityChanged = 0x20;
// Report flags by actor group: 0 nothing, 1 start and end of touch, 2 also continuing touch.
const unsigned kActorGroupReportFlags[3] = {0, kKitNotifyOnStartTouch | kKitNotifyOnEndTouch,
                                            kKitNotifyOnStartTouch | kKitNotifyOnEndTouch | kKitNotifyOnTouch};

// Sets the flags only; the other properties keep the defaults of KitMaterialDesc.
KitMaterialDesc FrictionlessMaterial(unsigned flags)
{
    KitMaterialDesc desc;
    desc.flags = flags;
    return desc;
}

// Overwrites s_MainScene without releasing it, so RecreateScene has to release the old scene
// first. The inactive scene is made on the first call only.
void CreateScenes()
{
    KitSceneDesc desc;
    desc.flags = kSceneDisableMutex;
    if (s_InactiveScene == nullptr)
        s_InactiveScene = s_SDK->CreateScene(desc);
    s_MainScene = s_SDK->CreateScene(desc);
    s_MainScene->SetGravity(kDefaultKitGravity);
    s_MainScene->SetTiming(1.0f, 8, true);
    // A pair gets the union of both groups' flags, so one interested side is enough: groups 0 and
    // 2 report start, end and continuing touch, while 0 and 0 report nothing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s_MainScene->SetActorGroupPairFlags(i, j, kActorGroupReportFlags[i] | kActorGroupReportFlags[j]);
    // Indices 1 and 2 of a fresh scene; wheels use the friction-disabled one.
    s_MainScene->CreateMaterial(FrictionlessMaterial(0));
    s_MainScene->CreateMaterial(FrictionlessMaterial(kKitMaterialDisableFriction));
}

// What is needed to make one material's kit counterpart again in another scene; the PhysicMaterial
// itself is only pointed to.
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
        // The index is read before the release below, while it still refers to the old scene.
        SavedMaterial entry = {&material, material.GetMaterialIndex(), KitMaterialDesc()};
        // Fills entry.desc as it releases; a material for which it returns false is left out and
        // not recreated.
        if (material.SaveAndReleaseKitMaterial(entry.desc))
            saved.push_back(entry);
    }
    // Objects need not be found in index order: indices 5, 3, 4 become 3, 4, 5, the order in which
    // RecreateScene makes them again.
    std::sort(saved.begin(), saved.end(),
              [](const SavedMaterial& a, const SavedMaterial& b) { return a.index < b.index; });
    return saved;
}
} // namespace

KitSDK* GetPhysicsSDK()
{
    return s_SDK;
}

// RecreateScene replaces this scene, so the pointer must not be kept across a level change. It is
// null before InitializeClass, after CleanupClass and when the SDK did not start.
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
    // Lets settings stored under the misspelt name load into m_BounceThreshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    ParticleCollisionQuery::Create();
    s_SDK = CreateKitSDK(kKitVersion, &GetPhysicsAllocator(), &GetPhysicsOutputStream());
    if (s_SDK == nullptr)
    {
        DebugStringToFile("Couldn't load physics", 0, __FILE__, __LINE__, kFatalError);
        return;
    }
    s_SDK->SetParameter(kKitImprovedSpringSolver, 0.0f);
    // Meshes are given the getter, not the pointer, so that they see null once CleanupClass has
    // cleared s_SDK.
    SetCollisionMeshPhysicsSDK(&GetPhysicsSDK);
    CreateScenes();
    SizeClothScenePool();
}

void PhysicsManager::CleanupClass()
{
    // Done before the SDK test because InitializeClass creates the query even when the SDK then
    // fails to start.
    ParticleCollisionQuery::Destroy();
    if (s_SDK == nullptr)
        return;
    // The returned descriptions are dropped; the call is made for the release, which needs the
    // main scene still alive. Scenes, then mesh data and finally the SDK follow, so each thing
    // goes before what it was made from.
    SaveAndReleaseMaterials();
    s_SDK->ReleaseScene(*s_MainScene);
    s_SDK->ReleaseScene(*s_InactiveScene);
    ReleaseClothScenes(false);
    s_MainScene = nullptr;
    s_InactiveScene = nullptr;
    // Kit meshes of meshes that outlive the SDK go with it.
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(ClassID(Mesh), &meshes, true);
    for (Object* mesh : meshes)
        static_cast<Mesh&>(*mesh).GetCollisionData().Cleanup();
    s_SDK->Release();
    s_SDK = nullptr;
}

// The matrix starts with all 32 masks full, so every layer collides with every other. The report
// objects are given the event arrays, which the class declares ahead of them so that they are
// constructed first.
PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultKitGravity.x, kDefaultKitGravity.y, kDefaultKitGravity.z),
      m_RaycastsHitTriggers(true), m_CachedDefaultMaterial(nullptr), m_SolverIterationCount(6),
      m_LayerCollisionMatrix(32, 0xFFFFFFFFu), m_TransformMessageEnabled(true),
      m_TriggerReport(m_TriggerEvents), m_ContactReport(m_Collisions), m_Notify(m_JointBreaks)
{
    // Without the SDK the manager still holds its settings, but it has no reports and an empty
    // list of collider classes.
    if (s_SDK == nullptr)
        return;
    s_SDK->SetParameter(kKitSkinWidth, 0.01f);
    s_SDK->SetParameter(kKitContinuousCD, 1.0f);
    s_SDK->SetParameter(kKitCCDEpsilon, 0.01f);
    ApplyDefaultMaterial();
    SetupReports();
    Object::FindAllDerivedClasses(ClassID(Collider), &m_ColliderClassIDs, true);
}

// Switches the message for whole collider classes, not for single objects. Calls do not nest:
// there is no counter, so one call with true turns messages on again however often they were
// turned off.
void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    if (MessageHandler* handler = GameObject::GetMessageHandlerPtr())
        for (SInt32 classID : m_ColliderClassIDs)
            handler->SetMessageCallbackEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_TransformMessageEnabled = enabled;
}

void PhysicsManager::SetRigidbodyTransformMessageEnabled(bool enabled)
{
    if (MessageHandler* handler = GameObject::GetMessageHandlerPtr())
        handler->SetMessageCallbackEnabled(ClassID(Rigidbody), kOnTransformChanged.messageID, enabled);
}

// Needs a main scene. The setters replace whatever is installed, so the manager that calls this
// last receives the events.
void PhysicsManager::SetupReports()
{
    RemoveReports();
    s_MainScene->SetUserTriggerReport(&m_TriggerReport);
    s_MainScene->SetUserContactReport(&m_ContactReport);
    s_MainScene->SetUserNotify(&m_Notify);
}

void PhysicsManager::RemoveReports()
{
    // Only this manager's own: another manager object may have installed its reports since.
    if (s_MainScene == nullptr)
        return;
    if (s_MainScene->GetUserTriggerReport() == &m_TriggerReport)
        s_MainScene->SetUserTriggerReport(nullptr);
    if (s_MainScene->GetUserContactReport() == &m_ContactReport)
        s_MainScene->SetUserContactReport(nullptr);
    if (s_MainScene->GetUserNotify() == &m_Notify)
        s_MainScene->SetUserNotify(nullptr);
}

PhysicsManager::~PhysicsManager()
{
    // The scene would otherwise keep pointers to report objects that are members of this manager
    // and die with it.
    RemoveReports();
    // The nodes were passed in by reference and are not owned here, so they are unlinked and not
    // deleted.
    for (List<Rigidbody>& bucket : m_Buckets)
        bucket.UnlinkAll();
    m_InterpolationList.UnlinkAll();
}

// A depth of 63 or more logs the error and goes to list 63, so 70 lands beside 63; a negative
// depth goes to list 0. Bodies sharing the last list are written back in the order they were
// added, whatever their real depth.
void PhysicsManager::AddBodyAtDepth(int depth, ListNode<Rigidbody>& node)
{
    if (depth >= kBucketCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kBucketCount - 1;
    }
    m_Buckets[depth < 0 ? 0 : depth].push_back(node);
}

void PhysicsManager::FixedUpdate()
{
    if (s_SDK == nullptr)
        return;
    // Before the step, bodies in mode 1 store their current pose as the start of the blend in
    // DynamicUpdate. Clearing disabled lets each listed body be shown between steps again.
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        info.disabled = 0;
        if (info.body->GetInterpolation() == 1)
            info.body->GetPositionAndRotation(info.position, info.rotation);
    }
    s_InactiveScene->FlushCaches();
    s_MainScene->Simulate(GetTimeManager().GetFixedDeltaTime());
    s_MainScene->FlushStream();
    // Poses and events of the step are used only after this call.
    s_MainScene->FetchResults();

    // Otherwise the colliders would take the write-back for a move made from outside and react to
    // poses the kit already has.
    SetTransformMessageEnabled(false);
    WriteBackPoses();
    SetTransformMessageEnabled(true);

    // Scripts destroying objects from these messages have it deferred.
    SetDisableImmediateDestruction(true);
    // Sent after the write-back, so that handlers find the transforms at the poses of this step.
    SendTriggerMessages(m_TriggerEvents);
    SendCollisionMessages(m_Collisions);
    SendJointBreakMessages(m_JointBreaks);
    SetDisableImmediateDestruction(false);
}

void PhysicsManager::WriteBackPoses()
{
    // Runs from the shallowest list to the deepest. Were a child placed at x = 5 and its parent
    // then moved by 1, the child would end up at 6.
    for (List<Rigidbody>& bucket : m_Buckets)
        for (ListNode<Rigidbody>* node = bucket.begin(); node != bucket.end(); node = node->GetNext())
        {
            Rigidbody& body = *node->GetData();
            // A sleeping body has not moved, and a kinematic one that follows its transform has
            // nothing to give back to it.
            if (body.IsSleeping() || body.GetKinematicFollowsTransform())
                continue;
            Vector3f position;
            Quaternionf rotation;
            body.GetPositionAndRotation(position, rotation);
            body.GetGameObject().GetComponent<Transform>().SetPositionAndRotationSafe(position, rotation);
            if ((body.GetGameObject().GetSupportedMessages() & kSupportsVelocityChanged) != 0)
            {
                Vector3f velocity = body.GetVelocity();
                MessageData data;
                // The message carries a pointer to this local variable, so a handler must copy the
                // velocity to keep it.
                data.SetPointer(&velocity, kMessageDataVector3);
                body.GetGameObject().SendMessageAny(kOnDidVelocityChange, data);
            }
        }
}

namespace
{
// The turn of an angular velocity over dt, as a quaternion.
Quaternionf AngularVelocityToRotation(const Vector3f& w, float dt)
{
    const float length = Magnitude(w);
    // Keeps the division below away from zero; so slow a spin counts as no turn.
    if (length <= 1e-5f)
        return Quaternionf(0, 0, 0, 1);
    const float half = length * dt * 0.5f;
    // Dividing by length makes the axis a unit vector in the same step. For w = (0, 2, 0) and dt =
    // 0.5, half is 0.5 and s about 0.24, giving about (0, 0.48, 0, 0.88), a turn of one radian
    // about y.
    const float s = std::sin(half) / length;
    return Normalize(Quaternionf(w.x * s, w.y * s, w.z * s, std::cos(half)));
}
} // namespace

void PhysicsManager::DynamicUpdate()
{
    if (s_SDK == nullptr)
        return;
    SetTransformMessageEnabled(false);
    // Rigid bodies are silenced too, unlike in FixedUpdate, so that a pose made only for display
    // does not move the simulated body.
    SetRigidbodyTransformMessageEnabled(false);
    const TimeManager& time = GetTimeManager();
    const float dt = float(time.GetCurTime()) - float(time.GetFixedTime());
    // The share of a fixed step that has passed: with steps of 0.02 and dt = 0.015, t is 0.75. A
    // zero step gives 1, the latest pose. Only t is clamped to 0..1; the prediction below uses dt
    // as it is.
    float t = time.GetFixedDeltaTime() > 0.0f ? dt / time.GetFixedDeltaTime() : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        Rigidbody& body = *info.body;
        // A nonzero disabled keeps the body out until the next FixedUpdate clears it.
        if (info.disabled != 0 || body.IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == 1)
        {
            // At t = 0.75 this is a quarter of the pose stored before the last step and three
            // quarters of the present one.
            position = info.position * (1.0f - t) + body.GetPosition() * t;
            rotation = Slerp(info.rotation, body.GetRotation(), t);
        }
        else if (body.GetInterpolation() == 2)
        {
            // Mode 2 carries the body on in a straight line at its present velocity, without
            // regard to collisions.
            position = body.GetPosition() + body.GetVelocity() * dt;
            rotation = AngularVelocityToRotation(body.GetAngularVelocity(), dt) * body.GetRotation();
        }
        else
            continue;
        body.GetGameObject().GetComponent<Transform>().SetPositionAndRotationSafe(position, rotation);
    }
    SetTransformMessageEnabled(true);
    SetRigidbodyTransformMessageEnabled(true);
}

void PhysicsManager::ResetInterpolatedTransformPosition()
{
    if (s_SDK == nullptr)
        return;
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        if (body.IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        body.GetPositionAndRotation(position, rotation);
        // This variant sends no change messages, so they need not be switched off around the loop.
        body.GetGameObject().GetComponent<Transform>().SetPositionAndRotationSafeWithoutNotification(position,
                                                                                                     rotation);
    }
}

// Sends no messages either: events gathered here wait in their arrays for the next FixedUpdate.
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
        s_MainScene->GetJointCount() != 0 || s_MainScene->GetClothCount() != 0)
        return;
    // Must come before the scene is released, as the kit materials belong to it.
    const std::vector<SavedMaterial> saved = SaveAndReleaseMaterials();
    RemoveReports();
    ReleaseClothScenes(true);
    s_SDK->ReleaseScene(*s_MainScene);
    CreateScenes();
    SetupReports();
    for (const SavedMaterial& entry : saved)
    {
        // Index 0 exists in a fresh scene and CreateScenes takes 1 and 2, so the first material
        // made here gets 3. Creating any other material before this loop would shift the indices.
        entry.material->AdoptKitMaterial(s_MainScene->CreateMaterial(entry.desc));
        entry.material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Comes last, when reports and materials are back; until here the new scene has the default
    // gravity and not m_Gravity.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}
