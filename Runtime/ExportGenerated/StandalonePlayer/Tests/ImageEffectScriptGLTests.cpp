// Image effects from C# on the OpenGL device (Mesa, headless): a script with OnRenderImage on a camera's
// game object post-processes that camera's image once a frame, on the screen and into a render texture,
// in the order of the components; enabling, disabling and destroying it (also from inside the chain)
// take effect; [ImageEffectOpaque] runs it before the transparent objects and
// [ImageEffectTransformsToLDR] hands the effects after it an LDR image. A script that also filters the
// audio of the camera's listener does both, and disabled does neither.

#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/AudioLoopbackTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Renderer/RendererScene.h"

#include <cstdlib>

namespace
{
typedef std::vector<UInt8> Pixel;
// White through the tint (1, 0.5, 0.25), and then through the inversion.
const Pixel kWhite{255, 255, 255};
const Pixel kTintedWhite{255, 128, 64};
const Pixel kTintedThenInverted{0, 127, 191};
const Pixel kBlack{0, 0, 0};
const Pixel kBlue{0, 0, 255};

// Within one step of rounding, channel by channel.
::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > 1)
            return ::testing::AssertionFailure()
                   << "pixel " << int(actual[0]) << "," << int(actual[1]) << "," << int(actual[2])
                   << " is not " << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2]);
    return ::testing::AssertionSuccess();
}

// The OpenGL device, shaders, a render manager over the test window and a camera clearing to white, over
// the script runtime of Base (with audio or without).
template <class Base> class EffectCameraTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Shaders.reset(new ShaderTestEnvironment());
        m_Manager.reset(new ScopedRenderManager());
        (*m_Manager)->SetWindowRect(Rectf(0, 0, gltest::kSize, gltest::kSize));
        m_Objects.reset(new ScopedGameObjects());
        BindingTest::Invoke("ImageEffectFixture", "ResetCounts", {});
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        m_Objects.reset();
        BindingTest::Invoke("ImageEffectMaterials", "Discard", {});
        m_Manager.reset();
        if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
            pool->DestroyAll();
        m_Shaders.reset();
        m_Headless.Destroy();
        Base::TearDown();
    }

    MonoBehaviour& AddEffect(const char* className)
    {
        return BindingTest::AddScript(m_Camera->GetGameObject(), className);
    }

    // One frame as the player runs it: the scripts' updates, then the camera's render.
    void RenderFrame()
    {
        BindingTest::UpdateBehaviours();
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        GetRendererScene().ClearIntermediateRenderers();
    }
    Pixel MiddlePixel() { return gltest::MiddlePixel(*m_Headless.Get()); }
    Pixel CornerPixel()
    {
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(m_Headless.Get()->ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        const UInt8* pixel = image.GetRowPtr(1) + 4 + 1;
        return {pixel[0], pixel[1], pixel[2]};
    }
    static int Calls(const char* effect)
    {
        return BindingTest::CallValue<int>("ImageEffectFixture", "Calls", {BindingTest::Text(effect)});
    }

    gltest::HeadlessGLDevice m_Headless;
    std::unique_ptr<ShaderTestEnvironment> m_Shaders;
    std::unique_ptr<ScopedRenderManager> m_Manager;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    Camera* m_Camera = nullptr;
};
typedef EffectCameraTest<BindingTest> ImageEffectScriptGLTest;
typedef EffectCameraTest<LoopbackAudioTest> ImageEffectAudioGLTest;
} // namespace

TEST_F(ImageEffectScriptGLTest, AnEffectRunsOnceAFrameOnTheScreenAndIntoARenderTexture)
{
    AddEffect("TintEffect");
    for (int frame = 1; frame <= 3; ++frame)
    {
        RenderFrame();
        EXPECT_EQ(Calls("TintEffect"), frame);
    }
    EXPECT_TRUE(Near(MiddlePixel(), kTintedWhite));

    RenderTexture* target = Object::Produce<RenderTexture>();
    target->SetWidth(gltest::kSize);
    target->SetHeight(gltest::kSize);
    m_Camera->SetTargetTexture(target);
    RenderFrame();
    EXPECT_EQ(Calls("TintEffect"), 4);
    RenderTexture::SetActive(target);
    EXPECT_TRUE(Near(MiddlePixel(), kTintedWhite));
    RenderTexture::SetActive(nullptr);
    m_Camera->SetTargetTexture(nullptr);
    DestroyObjectHighLevel(target);
}

TEST_F(ImageEffectScriptGLTest, EffectsRunInTheOrderOfTheirComponents)
{
    struct Case
    {
        const char* first;
        const char* second;
        Pixel expected;
    };
    const Case cases[] = {{"TintEffect", "InvertEffect", kTintedThenInverted},
                          {"InvertEffect", "TintEffect", kBlack}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        MonoBehaviour& first = AddEffect(c.first);
        MonoBehaviour& second = AddEffect(c.second);
        RenderFrame();
        EXPECT_TRUE(Near(MiddlePixel(), c.expected));
        DestroyObjectHighLevel(&first);
        DestroyObjectHighLevel(&second);
    }
}

