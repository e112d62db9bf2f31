// Bullet finds one contact point a step between two convex shapes, a triangle of a mesh counting as
// one: a box or a capsule landing flat on a mesh touched down at one point, tipped and slid, and a
// capsule on a box alike. For these pairs, slightly turned copies of the two find a few more points at
// once while the pair has fewer than three. Other pairs keep Bullet's single point: a ball has only
// one, and boxes meet boxes through their own algorithm.
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

void RegisterMultipointConvexPairs(btCollisionDispatcher& dispatcher)
{
    static btGjkEpaPenetrationDepthSolver depthSolver;
    static btConvexConvexAlgorithm::CreateFunc create = [] {
        btConvexConvexAlgorithm::CreateFunc multipoint(&depthSolver);
        multipoint.m_numPerturbationIterations = 3;
        multipoint.m_minimumPointsPerturbationThreshold = 3;
        return multipoint;
    }();
    const int pairs[][2] = {{BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE},
                            {CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE},
                            {CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}};
    for (const auto& pair : pairs)
    {
        dispatcher.registerCollisionCreateFunc(pair[0], pair[1], &create);
        dispatcher.registerCollisionCreateFunc(pair[1], pair[0], &create);
    }
}
