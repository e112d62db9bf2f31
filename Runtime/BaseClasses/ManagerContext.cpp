/*
 * Maps slot numbers to manager objects and class IDs through one static table.
 * InitializeManagerContext fills in just the class IDs, looking them up by the slot's class name;
 * the object pointers arrive separately, through SetManagerPtrInContext or through the table that
 * GetManagerContext hands out. The pointers are borrowed: nothing here deletes a manager, so one
 * that goes away has to be taken out with ClearManagerFromContext.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Zero-initialized before any constructor runs: every slot starts empty.
ManagerContext s_ManagerContext;

// Indexed by slot, so the order must match the Slot enum: entry 17, "SceneSettings", belongs to
// kSceneSettings.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",        "InputManager",   "TagManager",      "AudioManager",     "ScriptMapper",
    "MonoManager",           "RenderManager",  "TimeManager",     "AnimationManager", "DelayedCallManager",
    "PhysicsManager",        "BuildSettings",  "QualitySettings", "ResourceManager",  "NetworkManager",
    "MasterServerInterface", "NavMeshLayers",  "SceneSettings",   "RenderSettings",   "HaloManager",
    "LightmapSettings",      "NavMeshSettings"};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount;
}

// The world never stops playing in the player; nothing changes this.
const bool s_IsWorldPlaying = true;
} // namespace

void InitializeManagerContext()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.m_ManagerClassIDs[slot] = -1;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

// Tests neither range nor null, so the slot must be 0 to 21 and already filled.
Object& GetManagerFromContext(int slot)
{
    return *s_ManagerContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return IsValidSlot(slot) ? s_ManagerContext.m_Managers[slot] : nullptr;
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    if (!IsValidSlot(slot))
    {
        ErrorString("Manager context slot out of range");
        return;
    }
    s_ManagerContext.m_Managers[slot] = manager;
}

// The scan goes on after a match, since SetManagerPtrInContext lets one object sit in several
// slots.
void ClearManagerFromContext(Object* manager)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (s_ManagerContext.m_Managers[slot] == manager)
            s_ManagerContext.m_Managers[slot] = nullptr;
    }
}

const char* GetManagerContextSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}
