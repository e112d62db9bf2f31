/*
 * Fills a table of function pointers with the player's operations and hands it to the script
 * bindings, which then reach levels, folders, frame rate and permissions through it. Functions
 * whose signatures already fit go in directly; the others go through small adapters that convert
 * strings, supply a missing argument or apply this player's permission policy. The permission
 * adapters share the state of one user authorization manager. The audio manager's microphone query
 * reads that same state, but is installed on its own, outside the table.
 */
#include "Player/PlayerScriptingServices.h"

#include "Player/ApplicationDataPaths.h"
#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerLoop.h"
#include "Player/Screenshots.h"
#include "Player/UserAuthorization.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Dynamics/PrimitiveGameObjects.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>
#include <utility>

namespace
{
// Taking the getter as a template argument makes each instantiation a plain function without
// captured state, so its address fits a table entry; the body only converts the engine's string
// type to std::string.
template <EngineString (*kGetPath)()> std::string PathForScripts()
{
    const EngineString path = kGetPath();
    return std::string(path.begin(), path.end());
}

// The script API's device bits, named for the log.
std::string DescribeUserAuthorizationModes(int modes)
{
    std::string names;
    for (const auto& [bit, name] : {std::pair<int, const char*>{1, "webcam"}, {2, "microphone"}})
    {
        if ((modes & bit) != 0)
            names += (names.empty() ? "" : " and ") + std::string(name);
        // Named bits are cleared as they are handled, so whatever remains after the loop has no
        // name and is logged as a number. For modes 7 the loop takes 1 and 2 and leaves 4, giving
        // "webcam and microphone and modes 4".
        modes &= ~bit;
    }
    if (modes != 0)
        names += (names.empty() ? "" : " and ") + std::string(Format("modes %d", modes).c_str());
    return names;
}

// A desktop program reaches the cameras and the sound server's sources unasked, and this player has no
// dialog to ask with: it grants each new request itself, so the script's wait ends at once.
AsyncOperation* RequestUserAuthorizationForScripts(int modes)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Read before the new request, because afterwards a request that was already waiting could not
    // be told from one made here. Only a request that this call made pending is granted below; an
    // earlier one keeps waiting for its own reply.
    const bool wasPending = !manager.HasNoPendingAuthorizationRequest();
    AsyncOperation* operation = manager.RequestUserAuthorization(modes);
    if (!wasPending && !manager.HasNoPendingAuthorizationRequest())
    {
        LogString(Format("User authorization: %s granted (this player asks no questions)",
                         DescribeUserAuthorizationModes(modes).c_str()));
        // The reply comes after the request, as there must be a pending request to answer, and
        // before the operation is returned to the script.
        manager.ReplyToUserAuthorizationRequest(true);
    }
    return operation;
}

bool HasUserAuthorizationForScripts(int modes)
{
    return GetUserAuthorizationManager().HasUserAuthorization(modes);
}

// Nothing is stored between runs, so "remember" changes nothing.
void ReplyToUserAuthorizationRequestForScripts(bool reply, bool)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply);
}

void CaptureScreenshotForScripts(const std::string& path, int superSize)
{
    CaptureScreenshot(path.c_str(), superSize);
}

// The binding checked that clip is an AnimationClip; it is sampled with its own wrap mode.
void SampleAnimationForScripts(Zelta::GameObject& gameObject, Object& clip, float time)
{
    AnimationClip& animationClip = static_cast<AnimationClip&>(clip);
    SampleAnimation(gameObject, animationClip, time, animationClip.GetWrapMode());
}

int GetUserAuthorizationRequestModeForScripts()
{
    return GetUserAuthorizationManager().GetRequestedModes();
}
// The microphone's bit of the script API's authorization modes (the webcam's is 1).
constexpr int kMicrophoneAuthorization = 2;

bool HasMicrophoneAccess()
{
    // The manager is asked at every call, so a grant given after the query was installed counts
    // too.
    return GetUserAuthorizationManager().HasUserAuthorization(kMicrophoneAuthorization);
}
} // namespace

// PlayerInitEngineNoGraphics calls this after the engine's first initialization step and before it
// preloads the global managers.
void InstallPlayerScriptingServices()
{
    AudioManager::SetMicrophoneAccessQuery(&HasMicrophoneAccess);
    ScriptingPlayerServices services;
    services.dontDestroyOnLoad = &DontDestroyOnLoad;
    services.resolveLevelPaths = &ResolveLevelPaths;
    services.getLoadedLevelIndex = &GetLoadedLevelIndex;
    services.getLoadedLevelName = &GetLoadedLevelName;
    services.getLevelCount = &GetLevelCount;
    services.isLoadingLevel = &IsLoadingLevel;
    services.canStreamedLevelBeLoaded = &CanStreamedLevelBeLoaded;
    services.queueScreenshot = &CaptureScreenshotForScripts;
    services.getRunInBackground = &GetRunInBackground;
    services.setRunInBackground = &SetRunInBackground;
    services.sampleAnimation = &SampleAnimationForScripts;
    services.createPrimitive = &CreatePrimitive;
    services.getTargetFrameRate = &GetTargetFrameRate;
    services.setTargetFrameRate = &SetTargetFrameRate;
    // The four folder entries are separate instantiations of one template, each bound to its
    // getter at compile time; the getter itself runs at each call.
    services.getDataPath = &PathForScripts<GetDataPath>;
    services.getStreamingAssetsPath = &PathForScripts<GetStreamingAssetsPath>;
    services.getPersistentDataPath = &PathForScripts<GetPersistentDataPath>;
    services.getTemporaryCachePath = &PathForScripts<GetTemporaryCachePath>;
    services.requestUserAuthorization = &RequestUserAuthorizationForScripts;
    services.hasUserAuthorization = &HasUserAuthorizationForScripts;
    services.replyToUserAuthorizationRequest = &ReplyToUserAuthorizationRequestForScripts;
    services.getUserAuthorizationRequestMode = &GetUserAuthorizationRequestModeForScripts;
    // Handed over last, once every assignment above has been made.
    SetScriptingPlayerServices(services);
}
