#pragma once
// The managed Collision a script's collision method receives, made from the engine's collision record.

struct Collision;
struct MonoObject;

// Seen from the side the record is being delivered to (its flipped byte): the rigid body and collider
// are the other side's; the relative velocity is the other side's velocity minus the receiver's; each
// contact names the receiver's collider as this collider, and its normal is the stored one for side A,
// negated for side B. Null when the engine assembly lacks the Collision or ContactPoint class.
MonoObject* ConvertCollisionToScripting(const Collision& collision);
