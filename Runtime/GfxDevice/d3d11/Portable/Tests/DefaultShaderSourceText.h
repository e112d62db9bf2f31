#pragma once
// The built-in Default shader's source as the shader asset compiles it in: the raw string literal of its
// file, read from ENGINE_SOURCE_FOLDER. The device's tests read it there rather than link the shader
// asset, which sits above the device.
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadDefaultShaderSource()
{
    std::ifstream file(ENGINE_SOURCE_FOLDER "/Runtime/Shaders/Asset/DefaultShaderSource.cpp");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    const size_t start = text.find("R\"(");
    const size_t end = text.find(")\"", start);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return text.substr(start + 3, end - start - 3);
}
