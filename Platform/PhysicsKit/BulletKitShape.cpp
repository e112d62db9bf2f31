/*
 * Turns a shape description into a Bullet collision shape and answers for its pose, bounds, volume
 * and inertia. The size setters edit a copy of the stored description and pass it to Resize, which
 * validates it, rebuilds the collision shape and then notifies the actor. Volume and inertia come
 * from the description's dimensions, or from the collision shape's bounding box for hulls, meshes
 * and height fields. The scene's shape counts are adjusted on construction, on destruction and
 * around each flag change.
 */
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cmath>

namespace
{
const float kPi = 3.14159265358979f;
const float kHullMargin = 0.005f;

// A new shape type needs a case here: the fall-through returns null, and the constructor and
// Resize dereference the result at once.
std::unique_ptr<btCollisionShape> MakeCollisionShape(const KitShapeDesc& desc)
{
    switch (desc.type)
    {
    case kKitShapeBox:
    {
        // With its faces and edges a box meets a mesh's triangle over the whole face it rests on in one
        // step (the scene turns on Bullet's separating-axis contacts), not at one point a step, which
        // let a box landing flat on a mesh tip, slide and turn.
        auto box = std::make_unique<btBoxShape>(ToBullet(desc.halfExtents));
        box->initializePolyhedralFeatures();
        return box;
    }
    case kKitShapeSphere:
    case kKitShapeWheel: // the wheel's bounds; it touches the ground through its ray only
        return std::make_unique<btSphereShape>(desc.radius);
    // Bullet's capsule height runs between the hemisphere centres along y: radius 0.5 and height 1
    // stand 2 tall.
    case kKitShapeCapsule:
        return std::make_unique<btCapsuleShape>(desc.radius, desc.height);
    case kKitShapeConvex:
    {
        KitConvexMeshDesc hull;
        desc.convexMesh->SaveToDesc(hull);
        // Bullet copies the points while constructing the hull, so the buffers behind the
        // description are needed only for this call.
        auto shape = std::make_unique<btConvexHullShape>(static_cast<const btScalar*>(hull.points),
                                                         hull.numVertices, hull.pointStrideBytes);
        // Bullet grows a hull by its margin (4 cm by default): a thin one keeps the surface in place.
        shape->setMargin(kHullMargin);
        return shape;
    }
    case kKitShapeTriangleMesh:
        // A unit-scaled view of the mesh's tree: this shape's own user pointer over a shared tree.
        return std::make_unique<btScaledBvhTriangleMeshShape>(&BulletTriangleMeshTree(*desc.triangleMesh),
                                                              btVector3(1, 1, 1));
    case kKitShapeHeightField:
        return MakeBulletHeightFieldShape(desc);
    }
    return nullptr;
}

bool IsMeshShape(const KitShapeDesc& desc)
{
    return desc.type == kKitShapeConvex || desc.type == kKitShapeTriangleMesh || desc.type == kKitShapeHeightField;
}

// The largest sphere around the shape's centre inside every face plane of its skeleton.
float SkeletonInnerRadius(const KitCCDSkeleton* skeleton)
{
    if (skeleton == nullptr)
        return 0.0f;
    KitSimpleTriangleMesh mesh;
    skeleton->SaveToDesc(mesh);
    const KitVec3* points = static_cast<const KitVec3*>(mesh.points);
    const unsigned* triangles = static_cast<const unsigned*>(mesh.triangles);
    // Stays at this value when there are no usable triangles, which the return turns into 0.
    btScalar radius = BT_LARGE_FLOAT;
    for (int t = 0; t < mesh.numTriangles; ++t)
    {
        const btVector3 a = ToBullet(points[triangles[3 * t]]);
        // The cross product of two edges is the face normal; once normalized, its dot with a
        // corner is the plane's distance from the origin. A face lying in x = 2 gives 2.
        const btVector3 normal =
            (ToBullet(points[triangles[3 * t + 1]]) - a).cross(ToBullet(points[triangles[3 * t + 2]]) - a);
        if (normal.length2() > SIMD_EPSILON)
            radius = btMin(radius, btFabs(normal.normalized().dot(a)));
    }
    return radius < BT_LARGE_FLOAT ? float(radius) : 0.0f;
}
} // namespace

