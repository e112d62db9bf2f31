// After a device change: each bit of ReloadGfxResources reaches its own resources only (textures upload
// again, shaders parse again, render textures give up their surfaces); a client device recovering a lost
// device releases render textures first; and a texture made a global shader property.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/EngineGfxResourceReload.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
class GfxResourceReloadTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        m_Environment.reset(new ShaderTestEnvironment());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.maxRenderTextureSize = 2048;
        caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        // As the engine's start-up installs it.
        SetGfxResourceReloadFunction(ReloadEngineGfxResources);
    }
    void TearDown() override
    {
        SetGfxResourceReloadFunction(nullptr);
        m_Environment.reset();
        TextureTestBase::TearDown();
    }

    std::unique_ptr<ShaderTestEnvironment> m_Environment;
};

// A recording device that can be lost, as a Direct3D 9 device is: its reset needs the default pool empty.
class LosableDevice : public RecordingGfxDevice
{
public:
    bool IsValidState() override { return !lost; }
    bool HandleInvalidState() override
    {
        Log("HandleInvalidState()");
        lost = false;
        return true;
    }

    std::atomic<bool> lost{false};
};

// Where the first line starting with prefix stands in log (log.size() when none does).
size_t FirstLine(const std::vector<std::string>& log, const std::string& prefix)
{
    return size_t(std::find_if(log.begin(), log.end(),
                               [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }) -
                  log.begin());
}
} // namespace

TEST_F(GfxResourceReloadTests, EachBitReloadsItsOwnResources)
{
    struct Case
    {
        int flags;
        bool texturesUpload;
        bool shadersParse;
        bool renderTexturesReleased;
    };
    const Case cases[] = {
        {0, false, false, false},
        {kReloadTextures, true, false, false},
        {kReloadShaders, false, true, false},
        {kReleaseRenderTextures, false, false, true},
        {kReloadTextures | kReloadShaders | kReleaseRenderTextures, true, true, true},
    };
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
        ScopedTexture<RenderTexture> renderTexture;
        renderTexture->SetWidth(16);
        renderTexture->SetHeight(16);
        ASSERT_TRUE(renderTexture->Create());
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript("Shader \"Before\" { SubShader { Pass { } } }");
        // The text changes behind the parsed form: only parsing again shows the new name.
        shader->AssignScriptText(std::string("Shader \"After\" { SubShader { Pass { } } }"));
        m_Device.ClearLog();

        ReloadGfxResources(c.flags);
        EXPECT_EQ(m_Device.CountCalls("UploadTexture2D(") > 0, c.texturesUpload) << c.flags;
        EXPECT_EQ(std::string(shader->GetName()) == "After", c.shadersParse) << c.flags;
        EXPECT_EQ(!renderTexture->IsCreated(), c.renderTexturesReleased) << c.flags;
        DestroyObjectHighLevel(shader);
    }
}

TEST_F(GfxResourceReloadTests, ATextureBecomesAGlobalShaderPropertyWithAnIdentityMatrix)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
    const FastPropertyName name = MakeFastPropertyName("_GlobalReloadTestTex");
    ShaderPropertySheet& globals = GetGlobalProperties();
    // A matrix left over from an earlier texture of that name goes.
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    globals.GetOrCreateTexEnv(name).texEnv->SetMatrix(scaled);
    ASSERT_FALSE(globals.GetTexEnv(name)->identityMatrix);

    texture->SetGlobalProperty(name);
    const TexEnv* texEnv = globals.GetTexEnv(name);
    ASSERT_NE(texEnv, nullptr);
    EXPECT_EQ(texEnv->effectiveTextureID, texture->GetTextureID());
    EXPECT_TRUE(texEnv->identityMatrix);
    EXPECT_EQ(texEnv->GetTextureMatrix()[0], 1.0f);
}

TEST_F(GfxResourceReloadTests, AClientRecoveringALostDeviceReleasesRenderTexturesBeforeTheReset)
{
    for (bool threaded : {false, true})
    {
        LosableDevice* device = ENGINE_NEW(LosableDevice, kMemGfxThread)(); // the client destroys it
        GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererNull, threaded);
        SetGfxDevice(client);
        {
            ScopedTexture<RenderTexture> renderTexture;
            renderTexture->SetWidth(16);
            renderTexture->SetHeight(16);
            ASSERT_TRUE(renderTexture->Create());

            // A valid device: nothing to recover, nothing released.
            EXPECT_TRUE(client->HandleInvalidState());
            EXPECT_TRUE(renderTexture->IsCreated()) << threaded;

            client->BeginFrame();
            device->lost = true;
            client->FinishRendering();
            device->ClearLog();
            EXPECT_TRUE(client->HandleInvalidState());
            EXPECT_FALSE(renderTexture->IsCreated()) << threaded;
            client->FinishRendering();
            const std::vector<std::string> log = device->GetLog();
            // The surfaces are gone before the reset, and the open frame is closed around it and reopened.
            const size_t destroyed = FirstLine(log, "DestroyRenderSurface(");
            const size_t reset = FirstLine(log, "HandleInvalidState()");
            ASSERT_LT(reset, log.size()) << threaded;
            EXPECT_LT(destroyed, reset) << threaded;
            EXPECT_LT(FirstLine(log, "EndFrame()"), reset) << threaded;
            EXPECT_LT(reset, FirstLine(log, "BeginFrame()")) << threaded;
            client->EndFrame();
        }
        SetGfxDevice(&m_Device);
        ENGINE_DELETE(client, kMemGfxDevice);
    }
}
