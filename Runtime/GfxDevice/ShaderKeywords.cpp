/*
 * Interns keyword names into small indices, numbered in order of registration, in one registry
 * guarded by a mutex. A lookup creates the registry when it is absent, and creation in turn
 * registers the initial names through the lookup.
 */
#include "Runtime/GfxDevice/ShaderKeywords.h"

#include "Runtime/Threads/Mutex.h"

#include <map>
#include <string>
#include <string_view>

ShaderKeywordSet g_ShaderKeywords = 0;

namespace
{
const char* const kInitialShaderKeywords[] = {
    "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};

// Transparent comparison: a lookup by C string makes no temporary string.
typedef std::map<std::string, int, std::less<>> KeywordRegistry;
KeywordRegistry* s_Keywords = nullptr;

// Recursive: creating the registry registers the initial names through the same lookup.
Mutex& GetKeywordsMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

void InitializeShaderKeywords()
{
    Mutex::AutoLock lock(GetKeywordsMutex());
    if (s_Keywords != nullptr)
        return;
    // Must be assigned before the loop: GetShaderKeywordIndex calls back here while the pointer is
    // null.
    s_Keywords = new KeywordRegistry();
    for (const char* name : kInitialShaderKeywords)
        GetShaderKeywordIndex(name);
}

void CleanupShaderKeywords()
{
    Mutex::AutoLock lock(GetKeywordsMutex());
    // Later names are numbered afresh in their new order of registration, so indices and sets kept
    // from before may no longer match.
    delete s_Keywords;
    s_Keywords = nullptr;
}

int GetShaderKeywordIndex(const char* name)
{
    Mutex::AutoLock lock(GetKeywordsMutex());
    if (s_Keywords == nullptr)
        InitializeShaderKeywords();
    if (name == nullptr)
        return kMaxShaderKeywords;
    KeywordRegistry::iterator found = s_Keywords->find(std::string_view(name));
    if (found != s_Keywords->end())
        return found->second;
    // The size before insertion is the next free index: after the 19 initial names a new one gets
    // 19, and the last that fits gets 63.
    int count = int(s_Keywords->size());
    if (count >= kMaxShaderKeywords)
        return kMaxShaderKeywords;
    s_Keywords->insert(std::make_pair(std::string(name), count));
    return count;
}
