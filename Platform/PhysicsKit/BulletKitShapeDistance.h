#pragma once
// Signed distance from a point to a convex shape at a pose (negative inside) and the shape's outward
// normal there, as Bullet's GJK/EPA signed distance gives them (internal to the Bullet back end). Boxes
// and spheres, the shapes cloth rests on most, are answered in closed form; other shapes go through GJK.

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btTransform.h>

float BulletKitShapeDistance(const btVector3& point, const btConvexShape& shape, const btTransform& pose,
                             btVector3& normal);
// The same through GJK/EPA for every shape (what the closed forms stand in for).
float BulletKitShapeDistanceGJK(const btVector3& point, const btConvexShape& shape, const btTransform& pose,
                                btVector3& normal);
