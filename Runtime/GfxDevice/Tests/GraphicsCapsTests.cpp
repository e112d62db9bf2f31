/*
 * Checks what a GraphicsCaps claims before a device fills it in, and how OpenGL extension names
 * are looked up. FindGLExtension searches a given list for a whole name, while QueryGLExtension
 * gets its list from a settable source function and keeps it once it is not null. That kept list
 * outlives a single call, so the query test has to start with a null answer and supply the real
 * one afterwards.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

TEST(GraphicsCaps, StartingValues)
{
    const GraphicsCaps caps;
    EXPECT_TRUE(caps.rendererString.empty() && caps.vendorString.empty() &&
                caps.driverVersionString.empty() && caps.fixedVersionString.empty() &&
                caps.driverLibraryString.empty());
    EXPECT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(0, caps.vendorID);
    EXPECT_EQ(0, caps.rendererID);
    EXPECT_EQ(5, caps.shaderLevel);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(1, caps.maxTextureUnits);
    EXPECT_EQ(1, caps.maxTextureImageUnits);
    EXPECT_EQ(1, caps.maxTextureCoords);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_FALSE(caps.hasFragmentPrograms || caps.hasVertexPrograms || caps.hasRenderToTexture ||
                 caps.supportsInstancing || caps.hasComputeShaders || caps.hasMultitexture);
    // The flags a device lowers when it lacks the feature.
    EXPECT_TRUE(caps.hasFixedFunction && caps.canClearPartialViewport && caps.hasGrabPass &&
                caps.hasRGBMLightmaps && caps.hasShadowCollectorPass);
    // Exactly one format starts out as supported, the default HDR one; each of the others has to
    // be false.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
        EXPECT_EQ(format == GraphicsCaps::kRenderTextureFormatDefaultHDR,
                  caps.supportsRenderTextureFormat[format]);
}

TEST(GraphicsCaps, FindGLExtension)
{
    // The longer name stands before GL_EXT_two on purpose: after a partial hit the search has to
    // go on instead of giving up.
    const char* extensions = "GL_ARB_one GL_EXT_two_long GL_EXT_two GL_ARB_last";
    const struct
    {
        const char* extensions;
        const char* name;
        bool found;
    } cases[] = {
        {extensions, "GL_ARB_one", true},                  // start
        {extensions, "GL_EXT_two", true},                  // first inside a longer name, later on its own
        {extensions, "GL_ARB_last", true},                 // end
        {"GL_EXT_two_long", "GL_EXT_two", false},          // only a longer name that begins with it
        {"XGL_ARB_one", "GL_ARB_one", false},              // only a longer name that ends with it
        {extensions, "GL_ARB_one GL_EXT_two_long", false}, // a blank in the name
        {extensions, "", false},
        {extensions, nullptr, false},
        {nullptr, "GL_ARB_one", false},
        {"", "GL_ARB_one", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, FindGLExtension(c.extensions, c.name)) << (c.name ? c.name : "(null)");
}

namespace
{
// The source is a plain function without a context argument, so its call count and its answer have
// to live outside it. The null start makes the first queries find no list.
int s_Fetches = 0;
const char* s_Answer = nullptr;
const char* FetchExtensions()
{
    ++s_Fetches;
    return s_Answer;
}
} // namespace

TEST(GraphicsCaps, QueryGLExtensionFetchesOnceButNotANullString)
{
    SetGLExtensionStringSource(FetchExtensions);
    EXPECT_FALSE(QueryGLExtension("GL_ARB_one"));
    EXPECT_FALSE(QueryGLExtension("GL_ARB_one"));
    EXPECT_EQ(2, s_Fetches); // a null string is asked for again

    // From here one more fetch serves all three queries, including the one that finds nothing: 2 +
    // 1 = 3.
    s_Answer = "GL_ARB_one GL_ARB_two";
    EXPECT_TRUE(QueryGLExtension("GL_ARB_one"));
    EXPECT_TRUE(QueryGLExtension("GL_ARB_two"));
    EXPECT_FALSE(QueryGLExtension("GL_ARB_three"));
    EXPECT_EQ(3, s_Fetches); // kept once fetched
    SetGLExtensionStringSource(nullptr);
}
