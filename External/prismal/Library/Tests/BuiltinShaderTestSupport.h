/*
 * Supplies the names of the built-in shader files and reads one of them whole into a string. A
 * test loops over the list and passes each name to the reader, which puts the resources folder in
 * front. The build must define PRISMAL_RESOURCES_FOLDER for code that includes this header. The
 * functions are inline so that several test sources can include it.
 */
#pragma once
// The built-in shader sources of the player (the Resources folder), read for the tests.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::vector<std::string>& BuiltinShaderFiles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Names are relative to the resources folder and may hold a subfolder or spaces. The
    // expected sub-program count in the GLSL test depends on this list.
    static const std::vector<std::string> kFiles = {
        "Normal-Diffuse.shader",          "Normal-VertexLit.shader",
        "Internal-BlitCopy.shader",       "Camera-DepthTexture.shader",
        "Camera-DepthNormalTexture.shader", "Internal-GUITexture.shader",
        "Internal-GUITextureBlit.shader", "Internal-GUITextureClip.shader",
        "Internal-GUITextureClipText.shader", "Internal-Halo.shader", "Internal-Flare.shader",
        "Shadow-ScreenBlur.shader",       "Shadow-ScreenBlurRotated.shader",
        "TerrainShaders/Splats/FirstPass.shader", "TerrainShaders/Splats/AddPass.shader",
        "Normal-DiffuseFast.shader", "Normal-Bumped.shader", "Normal-Glossy.shader",
        "Normal-BumpGlossy.shader", "Normal-DiffuseDetail.shader", "Normal-Parallax.shader",
        "Normal-ParallaxGlossy.shader", "Illumin-VertexLit.shader", "Illumin-Diffuse.shader",
        "Illumin-Bumped.shader", "Illumin-Glossy.shader", "Illumin-BumpGlossy.shader",
        "Illumin-Parallax.shader", "Illumin-ParallaxGlossy.shader", "Reflect-VertexLit.shader",
        "Reflect-BumpNolight.shader", "Reflect-Diffuse.shader", "Reflect-Bumped.shader",
        "Reflect-BumpVertexLit.shader", "Reflect-Glossy.shader", "Reflect-BumpGlossy.shader",
        "Reflect-Parallax.shader", "Reflect-ParallaxGlossy.shader", "Alpha-VertexLit.shader",
        "Alpha-Diffuse.shader", "Alpha-Bumped.shader", "Alpha-Glossy.shader", "Alpha-BumpGlossy.shader",
        "Alpha-Parallax.shader", "Alpha-ParallaxGlossy.shader", "AlphaTest-VertexLit.shader",
        "AlphaTest-Diffuse.shader", "AlphaTest-Bumped.shader", "AlphaTest-Glossy.shader",
        "AlphaTest-BumpGlossy.shader", "Decal.shader", "Flare.shader", "skybox cubed.shader", "skybox.shader",
        "Particle AddMultiply.shader", "Particle AddSmooth.shader", "Particle Multiply.shader",
        "Particle MultiplyDouble.shader", "Particle Premultiply Blend.shader",
        "Particle VertexLit Blended.shader", "Particle Add.shader", "Particle Alpha Blend.shader",
        "AlphaTest-SoftEdgeUnlit.shader", "Font.shader"};
    return kFiles;
}

inline std::string ReadBuiltinShader(const std::string& file)
{
    // Binary mode keeps the line endings as they are on disk. A file that cannot be opened gives
    // an empty string and no error, so the caller's own checks have to notice it.
    std::ifstream stream(std::string(PRISMAL_RESOURCES_FOLDER) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}
