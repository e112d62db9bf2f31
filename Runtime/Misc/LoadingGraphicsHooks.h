#pragma once
// What level loading and the settings managers need of the graphics areas, which sit above them: a
// table of calls that class registration installs (Runtime/Registration/LoadingGraphicsHooks.h). Until
// it is installed no renderer, camera or device exists, and each call does nothing (or answers false).

class Object;

struct LoadingGraphicsHooks
{
    // Before a world is destroyed: no camera may keep a list of visible renderers across it.
    void (*flushAllCullers)();
    // After a level load: the device's state is sent again (when a device exists), and the level's
    // renderers, only queued by their awake, get their scene nodes.
    void (*invalidateDeviceState)();
    void (*updateAllRenderers)();
    // A renderer of an additive level: its lightmap index moves past the lightmaps loaded before.
    void (*shiftLightmapIndex)(Object& renderer, int shift);
    // The current quality level's level-of-detail options.
    void (*setLevelOfDetail)(float bias, int maximumLevel);
    // Whether the device reads and writes sRGB textures, so that the linear colour space can be used.
    bool (*hasSRGBReadWrite)();
};

void SetLoadingGraphicsHooks(const LoadingGraphicsHooks* hooks);
// The installed table, else one whose calls do nothing.
const LoadingGraphicsHooks& GetLoadingGraphicsHooks();
