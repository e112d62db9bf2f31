#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <gtest/gtest.h>

// The engine's own keywords are looked up once at start-up: those of the initial list keep their fixed
// indices, the others come right after it.
TEST(ShaderNameKeywords, StartupKeywordsHoldTheirRegistryIndices)
{
    EXPECT_EQ(18, kKeywordHDRLightPrepassOn);
    EXPECT_EQ(19, kKeywordEnableLODFade); // the first keyword beyond the initial list
    EXPECT_EQ(11, kShadowKeywords[6]);    // SHADOWS_NATIVE
    EXPECT_EQ(kKeywordEnableLODFade, GetShaderKeywordIndex("ENABLE_LOD_FADE"));
}
