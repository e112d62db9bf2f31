#pragma once
// The component properties of Component and GameObject (transform, rigidbody, camera, ...): the
// first component of a class on a game object, as a wrapper.

#include "Runtime/BaseClasses/GameObject.h"

struct MonoObject;

enum ComponentShortcut
{
    kShortcutTransform,
    kShortcutRigidbody,
    kShortcutCamera,
    kShortcutLight,
    kShortcutAnimation,
    kShortcutConstantForce,
    kShortcutRenderer,
    kShortcutAudio,
    kShortcutGUIText,
    kShortcutNetworkView,
    kShortcutGUIElement,
    kShortcutGUITexture,
    kShortcutCollider,
    kShortcutHingeJoint,
    kShortcutParticleEmitter,
    kShortcutParticleSystem,
    kComponentShortcutCount
};

// The first component in the game object's order of the shortcut's class (exactly, or derived, as
// the shortcut says) as a wrapper; null when none.
MonoObject* QueryComponentShortcut(Zelta::GameObject& gameObject, ComponentShortcut shortcut);
