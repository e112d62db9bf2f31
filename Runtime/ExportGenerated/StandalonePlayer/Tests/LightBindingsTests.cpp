// The Light group: the light's settings as scripts write them, and the lights that affect a layer.

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Checks the Light settings scripts write, the values the native light holds afterwards, and the
// search for lights by type and layer. SetUp makes sure a QualitySettings manager exists and
// creates one lamp, whose component the tests reach both natively and through Wrapper(). A test
// that destroys the lamp sets m_Object to null so that TearDown leaves it alone.
class LightBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kQualitySettings, ClassID(QualitySettings));
        m_Object = &CreateGameObjectWithHideFlags("Lamp", true, 0, {"Transform", "Light"});
        m_Light = m_Object->QueryComponent<Light>();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        BindingTest::TearDown();
    }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Light); }

    GameObject* m_Object = nullptr;
    Light* m_Light = nullptr;
};

TEST_F(LightBindings, RangeAndSpotAngleAreKeptInRangeAndTheBiasIsStoredAsGiven)
{
    struct Case
    {
        float range, spotAngle, bias;
        const char* expected;
    };
    // A range of -3 is raised to 0, and angles are held between 1 and 179 degrees, so 200 becomes
    // 179 and 0 becomes 1. The bias passes through untouched, even at 50 or -1.
    const Case cases[] = {
        {-3.0f, 200.0f, 50.0f, "0 179 50"},
        {12.0f, 0.0f, 0.5f, "12 1 0.5"},
        {0.0f, 60.0f, -1.0f, "0 60 -1"},
    };
    for (const Case& c : cases)
    {
        // The cases are const while the call takes pointers to plain values, hence the copies.
        float range = c.range, angle = c.spotAngle, bias = c.bias;
        EXPECT_EQ(Call("LightFixture", "Clamps", {Wrapper(), &range, &angle, &bias}), c.expected);
    }
    // The derived spot factors follow the clamped angle at once.
    float range = 5.0f, angle = 90.0f, bias = 0.0f;
    Call("LightFixture", "Clamps", {Wrapper(), &range, &angle, &bias});
    // Half of 90 degrees is 45, whose cotangent is 1.
    EXPECT_NEAR(m_Light->GetCotanHalfSpotAngle(), 1.0f, 1e-5f);
}

TEST_F(LightBindings, SettingsReachTheLight)
{
    EXPECT_EQ(Call("LightFixture", "Settings", {Wrapper()}), "Point 0.5 8 16 ForceVertex True True");
    EXPECT_EQ(m_Light->GetType(), kLightPoint);
    EXPECT_EQ(m_Light->GetCullingMask(), 16u);
    int count = 3;
    EXPECT_EQ(CallValue<int>("LightFixture", "PixelLights", {&count}), 3);
}

TEST_F(LightBindings, GetLightsTakesTheTypeAndTheLayerBit)
{
    m_Light->SetType(kLightPoint);
    m_Light->SetCullingMask(1u << 4);
    struct Case
    {
        int type, layer, expected;
    };
    // The mask holds just bit 4, so layer 4 matches and layer 5 does not, and a spot query fails
    // on type alone. Layers 40 and -1 have no bit in a 32-bit mask and must find nothing.
    const Case cases[] = {
        {kLightPoint, 4, 1}, {kLightPoint, 5, 0}, {kLightSpot, 4, 0}, {kLightPoint, 40, 0}, {kLightPoint, -1, 0},
    };
    for (const Case& c : cases)
    {
        int type = c.type, layer = c.layer;
        EXPECT_EQ(CallValue<int>("LightFixture", "Count", {&type, &layer}), c.expected) << c.type << " " << c.layer;
    }
}

TEST_F(LightBindings, ADestroyedLightRaises)
{
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    // rfind with position 0 tests for a prefix, so the message after the exception name may vary.
    EXPECT_EQ(Call("LightFixture", "Destroyed", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
