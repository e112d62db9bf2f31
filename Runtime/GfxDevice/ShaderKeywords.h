#pragma once
// Shader keywords (SPOT, SHADOWS_SCREEN, LIGHTMAP_ON ...): interned into indices 0 to 63 and combined
// into 64-bit sets that select program variants. The registry holds at most kMaxShaderKeywords names;
// a name beyond that gets index 64, which sets no bit, so it is ignored everywhere.

#include "Runtime/Utilities/BaseTypes.h"

enum
{
    kMaxShaderKeywords = 64
};

// Bit i set: keyword i is on. Materials, program variants and the global set store it directly (low
// word = keywords 0 to 31, high word = 32 to 63).
typedef UInt64 ShaderKeywordSet;

// The bit of a keyword index; indices outside 0 to 63 (the index of a keyword beyond the limit) give 0.
inline ShaderKeywordSet ShaderKeywordBit(int keywordIndex)
{
    return (keywordIndex >= 0 && keywordIndex < kMaxShaderKeywords) ? (ShaderKeywordSet(1) << keywordIndex)
                                                                    : 0;
}
inline void EnableShaderKeyword(ShaderKeywordSet& set, int keywordIndex)
{
    set |= ShaderKeywordBit(keywordIndex);
}
inline void DisableShaderKeyword(ShaderKeywordSet& set, int keywordIndex)
{
    set &= ~ShaderKeywordBit(keywordIndex);
}
inline bool IsShaderKeywordEnabled(ShaderKeywordSet set, int keywordIndex)
{
    return (set & ShaderKeywordBit(keywordIndex)) != 0;
}

// The index of a keyword (exact, case-sensitive), registering it when new and room is left; 64 when
// the registry is full. Creates the registry with its 19 initial keywords on first use. Safe from any
// thread (shaders are parsed on the loading thread too).
int GetShaderKeywordIndex(const char* name);

// Creates the registry with the initial keywords (SPOT = 0 ... HDR_LIGHT_PREPASS_ON = 18), and
// destroys it (the next GetShaderKeywordIndex creates it again).
void InitializeShaderKeywords();
void CleanupShaderKeywords();

// The keywords that are on for every draw; a material's own keywords are OR-ed in while its pass is
// applied. Main thread only.
extern ShaderKeywordSet g_ShaderKeywords;
