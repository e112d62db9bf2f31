#pragma once
// The manager context: the fixed table of 22 slots through which the engine reaches its singleton
// managers by slot number. Slots 0-16 hold the global managers loaded from "mainData", slots 17-21
// the level managers of the loaded scene.

class Object;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kRenderManager,
        kTimeManager,
        kAnimationManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kGlobalManagerCount, // 17: the slots above hold global managers
        kSceneSettings = kGlobalManagerCount,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount // 22
    };

    Object* m_Managers[kManagerCount];    // null until filled by the loaders
    int m_ManagerClassIDs[kManagerCount]; // -1 for a class that is not registered (its slot stays empty)
};

// Engine start, after the message identifiers: every slot's class ID from its class name.
void InitializeManagerContext();
// The table itself (the loaders fill it).
ManagerContext& GetManagerContext();
// Only for managers that always exist.
Object& GetManagerFromContext(int slot);
// Null for an empty slot (optional managers).
Object* GetManagerPtrFromContext(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
// Clears every slot that holds the manager (a manager going away).
void ClearManagerFromContext(Object* manager);
// The class name that gives the slot its class ID.
const char* GetManagerContextSlotClassName(int slot);

// True in the player at all times.
bool IsWorldPlaying();
