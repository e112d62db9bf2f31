#pragma once
// PhysicsManager: the global manager of physics (manager-context slot 10). It owns the kit's SDK and
// its two scenes for the whole run (class initialisation to class clean-up): the main scene, which is
// simulated, and the inactive-body scene, which only parks bodies; beside them a pool of scenes for
// skinned cloth, made on demand and simulated as jobs once per rendered frame. The player loop drives it through
// GameManager's physics hooks. Its serialized settings live partly in the manager and partly in the
// kit's parameters (PhysicsSettings.cpp).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Dynamics/RigidbodyInterpolationInfo.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class KitSDK;
class KitScene;
class PhysicMaterial;
class Collider;
class Rigidbody;

class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicsManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // ---- GameManager hooks ------------------------------------------------------------------------
    void PhysicsResetInterpolatedTransformPosition() override { ResetInterpolatedTransformPosition(); }
    void PhysicsFixedUpdate() override { FixedUpdate(); }
    void PhysicsDynamicUpdate() override { DynamicUpdate(); }
    void PhysicsRecreateScene() override { RecreateScene(); }
    void PhysicsSkinnedClothUpdate() override { SkinnedClothUpdate(); }
    void PhysicsRefreshWhenPaused() override { RefreshWhenPaused(); }
    bool PhysicsRaycastTest(const Ray& ray, float distance, int layerMask) override
    {
        return RaycastTest(ray, distance, layerMask);
    }

    // One fixed step of the main scene by the time manager's fixed delta time, then the simulated
    // poses written back to the transforms, parents before children.
    void FixedUpdate();
    // Between fixed steps: interpolated bodies shown up to one step behind, extrapolated ones ahead.
    void DynamicUpdate();
    // Before the first fixed step of a frame: transforms hold the simulated poses again.
    void ResetInterpolatedTransformPosition();
    // Keeps the kit ticking (zero time) while the time scale is zero; writes nothing back.
    void RefreshWhenPaused();
    // A fresh main scene for a new level, keeping every physic material's index; refused while the
    // main scene holds an actor, a static shape, a joint or a cloth (freeing it would leave its owner a
    // dangling kit object).
    void RecreateScene();

    // ---- the cloth-scene pool (PhysicsClothScenes.cpp) ---------------------------------------------
    // Skinned cloths simulate in scenes of their own, one job per scene, once per rendered frame. The
    // pool has one slot on one processor, else four per processor up to 32; slots fill on demand.
    static void SetClothPoolProcessorCount(int count); // 0: the system's count
    static int GetClothScenePoolSize();
    static KitScene* GetClothPoolScene(int slot); // null while the slot is empty
    // The scene for a new cloth: the first with the fewest cloth particles, made if need be.
    static KitScene* GetClothScene();
    // Steps every occupied pool scene by the smoothed frame time; empty scenes are released.
    void SkinnedClothUpdate();
    float GetSmoothedClothDeltaTime() const { return m_SmoothedClothDeltaTime; }

    // ---- settings ----------------------------------------------------------------------------------
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float value);
    float GetBounceThreshold() const;
    void SetBounceThreshold(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The stored masks: bit j of mask i set means layers i and j collide.
    const std::vector<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // ---- queries of the main scene (PhysicsQueries.cpp) ------------------------------------------------
    // Rays have a unit direction; a mask selects layers; an infinite distance means the largest float
    // (sweeps: 1e6, as their motion must stay finite). Without a main scene nothing is hit.
    bool RaycastTest(const Ray& ray, float distance, int layerMask);
    // The closest hit; the record is left untouched on a miss.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask);
    // Every hit, in the kit's order, in one shared array the next call clears.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, int layerMask);
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                     float distance, RaycastHit& hit, int layerMask);
    // At most 128 hits, in one shared array the next call clears.
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                  const Vector3f& direction, float distance, int layerMask);
    bool CheckSphere(const Vector3f& centre, float radius, int layerMask);
    bool CheckCapsule(const Vector3f& point1, const Vector3f& point2, float radius, int layerMask);
    // The colliders overlapping the sphere, in the manager's array the next call clears.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& centre, float radius, int layerMask);
    // Keeps two colliders' shapes apart (or lets them meet again); both must have a shape.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // ---- bodies ---------------------------------------------------------------------------------------
    // Files a body for write-back at its hierarchy depth (63 and deeper share the last list).
    void AddBodyAtDepth(int depth, ListNode<Rigidbody>& node);
    void AddInterpolation(ListNode<RigidbodyInterpolationInfo>& node) { m_InterpolationList.push_back(node); }
    // Off while the manager itself moves transforms: no collider class receives transform changes.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    // The three report objects of the main scene (installed again after scene re-creation).
    void SetupReports();
    void RemoveReports();

    // The material the scene's material 0 mirrors, as last resolved; null for the built-in one.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    void SetDefaultMaterial(PhysicMaterial* material);

protected:
    ~PhysicsManager() override;

private:
    void ApplyLayerCollisionMatrix();
    void WriteBackPoses();
    // Rigid bodies ignore their transforms too while interpolated poses are written.
    static void SetRigidbodyTransformMessageEnabled(bool enabled);
    static void* SimulateClothSceneJob(void* job);
    void BeginClothSimulation(int& group);
    void SimulateClothScene(KitScene& scene) const;
    void ApplyDefaultMaterial();
    void MakeLoadedSettingsConsistent();

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial; // what m_DefaultMaterial resolved to when last applied
    int m_SolverIterationCount;              // given to each body when it is created
    std::vector<UInt32> m_LayerCollisionMatrix; // 32 masks once applied

    static const int kBucketCount = 64;
    List<Rigidbody> m_Buckets[kBucketCount]; // bodies by hierarchy depth, for parent-first write-back
    List<RigidbodyInterpolationInfo> m_InterpolationList;
    bool m_TransformMessageEnabled;
    float m_SmoothedClothDeltaTime = 0.0f; // the frame time, smoothed for the cloth scenes
    std::vector<SInt32> m_ColliderClassIDs; // every concrete collider class, whose messages are switched
    std::vector<Collider*> m_OverlapResult;  // of the last OverlapSphere

    // Filled by the report objects during a step, emptied by the dispatch at its end.
    std::vector<TriggerEvent> m_TriggerEvents;
    std::vector<Collision> m_Collisions;
    std::vector<JointBreakEvent> m_JointBreaks;
    PhysicsTriggerReport m_TriggerReport;
    PhysicsContactReport m_ContactReport;
    PhysicsNotify m_Notify;
};

// The actor group of a body or static collider from its game object's supported messages: 2 when a
// script handles "OnCollisionStay" (bit 1), 1 for "OnCollisionEnter" or "OnCollisionExit" (bit 2).
inline int ActorGroupForSupportedMessages(int mask)
{
    return (mask & 1) != 0 ? 2 : ((mask & 2) != 0 ? 1 : 0);
}

// The texture coordinate at a hit on a mesh collider: the channel's values at the hit triangle's
// corners weighed by the barycentric coordinate; channel 1 falls back to the first set. (0, 0) for
// other colliders, a mesh without texture coordinates or a triangle outside the mesh.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, UInt32 triangle, int channel);

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();

// The kit objects of the run; null when the kit refused to start.
KitSDK* GetPhysicsSDK();
KitScene* GetPhysicsScene();
KitScene* GetInactivePhysicsScene();
