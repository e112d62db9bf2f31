#pragma once
// The global managers in the manager context: the loading of them from "mainData", the refilling of
// the context after a level load, and the deletion of every object at shutdown.
//
// "mainData" stores the seventeen global managers at local identifiers 1 to 17, one per manager-context
// slot (identifier = slot + 1). Missing ones are produced fresh with default settings.

#include <string>

class AwakeFromLoadQueue;

// The five managers the rest of start-up needs (player, input, build, render and quality settings).
// An error text, empty on success.
std::string PreloadGlobalManagers(const char* path);
// The seventeen global managers, loaded or produced fresh; on success every later file object gets an
// instance ID above 10000. An error text, empty on success.
std::string PlayerLoadGlobalManagers(const char* path);
// Refills the context from the managers in memory; " Missing " / " Too many instances of " entries for
// the global slots.
std::string CheckGlobalManagers();
// Wakes the queue's managers, then fills every slot with the one manager of exactly its class (a fresh
// one when none is loaded).
void RebuildManagerContextFromLoadedManagers(AwakeFromLoadQueue& awakeQueue);

// Every object deleted: scene game objects first, the managers last.
void DestroyAllObjects();
