#pragma once
// Engine start-up in two steps (without and with graphics), the loading of the global managers from
// "mainData", the refilling of the manager context after a level load, and the shutdown that deletes
// every object.
//
// "mainData" stores the seventeen global managers at local identifiers 1 to 17, one per manager-context
// slot (identifier = slot + 1). Missing ones are produced fresh with default settings.

#include <string>

class AwakeFromLoadQueue;

// Class registry, message identifiers, manager context, class initialisation. Runs once; true.
bool InitializeEngineNoGraphics();
// The five managers the rest of start-up needs (player, input, build, render and quality settings).
// An error text, empty on success.
std::string PreloadGlobalManagers(const char* path);
// The graphics device, the job scheduler, post-initialisation of classes and message handlers. Runs
// once (the flag is set only on success); false when no graphics device could be made.
bool InitializeEngineGraphics();
// The seventeen global managers, loaded or produced fresh; on success every later file object gets an
// instance ID above 10000. An error text, empty on success.
std::string PlayerLoadGlobalManagers(const char* path);
// Refills the context from the managers in memory; " Missing " / " Too many instances of " entries for
// the global slots.
std::string CheckGlobalManagers();
// Wakes the queue's managers, then fills every slot with the one manager of exactly its class (a fresh
// one when none is loaded).
void RebuildManagerContextFromLoadedManagers(AwakeFromLoadQueue& awakeQueue);

// Shutdown: every object deleted, the class registry and global services torn down.
void CleanupEngine();
void DestroyAllObjects();
