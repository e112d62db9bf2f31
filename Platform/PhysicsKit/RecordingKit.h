#pragma once
// A recording back end of the physics kit, for tests: it simulates nothing, keeps what it is told
// (parameters, gravity, group table, materials, actor poses) and logs every call as one line of text
// ("Scene1.SetGroupCollisionFlag(8, 9, 0)"). It can refuse to create the SDK.
//
//     RecordingKit::Install(); ... RecordingKit::Calls() ... RecordingKit::Uninstall();

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <functional>
#include <string>
#include <vector>

namespace RecordingKit
{
// Makes CreateKitSDK use the recording back end; `refuseSDK` makes it return null after logging the
// call. Clears the call log.
void Install(bool refuseSDK = false);
// Back to Bullet.
void Uninstall();
std::vector<std::string>& Calls();
// Whether a logged call starts with the text.
bool Called(const std::string& prefix);

// Reports the scene (a recording scene) delivers in its next FetchResults, in the order queued.
void QueueContact(KitScene& scene, KitActor& actor0, KitActor& actor1, unsigned events);
void QueueTrigger(KitScene& scene, KitShape& triggerShape, KitShape& otherShape, int status);
// Makes a recording wheel shape report a ground contact (or none) and an axle speed.
void SetWheelState(KitShape& wheel, bool hasContact, const KitWheelContact& contact, float axleSpeed);
void QueueJointBreak(KitScene& scene, float breakingImpulse, void* jointUserData);
} // namespace RecordingKit
