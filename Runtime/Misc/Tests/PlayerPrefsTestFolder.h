#pragma once
// Test support: player settings in the manager context whose preferences go to a registry folder of
// the test's own, removed afterwards. The object model must be started.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstdlib>
#include <string>

struct PlayerPrefsTestFolder
{
    explicit PlayerPrefsTestFolder(const char* productName)
    {
        char pattern[] = "/tmp/player_prefs_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        settings = Object::Produce(ClassID(PlayerSettings));
        Settings().companyName = "Tests";
        Settings().productName = productName;
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    ~PlayerPrefsTestFolder()
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectInternal(settings);
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }
    PlayerPrefsTestFolder(const PlayerPrefsTestFolder&) = delete;
    PlayerPrefsTestFolder& operator=(const PlayerPrefsTestFolder&) = delete;

    PlayerSettings& Settings() { return static_cast<PlayerSettings&>(*settings); }

    Object* settings = nullptr;
    std::string folder;
};
