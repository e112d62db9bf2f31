#pragma once
// The built-in shader sources of the player (the Resources folder), read for the tests.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::vector<std::string>& BuiltinShaderFiles()
{
    static const std::vector<std::string> kFiles = {
        "Normal-Diffuse.shader",          "Normal-VertexLit.shader",
        "Internal-BlitCopy.shader",       "Camera-DepthTexture.shader",
        "Camera-DepthNormalTexture.shader", "Internal-GUITexture.shader",
        "Internal-GUITextureBlit.shader", "Internal-GUITextureClip.shader",
        "Internal-GUITextureClipText.shader", "Internal-Halo.shader", "Internal-Flare.shader",
        "Shadow-ScreenBlur.shader",       "Shadow-ScreenBlurRotated.shader",
        "TerrainShaders/Splats/FirstPass.shader", "TerrainShaders/Splats/AddPass.shader"};
    return kFiles;
}

inline std::string ReadBuiltinShader(const std::string& file)
{
    std::ifstream stream(std::string(PRISMAL_RESOURCES_FOLDER) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}
