#pragma once
// Operations the bindings need from the player executable (levels, screenshots, animation sampling,
// the frame limiter), handed down at start-up: the runtime never depends on the player. Until the
// player installs them (and in tests that install none) each answers as a player without the
// operation: nothing done, empty values.

#include <string>

class AsyncOperation;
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
    // The folders scripts see.
    std::string (*getDataPath)() = nullptr;
    std::string (*getStreamingAssetsPath)() = nullptr;
    std::string (*getPersistentDataPath)() = nullptr;
    std::string (*getTemporaryCachePath)() = nullptr;
    // The user's permission for devices: a request (an operation with the caller's reference), the
    // granted modes, the answer and the modes of the pending request.
    AsyncOperation* (*requestUserAuthorization)(int modes) = nullptr;
    bool (*hasUserAuthorization)(int modes) = nullptr;
    void (*replyToUserAuthorizationRequest)(bool reply, bool remember) = nullptr;
    int (*getUserAuthorizationRequestMode)() = nullptr;
};

void SetScriptingPlayerServices(const ScriptingPlayerServices& services);
const ScriptingPlayerServices& GetScriptingPlayerServices();
