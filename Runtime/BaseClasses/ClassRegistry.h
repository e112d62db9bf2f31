#pragma once
// The class registry's start-up side: the class-callback table filled by RegisterAllClasses and
// walked by Object::InitializeAllClasses / CallInitializeClass / CallPostInitializeClass /
// CleanupAllClasses. The lookups themselves are static members of Object (Object.h).
//
// Built and changed only on the main thread during start-up and shutdown; read-only (and so usable
// from the loading thread) after InitializeAllClasses.

#include "Runtime/BaseClasses/ObjectDefines.h"

// The four class callbacks recorded for one class ID; each may be null.
struct ClassCallbacks
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initializeClass;
    ClassCallbackFunction postInitializeClass;
    ClassCallbackFunction cleanupClass;
};

// The recorded callbacks of a class ID, or null when none were recorded.
const ClassCallbacks* GetClassCallbacks(int classID);

// Registers a class through its recorded register callback unless the registry already knows it;
// used by classes whose base is known only by ID (placeholders).
void RegisterClassByIDIfNeeded(int classID);

// Engine start: maximum class ID 221, the callbacks of every class of the player, then the modules'
// classes (RegisterAllClasses.cpp).
void RegisterAllClasses();
