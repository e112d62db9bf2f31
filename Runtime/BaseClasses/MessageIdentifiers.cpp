// The 48 identifiers, constructed in this order before main (one translation unit keeps the order).
#include "Runtime/BaseClasses/MessageIdentifiers.h"

namespace
{
// Defines the global message identifiers as static objects, each pairing a message name with
// option bits, the type code of its MessageData argument and, for some, a managed type name. Every
// constructor appends its object to the registration list, so the definition order below is the
// list order, and messageID stays -1 until InitializeMessageIdentifiers numbers the list by name.
// Code that uses messageID therefore has to run after that numbering. The three constants are
// compile-time values, ready before the first constructor runs.
const int kScripts = MessageIdentifier::kSendToScripts;
const int kNotNumbered = MessageIdentifier::kNotNumbered;
const int kDontSendToDisabledScripts = MessageIdentifier::kDontSendToDisabledScripts;
} // namespace

// The type code here is a class ID, 56, so the payload is a pointer to an engine object; codes
// from 100000 up mark plain values and records instead.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", kScripts, kMessageDataClassCollider);
MessageIdentifier kOnTriggerExit("OnTriggerExit", kScripts, kMessageDataClassCollider);
MessageIdentifier kOnTriggerStay("OnTriggerStay", kScripts, kMessageDataClassCollider);
// Code 100004 lies outside the class-ID range: the payload points to a collision record, which
// must not be treated as an Object.
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kScripts, kMessageDataCollision);
MessageIdentifier kOnCollisionExit("OnCollisionExit", kScripts, kMessageDataCollision);
MessageIdentifier kOnCollisionStay("OnCollisionStay", kScripts, kMessageDataCollision);
MessageIdentifier kOnJointBreak("OnJointBreak", kScripts, kMessageDataFloat);
// Options 0 leaves kSendToScripts clear, so a class's all-messages handler is not offered this
// message.
MessageIdentifier kOnTransformChanged("OnTransformChanged", 0, kMessageDataInt);
MessageIdentifier kOnParticleCollision("OnParticleCollision", kScripts, kMessageDataClassGameObject);
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, kMessageDataNone);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0, kMessageDataNone);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, kMessageDataNone);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0, kMessageDataNone);
MessageIdentifier kOnDidModifyMeshBlendShapeCount("OnDidModifyMeshBlendShapeCount", 0, kMessageDataNone);
MessageIdentifier kOnLayersChanged("OnLayersChanged", 0, kMessageDataNone);
// Its constructor lists it like the others, but kNotNumbered keeps it out of the numbering, so its
// messageID remains -1 and must not serve as a table index.
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", kNotNumbered, kMessageDataNone);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 0, kMessageDataClassComponent);
MessageIdentifier kOnBecameVisible("OnBecameVisible", kScripts, kMessageDataNone);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", kScripts, kMessageDataNone);
// Both bits are set, 1 | 4 = 5: scripts may handle the message, but the script handler skips
// disabled behaviours.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kScripts | kDontSendToDisabledScripts,
                                      kMessageDataNone);
MessageIdentifier kOnPreCull("OnPreCull", kScripts | kDontSendToDisabledScripts, kMessageDataNone);
MessageIdentifier kOnPostRender("OnPostRender", kScripts | kDontSendToDisabledScripts, kMessageDataNone);
MessageIdentifier kOnPreRender("OnPreRender", kScripts | kDontSendToDisabledScripts, kMessageDataNone);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", kScripts,
                                           kMessageDataControllerColliderHit);
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", kScripts, kMessageDataNone);
// Separate from kOnAnimatorMove: this one carries a pointer to the root-motion record and, with
// options 0, is kept from scripts, while the script version carries no argument.
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kMessageDataAnimatorRootMotion);
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", kScripts, kMessageDataInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, kMessageDataNone);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", kScripts, kMessageDataInt);
// The native payload stays an int, read with GetInt; the fourth argument names the managed type a
// script handler receives in its place.
MessageIdentifier kOnServerInitialized("OnServerInitialized", kScripts, kMessageDataInt, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", kScripts, kMessageDataInt, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", kScripts, kMessageDataNone);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", kScripts, kMessageDataInt, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", kScripts, kMessageDataInt,
                                            "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", kScripts, kMessageDataInt,
                                     "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kScripts,
                                                   kMessageDataInt, "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kScripts, kMessageDataInt,
                                                  "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", kScripts, kMessageDataInt, "MasterServerEvent");
// Without a fourth argument scriptArgumentTypeName is null, so no managed type replaces the int.
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", kScripts, kMessageDataInt);
MessageIdentifier kOnApplicationPause("OnApplicationPause", kScripts, kMessageDataBool);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", kScripts, kMessageDataBool);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", kScripts, kMessageDataNone);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", kScripts, kMessageDataInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", kScripts, kMessageDataInt);
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, kMessageDataNone);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0, kMessageDataNone);
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", kDontSendToDisabledScripts,
                                       kMessageDataVector3);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0, kMessageDataNone);
