// A lens flare drawn by a camera with a flare layer on the OpenGL device (Mesa, headless) through the
// built-in flare shader: the pixels under it are the background plus the flare's colour, added.
#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cstring>

namespace
{
using FlareGLTest = CameraDrawingGLTest;

TEST_F(FlareGLTest, TheFlareAddsItsColourToTheBackground)
{
    m_Material = Material::CreateMaterialFromSource(ReadBuiltinShader("Internal-Flare.shader"), 0);
    FlareManager::Get().SetMaterial(m_Material);
    Texture2D* white = CreateGeneratedTexture2D(
        4, 4, kTexFormatARGB32, [](Texture2D*, UInt8* pixel, int, int, int, int) { std::memset(pixel, 255, 4); }, false);
    ASSERT_NE(white, nullptr);
    Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
    flare->Reset();
    flare->SetTexture(white);
    flare->SetTextureLayout(2); // one image over the whole texture
    flare->SetUseFog(false);
    FlareElement& element = flare->GetElements()[0];
    element.m_Size = 50.0f; // half a side of 5 units at 10 units away: over the middle of the view
    element.m_Color = ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f);
    element.m_UseLightColor = false;
    element.m_Zoom = false;

    const ColorRGBAf background(0.1f, 0.2f, 0.3f, 1.0f);
    Camera& camera = MakeClearingCamera(background);
    Transform& source = m_Objects->Make("Flare");
    source.SetPosition(Vector3f(0, 0, 10));
    static_cast<LensFlare*>(AddComponent(source.GetGameObject(), ClassID(LensFlare)))->SetFlare(flare);
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    const std::vector<UInt8> before = gltest::MiddlePixel(Device());
    AddComponent(camera.GetGameObject(), ClassID(FlareLayer));
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    const std::vector<UInt8> after = gltest::MiddlePixel(Device());

    // Without frame time the flare is fully in at once: intensity 1, the colour as bytes, added.
    const ColorRGBA32 added(element.m_Color);
    const int expected[3] = {added.r, added.g, added.b};
    ASSERT_EQ(after.size(), 3u);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(int(after[channel]) - int(before[channel]), expected[channel], 2) << "channel " << channel;

    m_Objects.reset();
    FlareManager::Get().SetMaterial(nullptr);
    DestroyObjectHighLevel(flare);
    DestroyObjectHighLevel(white);
}
} // namespace