BulletKitShape::BulletKitShape(BulletKitActor& actor, const KitShapeDesc& desc)
    : m_Actor(actor), m_Scene(actor.Scene()), m_Group(desc.group), m_MaterialIndex(desc.materialIndex),
      m_Flags(desc.type == kKitShapeWheel ? desc.flags | kKitShapeDisableCollision | kKitShapeDisableRaycasting
                                          : desc.flags),
      m_Desc(desc), m_Collision(MakeCollisionShape(desc)),
      m_LocalPose(ToBullet(desc.localRotation), ToBullet(desc.localPosition)), m_UserData(desc.userData),
      m_SweptSphereRadius(SkeletonInnerRadius(desc.ccdSkeleton))
{
    // Lets code that holds only the Bullet shape find its way back to this object.
    m_Collision->setUserPointer(this);
    m_Ghost.setCollisionShape(m_Collision.get());
    m_Actor.Scene().CountShape(*this, 1);
}

BulletKitShape::~BulletKitShape()
{
    m_Actor.Scene().CountShape(*this, -1);
}

btTransform BulletKitShape::WorldPose() const
{
    const btTransform actorPose(ToBullet(m_Actor.GetGlobalOrientation()), ToBullet(m_Actor.GetGlobalPosition()));
    return actorPose * m_LocalPose;
}

// The ghost does not follow the actor by itself: its pose is only as fresh as the last call here.
btCollisionObject& BulletKitShape::PlacedGhost()
{
    m_Ghost.setCollisionShape(m_Collision.get());
    m_Ghost.setWorldTransform(WorldPose());
    return m_Ghost;
}

void BulletKitShape::SetGroup(int group)
{
    // A group is a bit position in a 32-bit mask, as in the capsule controller's shift by
    // GetGroup(), so 32 and above have no bit.
    if (group < 0 || group > 31)
    {
        m_Actor.Scene().SDK().ReportError("SetGroup: group out of range");
        return;
    }
    m_Group = group;
}

KitActor& BulletKitShape::GetActor() const
{
    return m_Actor;
}

void BulletKitShape::SetFlag(unsigned flag, bool value)
{
    // Uncounted under the old flags and recounted under the new ones, so counts that depend on
    // flags stay balanced.
    m_Actor.Scene().CountShape(*this, -1);
    m_Flags = value ? m_Flags | flag : m_Flags & ~flag;
    m_Desc.flags = m_Flags;
    m_Actor.Scene().CountShape(*this, 1);
    // Trigger and collision flags change which contacts exist.
    m_Actor.ShapeChanged();
}

void BulletKitShape::SetLocalPose(const KitVec3& position, const KitQuat& rotation)
{
    m_LocalPose = btTransform(ToBullet(rotation), ToBullet(position));
    m_Desc.localPosition = position;
    m_Desc.localRotation = rotation;
    m_Actor.ShapeChanged();
}

void BulletKitShape::Resize(const KitShapeDesc& desc)
{
    // Checked before anything is touched, so a rejected size leaves the old shape working.
    if (!desc.IsValid())
    {
        m_Actor.Scene().SDK().ReportError("Shape size: invalid value");
        return;
    }
    m_Desc = desc;
    m_Collision = MakeCollisionShape(desc);
    // The new Bullet shape starts without a user pointer and the ghost still refers to the old
    // one, so both are set before the actor is told.
    m_Collision->setUserPointer(this);
    m_Ghost.setCollisionShape(m_Collision.get());
    m_Actor.ShapeChanged();
}

void BulletKitShape::SetBoxHalfExtents(const KitVec3& halfExtents)
{
    KitShapeDesc desc = m_Desc;
    desc.halfExtents = halfExtents;
    Resize(desc);
}

void BulletKitShape::SetRadius(float radius)
{
    KitShapeDesc desc = m_Desc;
    desc.radius = radius;
    Resize(desc);
}

void BulletKitShape::SetCapsuleHeight(float height)
{
    KitShapeDesc desc = m_Desc;
    desc.height = height;
    Resize(desc);
}

void BulletKitShape::GetWorldBounds(KitVec3& minimum, KitVec3& maximum) const
{
    const btTransform actorPose(ToBullet(m_Actor.GetGlobalOrientation()), ToBullet(m_Actor.GetGlobalPosition()));
    btVector3 low, high;
    // The bounds follow the world axes, so they grow with rotation: a cube of half extent 1 turned
    // 45 degrees about y reaches about 1.41 on x and z.
    m_Collision->getAabb(actorPose * m_LocalPose, low, high);
    minimum = FromBullet(low);
    maximum = FromBullet(high);
}

