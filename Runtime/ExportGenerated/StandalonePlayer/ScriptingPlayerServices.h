#pragma once
// Operations the bindings need from the player executable (levels, screenshots, animation sampling,
// the frame limiter), handed down at start-up: the runtime never depends on the player. Until the
// player installs them (and in tests that install none) each answers as a player without the
// operation: nothing done, empty values.

#include <string>

class Object;
namespace Zelta
{
class GameObject;
}

struct ScriptingPlayerServices
{
    // The object (and what it references) survives the following single level loads.
    void (*dontDestroyOnLoad)(Object* object) = nullptr;
    // The files of a level by name (index -1) or index; false, with the error logged, when unknown.
    bool (*resolveLevelPaths)(const std::string& name, int index, std::string& levelPath,
                              std::string& sharedAssetsPath, int& resolvedIndex) = nullptr;
    int (*getLoadedLevelIndex)() = nullptr;
    std::string (*getLoadedLevelName)() = nullptr;
    int (*getLevelCount)() = nullptr;
    bool (*isLoadingLevel)() = nullptr;
    bool (*canStreamedLevelBeLoaded)(const std::string& name) = nullptr;
    void (*queueScreenshot)(const std::string& path, int superSize) = nullptr;
    bool (*getRunInBackground)() = nullptr;
    void (*setRunInBackground)(bool run) = nullptr;
    // A game object of the primitive type (sphere, capsule, ...), null without primitive meshes.
    Zelta::GameObject* (*createPrimitive)(int type) = nullptr;
    // Poses the game object as the clip does at the time.
    void (*sampleAnimation)(Zelta::GameObject& gameObject, Object& clip, float time) = nullptr;
    int (*getTargetFrameRate)() = nullptr;
    void (*setTargetFrameRate)(int rate) = nullptr;
};

void SetScriptingPlayerServices(const ScriptingPlayerServices& services);
const ScriptingPlayerServices& GetScriptingPlayerServices();