TEST_F(ImageEffectScriptGLTest, ADisabledEffectIsNotCalledAndADestroyedOneIsGone)
{
    MonoBehaviour& tint = AddEffect("TintEffect");
    RenderFrame();
    tint.SetEnabled(false);
    RenderFrame();
    EXPECT_EQ(Calls("TintEffect"), 1);
    EXPECT_TRUE(Near(MiddlePixel(), kWhite));
    tint.SetEnabled(true);
    RenderFrame();
    EXPECT_EQ(Calls("TintEffect"), 2);
    EXPECT_TRUE(Near(MiddlePixel(), kTintedWhite));
    DestroyObjectHighLevel(&tint);
    RenderFrame();
    EXPECT_EQ(Calls("TintEffect"), 2);
    EXPECT_TRUE(Near(MiddlePixel(), kWhite));
}

// An effect turning itself off or destroying itself leaves the effects after it their place in this
// render's chain; one destroyed by an earlier effect is not called, and the image still reaches the
// screen.
TEST_F(ImageEffectScriptGLTest, EffectsChangedInsideTheChainHoldFromTheNextRender)
{
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Invoke("ImageEffectFixture", "ResetCounts", {});
        Invoke("SelfEndingTintEffect", "Use", {&destroy});
        AddEffect("SelfEndingTintEffect");
        MonoBehaviour& invert = AddEffect("InvertEffect");
        RenderFrame();
        EXPECT_EQ(Calls("SelfEndingTintEffect"), 1);
        EXPECT_EQ(Calls("InvertEffect"), 1);
        EXPECT_TRUE(Near(MiddlePixel(), kTintedThenInverted));
        RenderFrame();
        EXPECT_EQ(Calls("SelfEndingTintEffect"), 1);
        EXPECT_TRUE(Near(MiddlePixel(), kBlack));
        DestroyObjectHighLevel(&invert);
    }
}

TEST_F(ImageEffectScriptGLTest, AnEffectDestroyedByAnEarlierOneInTheChainIsNotCalled)
{
    AddEffect("DestroyingTintEffect");
    MonoBehaviour& victim = AddEffect("TintEffect");
    AddEffect("InvertEffect");
    Invoke("DestroyingTintEffect", "Use", {ObjectToScriptingObject(&victim)});
    RenderFrame();
    EXPECT_EQ(Calls("TintEffect"), 0);
    EXPECT_EQ(Calls("InvertEffect"), 1);
    EXPECT_TRUE(Near(MiddlePixel(), kTintedThenInverted));
    RenderFrame();
    EXPECT_EQ(Calls("DestroyingTintEffect"), 2);
    EXPECT_TRUE(Near(MiddlePixel(), kTintedThenInverted));
}

TEST_F(ImageEffectScriptGLTest, AnOpaqueEffectLeavesTheTransparentObjectsUntinted)
{
    Material* blue = Material::CreateMaterialFromSource(
        R"(Shader "Test/Blue" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Color (0, 0, 1, 1) } } })",
        0);
    blue->SetRenderQueue(3000);
    const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                 Vector3f(-1, 1, 0)};
    Mesh* quad = MakeMeshForTests(corners, 4);
    SetQuadIndicesForTests(*quad);
    Invoke("MeshDrawer", "Use", {ObjectToScriptingObject(quad), ObjectToScriptingObject(blue)});
    AddScript(NewGameObject("Drawer"), "MeshDrawer");

    AddEffect("OpaqueTintEffect");
    RenderFrame();
    EXPECT_EQ(Calls("OpaqueTintEffect"), 1);
    EXPECT_TRUE(Near(CornerPixel(), kTintedWhite));
    EXPECT_TRUE(Near(MiddlePixel(), kBlue));

    DestroyObjectHighLevel(quad, true);
    Shader* shader = blue->GetShader();
    DestroyObjectHighLevel(blue);
    DestroyObjectHighLevel(shader);
}

TEST_F(ImageEffectScriptGLTest, OnAnHDRCameraAnLDREffectHandsTheNextOneAnLDRImage)
{
    m_Camera->SetHDR(true);
    ASSERT_TRUE(m_Camera->CalculateUsingHDR());
    AddEffect("LDRInvertEffect");
    AddEffect("FormatProbeEffect");
    RenderFrame();
    EXPECT_EQ(Call("ImageEffectFixture", "Sources"), "ARGBHalf ARGB32");
    EXPECT_TRUE(Near(MiddlePixel(), kWhite)); // inverted twice
}

TEST_F(ImageEffectAudioGLTest, AnEffectThatAlsoFiltersTheListenersAudioDoesBothUntilDisabled)
{
    MonoBehaviour& effect = AddEffect("TintAndSilenceLeftEffect");
    AddComponent(m_Camera->GetGameObject(), ClassID(AudioListener));
    AudioSource& source = MakeSource();
    source.SetClip(m_Clip);
    Start(source);
    const double level = 0.5 / std::sqrt(2.0);

    RenderFrame();
    EXPECT_TRUE(Near(MiddlePixel(), kTintedWhite));
    std::vector<float> mix = Render(4800);
    EXPECT_EQ(AudioKitTest::Rms(mix, 0, 1200, 4800), 0.0);
    EXPECT_NEAR(AudioKitTest::Rms(mix, 1, 1200, 4800), level, 0.02);

    effect.SetEnabled(false);
    RenderFrame();
    EXPECT_TRUE(Near(MiddlePixel(), kWhite));
    mix = Render(4800);
    EXPECT_NEAR(AudioKitTest::Rms(mix, 0, 1200, 4800), level, 0.02);

    effect.SetEnabled(true);
    RenderFrame();
    EXPECT_TRUE(Near(MiddlePixel(), kTintedWhite));
    mix = Render(4800);
    EXPECT_EQ(AudioKitTest::Rms(mix, 0, 1200, 4800), 0.0);
}