namespace
{
btVector3 LocalBoxHalfExtents(const btCollisionShape& shape, btVector3& centre)
{
    btVector3 low, high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    centre = (low + high) * 0.5f;
    return (high - low) * 0.5f;
}
} // namespace

btVector3 BulletKitShape::LocalCentre() const
{
    // Primitives are centred on their own origin; mesh points may lie off to one side, so their
    // box centre is carried through the local pose.
    if (!IsMeshShape(m_Desc))
        return m_LocalPose.getOrigin();
    btVector3 centre;
    LocalBoxHalfExtents(*m_Collision, centre);
    return m_LocalPose * centre;
}

float BulletKitShape::Volume() const
{
    switch (m_Desc.type)
    {
    case kKitShapeConvex:
    case kKitShapeTriangleMesh:
    case kKitShapeHeightField:
    {
        btVector3 centre;
        const btVector3 h = LocalBoxHalfExtents(*m_Collision, centre);
        // The bounding box stands in for the true volume, so a hull or mesh that doesn't fill its
        // box is overestimated.
        return 8.0f * h.x() * h.y() * h.z();
    }
    case kKitShapeBox:
        return 8.0f * m_Desc.halfExtents.x * m_Desc.halfExtents.y * m_Desc.halfExtents.z;
    case kKitShapeWheel:
        return 0.0f;
    case kKitShapeSphere:
        return 4.0f / 3.0f * kPi * m_Desc.radius * m_Desc.radius * m_Desc.radius;
    case kKitShapeCapsule:
        // Cylinder plus the two caps as one sphere: radius 1 and height 2 give pi * (2 + 4/3),
        // about 10.47.
        return kPi * m_Desc.radius * m_Desc.radius * (m_Desc.height + 4.0f / 3.0f * m_Desc.radius);
    }
    return 0.0f;
}

namespace
{
// Solid box inertia for mass 1. Dividing by 3 rather than 12 is right because these are half
// extents: (1, 2, 3) gives x = (4 + 9) / 3, about 4.33.
btVector3 UnitBoxInertia(const btVector3& h)
{
    return btVector3(h.y() * h.y() + h.z() * h.z(), h.x() * h.x() + h.z() * h.z(), h.x() * h.x() + h.y() * h.y()) /
           3.0f;
}
} // namespace

btVector3 BulletKitShape::UnitInertia() const
{
    const float r = m_Desc.radius;
    switch (m_Desc.type)
    {
    case kKitShapeBox:
        return UnitBoxInertia(ToBullet(m_Desc.halfExtents));
    case kKitShapeConvex:
    case kKitShapeTriangleMesh:
    case kKitShapeHeightField:
    {
        btVector3 centre;
        return UnitBoxInertia(LocalBoxHalfExtents(*m_Collision, centre));
    }
    case kKitShapeSphere:
    case kKitShapeWheel:
        return btVector3(1, 1, 1) * (0.4f * r * r);
    case kKitShapeCapsule:
    {
        // A cylinder of height h and two hemispheres, weighted by volume, about the centre (y axis).
        const float h = m_Desc.height;
        // Both volumes are divided by their common pi * r * r, leaving h and 4/3 r: r = 0.75 and h
        // = 1 give equal shares.
        const float cylinder = h;
        const float caps = 4.0f / 3.0f * r;
        const float cylinderShare = cylinder / (cylinder + caps);
        const float capsShare = 1.0f - cylinderShare;
        const float axial = cylinderShare * 0.5f * r * r + capsShare * 0.4f * r * r;
        // The last two caps terms shift each hemisphere out by h / 2, its centroid lying 3/8 r
        // beyond that. At h = 0 both axes reduce to the sphere's 0.4 * r * r.
        const float across = cylinderShare * (r * r / 4.0f + h * h / 12.0f) +
                             capsShare * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
        return btVector3(across, axial, across);
    }
    }
    return btVector3(1, 1, 1);
}

bool BulletKitShape::GetWheelContact(KitWheelContact& contact) const
{
    // Without ground contact the caller's struct is left untouched, so check the result before
    // reading it.
    if (m_HasWheelContact)
        contact = m_WheelContact;
    return m_HasWheelContact;
}

void BulletKitShape::SetWheel(const KitWheel& wheel)
{
    KitShapeDesc desc = m_Desc;
    desc.wheel = wheel;
    if (!desc.IsValid())
    {
        m_Actor.Scene().SDK().ReportError("Wheel settings: invalid value");
        return;
    }
    // No rebuild or actor notice is needed: SimulateWheel reads these settings afresh each step.
    m_Desc.wheel = wheel;
}
