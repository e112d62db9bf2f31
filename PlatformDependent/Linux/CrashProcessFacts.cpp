/*
 * Looks up the user's name, the executable's path and the UTC offset ahead of a crash and keeps
 * them in static storage, so the getters only return what is there; a failed name or path lookup
 * leaves the earlier value in place.
 */
#include "PlatformDependent/Linux/CrashProcessFacts.h"

#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace
{
char s_UserName[256] = "Unknown";
char s_ExecutablePath[4096] = "Unknown";
long s_UtcOffset = 0;
} // namespace

long GetLocalUtcOffset(long long utcSeconds)
{
    const time_t moment = (time_t)utcSeconds;
    tm local;
    if (localtime_r(&moment, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

void CacheCrashProcessFacts()
{
    passwd entry;
    passwd* found = nullptr;
    char scratch[4096];
    if (getpwuid_r(getuid(), &entry, scratch, sizeof(scratch), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        SafeCopy(s_UserName, sizeof(s_UserName), found->pw_name);

    char path[sizeof(s_ExecutablePath)];
    // readlink adds no terminating zero, so one byte is held back for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0)
    {
        path[length] = '\0';
        SafeCopy(s_ExecutablePath, sizeof(s_ExecutablePath), path);
    }
    // localtime_r need not reread TZ by itself, so a changed zone is picked up here.
    tzset();
    s_UtcOffset = GetLocalUtcOffset((long long)time(nullptr));
    InitializeSafeMemoryRead();
}

const char* GetCachedUserName()
{
    return s_UserName;
}

const char* GetCachedExecutablePath()
{
    return s_ExecutablePath;
}

long GetCachedUtcOffset()
{
    return s_UtcOffset;
}
