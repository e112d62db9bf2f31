// The kit's per-contact rules on Bullet: which child shapes of two actors touch (groups, ignored
// pairs, triggers), the normals of contacts at a mesh's inner edges, how two materials combine into a
// contact's friction and restitution, and a capsule's contacts kept under its axis.
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

namespace
{
float CombineMaterialValues(float a, float b, int mode)
{
    switch (mode)
    {
    case kKitCombineMin:
        return std::min(a, b);
    case kKitCombineMultiply:
        return a * b;
    case kKitCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

const BulletKitShape* KitShapeOf(const btCollisionShape* shape)
{
    return static_cast<const BulletKitShape*>(shape->getUserPointer());
}

// A triangle of a mesh shape reaches the callbacks as a temporary shape of its own: its kit shape is
// the nearest wrapper up the chain whose shape has one.
const BulletKitShape* KitShapeOf(const btCollisionObjectWrapper* wrap)
{
    for (; wrap != nullptr; wrap = wrap->m_parent)
        if (const BulletKitShape* shape = KitShapeOf(wrap->getCollisionShape()))
            return shape;
    return nullptr;
}

bool IsTriangle(const btCollisionObjectWrapper& wrap)
{
    return wrap.getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
}

bool ChildShapesMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const BulletKitShape* a = KitShapeOf(shape0);
    const BulletKitShape* b = KitShapeOf(shape1);
    if (a == nullptr || b == nullptr)
        return true;
    return a->Scene().ShapesMayCollide(*a, *b);
}

// The speed at which the two bodies approach each other along the contact normal.
float ApproachSpeed(const btManifoldPoint& point, const btCollisionObject* object0, const btCollisionObject* object1)
{
    btVector3 velocity0(0, 0, 0), velocity1(0, 0, 0);
    if (const btRigidBody* body = btRigidBody::upcast(object0))
        velocity0 = body->getVelocityInLocalPoint(point.getPositionWorldOnA() - body->getCenterOfMassPosition());
    if (const btRigidBody* body = btRigidBody::upcast(object1))
        velocity1 = body->getVelocityInLocalPoint(point.getPositionWorldOnB() - body->getCenterOfMassPosition());
    return std::fabs((velocity0 - velocity1).dot(point.m_normalWorldOnB));
}

// The triangle's face normal in the world.
btVector3 FaceNormal(const btCollisionObjectWrapper& triangle)
{
    btVector3 normal;
    static_cast<const btTriangleShape&>(*triangle.getCollisionShape()).calcNormal(normal);
    return triangle.getWorldTransform().getBasis() * normal;
}

// A contact turned to the face's normal keeps the depth Bullet measured along its old normal, so that
// its point on the triangle floats off the face: a capsule that landed hard by an inner edge rested on
// such a point, millimetres up. The depth is measured again against the face.
void MeasureAgainstTheFace(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                           const btVector3& normal)
{
    const btTriangleShape& face = static_cast<const btTriangleShape&>(*triangle.getCollisionShape());
    point.m_normalWorldOnB = normal;
    point.m_distance1 =
        (point.m_positionWorldOnA - triangle.getWorldTransform()(face.m_vertices1[0])).dot(normal);
    point.m_positionWorldOnB = point.m_positionWorldOnA - normal * point.m_distance1;
}

// A ball's contact that took a face's normal still sits where the ball met the edge, off the line
// through its centre along that normal: pushed there, the ball would spin and roll away. It moves to
// the ball's deepest point under the face.
void PutBallContactUnderItsCentre(btManifoldPoint& point, const btCollisionObjectWrapper& ball,
                                  const btVector3& normal)
{
    if (ball.getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE)
        return;
    const btScalar radius = static_cast<const btSphereShape&>(*ball.getCollisionShape()).getRadius();
    point.m_positionWorldOnA = ball.getWorldTransform().getOrigin() - normal * radius;
}

// A body on a triangle mesh near an inner edge meets the triangle across the edge too, and that
// triangle's contact normal points over the edge: a sphere landing on flat ground was thrown sideways.
// The angles between neighbouring triangles, kept with the mesh, bend such a normal back to the face's.
// Bullet looks the angles up through the shape of the triangle's collision object, which is the actor's
// compound when the mesh shares its actor: the triangle is handed over as part of the mesh shape's own
// stand-alone object instead, with the contact's point in the triangle's frame. A convex shape meets a
// mesh's triangles always as the contact's second body.
void AdjustInnerEdgeContact(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                            const btCollisionObjectWrapper& other, int partId, int index)
{
    if (!IsTriangle(triangle))
        return;
    const BulletKitShape* mesh = KitShapeOf(&triangle);
    if (mesh == nullptr || mesh->GetType() != kKitShapeTriangleMesh ||
        BulletTriangleMeshTree(*mesh->GetTriangleMesh()).getTriangleInfoMap() == nullptr)
        return;
    const btCollisionObjectWrapper onMesh(triangle.m_parent, triangle.getCollisionShape(), &mesh->Ghost(),
                                          triangle.getWorldTransform(), partId, index);
    point.m_localPointB = triangle.getWorldTransform().invXform(point.m_positionWorldOnB);
    btAdjustInternalEdgeContacts(point, &onMesh, &other, partId, index);
    const btVector3 normal = FaceNormal(triangle);
    if (normal.dot(point.m_normalWorldOnB) >= btScalar(1) - btScalar(1e-5))
    {
        PutBallContactUnderItsCentre(point, other, normal);
        MeasureAgainstTheFace(point, triangle, normal);
    }
    point.m_localPointB =
        triangle.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
    point.m_localPointA = other.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
}

// A box lying on a triangle meets it through the two faces' separating axes, and while it settles its
// own face, tilted a little, often wins: pushed along that, a box resting on a flat mesh crept sideways.
// Within a few degrees of the triangle's face, the contact takes the face's normal.
void PutBoxContactOnTheFacesNormal(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                                   const btCollisionObjectWrapper& other)
{
    const btScalar kCosOfFewDegrees = 0.999f;
    if (!IsTriangle(triangle) || other.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return;
    const btVector3 normal = FaceNormal(triangle);
    if (normal.dot(point.m_normalWorldOnB) < kCosOfFewDegrees)
        return;
    MeasureAgainstTheFace(point, triangle, normal);
    point.m_localPointB =
        triangle.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
}

bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    // Only a contact with a mesh's or a height field's triangle is turned; most contacts are between
    // primitives, and this runs for every contact point of every step.
    if (IsTriangle(*wrap0) || IsTriangle(*wrap1))
    {
        AlignHeightFieldContact(point, *wrap0, true);
        AlignHeightFieldContact(point, *wrap1, false);
        AdjustInnerEdgeContact(point, *wrap1, *wrap0, partId1, index1);
        PutBoxContactOnTheFacesNormal(point, *wrap1, *wrap0);
    }
    const BulletKitShape* a = KitShapeOf(wrap0);
    const BulletKitShape* b = KitShapeOf(wrap1);
    if (a == nullptr || b == nullptr)
        return false;
    const BulletKitScene& scene = a->Scene();
    const KitMaterialDesc& materialA = scene.MaterialDesc(a->GetMaterialIndex());
    const KitMaterialDesc& materialB = scene.MaterialDesc(b->GetMaterialIndex());

    const bool noFriction = ((materialA.flags | materialB.flags) & kKitMaterialDisableFriction) != 0;
    const int frictionMode = std::max(materialA.frictionCombineMode, materialB.frictionCombineMode);
    point.m_combinedFriction =
        noFriction ? 0.0f : CombineMaterialValues(materialA.dynamicFriction, materialB.dynamicFriction, frictionMode);

    const int restitutionMode = std::max(materialA.restitutionCombineMode, materialB.restitutionCombineMode);
    point.m_combinedRestitution =
        CombineMaterialValues(materialA.restitution, materialB.restitution, restitutionMode);
    // Slow contacts do not bounce: the threshold is stored negated. Most contacts have nothing to
    // bounce with, and this runs for every contact point of every step: their speed is not needed.
    if (point.m_combinedRestitution == 0.0f)
        return true;
    const float threshold = -scene.SDK().GetParameter(kKitBounceThreshold);
    if (ApproachSpeed(point, wrap0->getCollisionObject(), wrap1->getCollisionObject()) < threshold)
        point.m_combinedRestitution = 0.0f;
    return true;
}

// Whether a body's shape is a capsule or a compound that may hold one.
bool MayHoldCapsule(const btCollisionObject& body)
{
    const int type = body.getCollisionShape()->getShapeType();
    return type == CAPSULE_SHAPE_PROXYTYPE || type == COMPOUND_SHAPE_PROXYTYPE;
}

// The capsule that a contact point's part and index name on a body (the body's own shape, or a child
// of its compound: part -1), with its pose; none when that shape is no capsule. The pose is made only
// for a capsule: this runs for every point of every step.
const btCapsuleShape* ContactCapsule(const btCollisionObject& body, int part, int index, btTransform& pose)
{
    const btCollisionShape* shape = body.getCollisionShape();
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
    {
        pose = body.getWorldTransform();
        return static_cast<const btCapsuleShape*>(shape);
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || part != -1)
        return nullptr;
    const btCompoundShape& compound = static_cast<const btCompoundShape&>(*shape);
    if (index < 0 || index >= compound.getNumChildShapes() ||
        compound.getChildShape(index)->getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        return nullptr;
    pose = body.getWorldTransform() * compound.getChildTransform(index);
    return static_cast<const btCapsuleShape*>(compound.getChildShape(index));
}

// The point of the capsule's axis segment nearest to `point`.
btVector3 NearestOnAxis(const btCapsuleShape& capsule, const btTransform& pose, const btVector3& point)
{
    const btVector3 axis = pose.getBasis().getColumn(capsule.getUpAxis());
    const btScalar along =
        btClamped((point - pose.getOrigin()).dot(axis), -capsule.getHalfHeight(), capsule.getHalfHeight());
    return pose.getOrigin() + axis * along;
}

// Bullet keeps a contact's points fixed to both bodies from step to step. A capsule rolling a little
// carries its point up its side, off the line along the normal through its axis, where the push turns
// it further: a capsule lying still rolled away. Every step, a capsule's point goes back to where its
// surface meets the normal, and the other body's point under it.
bool KeepCapsuleContactsUnderTheirAxis(btManifoldPoint& point, void* object0, void* object1)
{
    const btCollisionObject& body0 = *static_cast<const btCollisionObject*>(object0);
    const btCollisionObject& body1 = *static_cast<const btCollisionObject*>(object1);
    if (!MayHoldCapsule(body0) && !MayHoldCapsule(body1))
        return false;
    btTransform pose0, pose1;
    const btCapsuleShape* capsule0 = ContactCapsule(body0, point.m_partId0, point.m_index0, pose0);
    const btCapsuleShape* capsule1 = ContactCapsule(body1, point.m_partId1, point.m_index1, pose1);
    if (capsule0 == nullptr && capsule1 == nullptr)
        return false;
    // The normal points from B to A.
    const btVector3& normal = point.m_normalWorldOnB;
    if (capsule0 != nullptr)
        point.m_positionWorldOnA =
            NearestOnAxis(*capsule0, pose0, point.m_positionWorldOnA) - normal * capsule0->getRadius();
    if (capsule1 != nullptr)
        point.m_positionWorldOnB =
            NearestOnAxis(*capsule1, pose1, point.m_positionWorldOnB) + normal * capsule1->getRadius();
    point.m_distance1 = (point.m_positionWorldOnA - point.m_positionWorldOnB).dot(normal);
    if (capsule1 == nullptr)
        point.m_positionWorldOnB = point.m_positionWorldOnA - normal * point.m_distance1;
    else if (capsule0 == nullptr)
        point.m_positionWorldOnA = point.m_positionWorldOnB + normal * point.m_distance1;
    point.m_localPointA = body0.getWorldTransform().invXform(point.m_positionWorldOnA);
    point.m_localPointB = body1.getWorldTransform().invXform(point.m_positionWorldOnB);
    return true;
}
} // namespace

void InstallBulletKitCallbacks()
{
    // Every actor is a compound: one callback for a compound against a shape, one for two compounds.
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gContactAddedCallback = &CombineContactMaterials;
    // Runs for every point Bullet keeps, each step, once the point's positions are brought up to date.
    gContactProcessedCallback = &KeepCapsuleContactsUnderTheirAxis;
}
