/*
 * Built-in shader files are read from disk, parsed against a recording device and checked for
 * errors, passes, tags and queues. Each test installs its own device before parsing, because
 * building a pass asks the current device for its states. Each shader is destroyed before that
 * device is taken away again.
 */
#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

TEST(BuiltinShaders, ParseCleanlyAndKeepASubShaderOnNullAndOpenGLDevices)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererNull, kGfxRendererOpenGL})
    {
        RecordingGfxDevice device(renderer);
        SetGfxDevice(&device);
        for (const std::string& file : BuiltinShaderFiles())
        {
            std::string text = ReadBuiltinShader(file);
            ASSERT_FALSE(text.empty()) << file;
            ShaderErrorList errors;
            std::unique_ptr<IntShader> shader(
                ParseShader(text.data(), text.size(), nullptr, false, renderer, errors));
            // ADD_FAILURE does not stop the test, so all messages for a file are reported with
            // their lines before the assertion below can end it.
            for (const ShaderError& error : errors.GetErrors())
                ADD_FAILURE() << file << ":" << error.line << ": " << error.message;
            ASSERT_NE(nullptr, shader) << file << " on renderer " << renderer;
            EXPECT_FALSE(shader->GetSubShaders().empty()) << file;
        }
        SetGfxDevice(nullptr);
    }
}

TEST(BuiltinShaders, DiffuseKeepsItsProgramPassesOnOpenGL)
{
    RecordingGfxDevice device(kGfxRendererOpenGL);
    SetGfxDevice(&device);
    std::string text = ReadBuiltinShader("Normal-Diffuse.shader");
    ShaderErrorList errors;
    std::unique_ptr<IntShader> shader(ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererOpenGL, errors));
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2u, shader->GetSubShaders().size());
    // The render paths and the forward-add flag are read only after this call, as they would be
    // for a loaded shader.
    shader->PostLoad();
    EXPECT_EQ(12, shader->GetSubShaders()[0]->renderPaths);
    EXPECT_TRUE(shader->GetSubShaders()[0]->hasForwardAddPass);
    EXPECT_EQ(1, shader->GetSubShaders()[1]->renderPaths);
    // Index 1 is the first parsed program slot, since the builder stores each slot one higher; a
    // null here would mean that the program was absent or unsupported.
    ASSERT_NE(nullptr, shader->GetSubShaders()[0]->GetPasses()[0]->programs[1]);
    EXPECT_NE(nullptr, shader->GetSubShaders()[0]->GetPasses()[0]->programs[1]->GetProgram(0)->GetGpuProgram());
    // Released by hand because the shader would otherwise outlive the device's registration, which
    // ends on the next line.
    shader.reset();
    SetGfxDevice(nullptr);
}

TEST(BuiltinShaders, TerrainSplatPassesDeclareFourSplatsAndDrawBeforeOtherGeometry)
{
    RecordingGfxDevice device(kGfxRendererOpenGL);
    SetGfxDevice(&device);
    // The add pass queues after the first pass, so a patch's splat groups add up in order.
    const std::pair<const char*, int> cases[] = {{"TerrainShaders/Splats/FirstPass.shader", 1900},
                                                 {"TerrainShaders/Splats/AddPass.shader", 1901}};
    for (const auto& [file, queue] : cases)
    {
        std::string text = ReadBuiltinShader(file);
        ShaderErrorList errors;
        std::unique_ptr<IntShader> shader(ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererOpenGL, errors));
        ASSERT_NE(nullptr, shader) << file;
        shader->PostLoad();
        // Tag values are ids as well, so the expected "4" is turned into one before comparing.
        EXPECT_EQ(GetShaderTagID("4"), shader->GetTag(GetShaderTagID("SplatCount"), true)) << file;
        EXPECT_EQ(queue, shader->GetRenderQueue()) << file;
        EXPECT_NE(nullptr, shader->GetSubShaders()[0]->GetPasses()[0]->programs[1]) << file;
    }
    SetGfxDevice(nullptr);
}
