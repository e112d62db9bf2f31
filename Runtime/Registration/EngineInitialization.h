#pragma once
// Engine start-up in two steps (without and with graphics) and the shutdown that deletes every object.
// The global managers themselves are loaded and checked in Runtime/Misc/GlobalManagers.h.

// Class registry, message identifiers, manager context, class initialisation. Runs once; true.
bool InitializeEngineNoGraphics();
// The graphics device, the job scheduler, post-initialisation of classes and message handlers. Runs
// once (the flag is set only on success); false when no graphics device could be made.
bool InitializeEngineGraphics();

// Shutdown: every object deleted, the class registry and global services torn down.
void CleanupEngine();
