#pragma once
// KitCapsuleController: an upright capsule moved by collide-and-slide rather than by forces, written
// over the kit's own interfaces (a kinematic actor with one capsule shape, and its sweeps), so every
// back end has it. A move steps up by the step offset, slides sideways along what it meets (along
// walkable slopes, and only horizontally along walls and steep slopes), then steps down again; it
// keeps a skin of space between the capsule and what it touches, and reports every shape it touches
// once per move. The position, the capsule's centre, is kept in double precision.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <memory>
#include <vector>

class KitCapsuleController;

enum KitControllerCollisionFlags
{
    kKitControllerCollisionSides = 1,
    kKitControllerCollisionUp = 2,
    kKitControllerCollisionDown = 4
};

struct KitControllerShapeHit
{
    KitShape* shape = nullptr;
    double worldPos[3] = {0, 0, 0};
    KitVec3 worldNormal;
    KitVec3 dir;         // of the part of the move that met the shape
    float length = 0.0f; // that part's length
};

class KitControllerHitReport
{
public:
    virtual void OnShapeHit(KitCapsuleController& controller, const KitControllerShapeHit& hit) = 0;

protected:
    ~KitControllerHitReport() = default;
};

struct KitCapsuleControllerDesc
{
    double position[3] = {0, 0, 0};
    float radius = 0.5f;
    float height = 1.0f;     // the cylinder between the two caps
    float slopeLimit = 0.0f; // cosine of the steepest walkable slope; 0: every upward surface
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    KitControllerHitReport* callback = nullptr;
    void* userData = nullptr;
    // Finite values; radius and height positive, skin width and step offset not negative, slope
    // limit in [0, 1].
    bool IsValid() const;
};

class KitCapsuleController
{
public:
    // Null, with the reason on the SDK's output stream when the scene reports one, for a refused
    // descriptor or actor.
    static std::unique_ptr<KitCapsuleController> Create(KitScene& scene,
                                                        const KitCapsuleControllerDesc& desc);
    ~KitCapsuleController();
    KitCapsuleController(const KitCapsuleController&) = delete;
    KitCapsuleController& operator=(const KitCapsuleController&) = delete;

    // Moves by the motion against shapes of the active groups (triggers ignored) and answers
    // KitControllerCollisionFlags. A motion shorter than minDistance, or not finite, moves nothing.
    unsigned Move(const KitVec3& motion, unsigned activeGroups, float minDistance);
    void SetPosition(const double position[3]);
    void GetPosition(double position[3]) const;
    KitActor& GetActor() const { return *m_Actor; }
    void* GetUserData() const { return m_Desc.userData; }
    void SetStepOffset(float offset) { m_Desc.stepOffset = offset; }
    // False: the capsule collides with nothing (queries still see it).
    void SetCollision(bool collide) { m_Actor->SetActorFlag(kKitActorDisableCollision, !collide); }
    void SetRadius(float radius);
    void SetHeight(float height);

private:
    struct SweepOutcome
    {
        bool hit = false;
        KitVec3 normal;
        KitVec3 point;
    };
    KitCapsuleController(KitScene& scene, KitActor& actor, const KitCapsuleControllerDesc& desc);
    // Moves the position by up to the displacement, stopping a skin's width short of the first shape
    // met; reports that shape once per move.
    SweepOutcome SweepMove(double position[3], const KitVec3& displacement, unsigned activeGroups);
    unsigned MoveOnce(double position[3], const KitVec3& motion, unsigned activeGroups, float stepOffset);
    void PlaceActor(const double position[3]);
    bool IsWalkable(const KitVec3& normal) const;
    bool IsWalkableFace(const SweepOutcome& contact, const double centre[3], unsigned activeGroups) const;

    KitScene& m_Scene;
    KitActor* m_Actor;
    KitCapsuleControllerDesc m_Desc;
    double m_Position[3];
    std::vector<KitShape*> m_Reported; // shapes reported during the current move
};
