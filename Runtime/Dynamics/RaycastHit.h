#pragma once
// RaycastHit: one hit of a query, in the field order and widths scripts receive it (the script layer
// swaps the collider for its script object).

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

class Collider;
struct KitRaycastHit;
struct KitSweepHit;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    UInt32 faceID;        // the kit's triangle of a mesh hit
    float distance;       // from the ray's origin, or from the start of a sweep
    Vector2f barycentric; // inside the hit triangle; (0, 0) for sweeps
    Collider* collider;
};

// The kit's raycast hit as an engine hit; the collider is the hit shape's user data.
void ConvertRaycastHit(const KitRaycastHit& kitHit, RaycastHit& hit);
// The kit's sweep hit as an engine hit: the distance is the swept fraction times the sweep's length.
void ConvertSweepHit(const KitSweepHit& kitHit, float sweepLength, RaycastHit& hit);

// Sweeps report at most this many hits.
const int kMaxSweepHits = 128;
// A sweep's length for a query distance: an infinite one sweeps 1e6, as the motion must stay finite.
float SweepLength(float distance);
