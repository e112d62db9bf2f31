// Light: its stored form (type tree, both byte orders, old versions), the consistency rules, the
// setters' clamps and derived data, and the light manager's list and main light.
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The light stream in the other byte order: every 4-byte word swapped except the two that hold single
// bytes (the behaviour's switch, the two bools), whose bytes stay where they are.
dynamic_array<UInt8> SwapLightStream(const dynamic_array<UInt8>& data)
{
    // Offset 8 follows the 8 bytes of the component's object reference and holds m_Enabled; offset
    // 80 holds m_DrawHalo and m_ActuallyLightmapped. Both words are filled up with padding. A
    // change to the stored fields before them moves these offsets.
    const size_t kByteWords[] = {8, 80};
    dynamic_array<UInt8> swapped(data);
    for (size_t offset = 0; offset + 4 <= data.size(); offset += 4)
    {
        if (offset == kByteWords[0] || offset == kByteWords[1])
            continue;
        // Reads from data and writes to the copy, so no byte is overwritten before it is used. On
        // a little-endian machine a range of 7 goes from 00 00 E0 40 to 40 E0 00 00.
        for (int i = 0; i < 4; ++i)
            swapped[offset + i] = data[offset + 3 - i];
    }
    return swapped;
}

} // namespace

// ==== Stored form ========================================================================================

TEST_F(LightingTest, TypeTreeListsTheFieldsInOrder)
{
    ScopedObject object(Object::Produce(ClassID(Light)));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    // The size of 99 counts the fields without padding. The stream is 104 bytes long: 3 bytes of
    // padding follow m_Enabled and 2 follow the pair of bools. The last argument is the version,
    // 3.
    Rows expected{Row(0, "Base", "Light", 99, 0x8000, 3)};
    AppendComponentFields(expected);
    expected.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    expected.push_back(Row(1, "m_Type", "int", 4, 0x800));
    AppendFloats(expected, 1, "m_Color", "ColorRGBA", {"r", "g", "b", "a"}, 0x800);
    expected.push_back(Row(1, "m_Intensity", "float", 4, 0));
    expected.push_back(Row(1, "m_Range", "float", 4, 0x800));
    expected.push_back(Row(1, "m_SpotAngle", "float", 4, 0x800));
    expected.push_back(Row(1, "m_CookieSize", "float", 4, 0));
    // 24 bytes: the two ints and four floats listed next, one level deeper.
    expected.push_back(Row(1, "m_Shadows", "ShadowSettings", 24, 0));
    expected.push_back(Row(2, "m_Type", "int", 4, 0x800));
    expected.push_back(Row(2, "m_Resolution", "int", 4, 0));
    for (const char* name : {"m_Strength", "m_Bias", "m_Softness", "m_SoftnessFade"})
        expected.push_back(Row(2, name, "float", 4, 0));
    AppendPPtr(expected, 1, "m_Cookie", "PPtr<Texture>", 0);
    expected.push_back(Row(1, "m_DrawHalo", "bool", 1, 0x800));
    expected.push_back(Row(1, "m_ActuallyLightmapped", "bool", 1, 0x4000));
    AppendPPtr(expected, 1, "m_Flare", "PPtr<Flare>", 0);
    expected.push_back(Row(1, "m_RenderMode", "int", 4, 0));
    expected.push_back(Row(1, "m_CullingMask", "BitField", 4, 0, 2));
    expected.push_back(Row(2, "m_Bits", "UInt32", 4, 0x400001));
    expected.push_back(Row(1, "m_Lightmapping", "int", 4, 0));
    // The whole list is compared, so an added, missing or moved field fails. The offsets used by
    // the stream tests in this file rest on this order.
    EXPECT_EQ(FlattenTree(tree), expected);
}

TEST_F(LightingTest, RoundTripsInBothByteOrders)
{
    ScopedObject object(Object::Produce(ClassID(Light)));
    Light& light = static_cast<Light&>(*object);
    // Reset first, so that fields not set below have defined values and the stream is the same on
    // each run.
    light.Reset();
    light.SetType(kLightSpot);
    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light.SetIntensity(2.5f);
    light.SetRange(7.0f);
    light.SetSpotAngle(45.0f);
    light.SetCookieSize(3.0f);
    light.GetShadowSettings().m_Type = 2;
    light.GetShadowSettings().m_Bias = 0.5f;
    light.SetActuallyLightmapped(true);
    light.SetRenderMode(kLightRenderModeForcePixel);
    light.SetCullingMask(0x00F0F0F0u);
    light.SetLightmapping(kLightmappingBakedOnly);

    dynamic_array<UInt8> native(kMemDynamicArray);
    WriteObjectToVector(light, &native);
    // The fields end at 104: colour at 16, intensity 32, range 36, spot angle 40, cookie size 44,
    // shadows 48, cookie 72, bools 80, flare 84, render mode 92, culling mask 96 and lightmapping
    // 100, with 4 bytes for the last.
    ASSERT_EQ(native.size(), 104u);
    EXPECT_EQ(native[80 + 1], 1); // m_ActuallyLightmapped after m_DrawHalo

    ScopedObject copy(Object::Produce(ClassID(Light)));
    ReadObjectFromVector(copy.get(), native);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(native));

    ScopedObject swapped(Object::Produce(ClassID(Light)));
    // The swapped stream is made by hand from the native one, because writing a light in the other
    // byte order gives no data, as the end of this test shows.
    ReadSwappedObject(*swapped, SwapLightStream(native));
    const Light& read = static_cast<Light&>(*swapped);
    EXPECT_EQ(read.GetType(), kLightSpot);
    EXPECT_EQ(read.GetColor().b, 0.75f);
    // A mask left unswapped would read as 0xF0F0F000, so this value shows a missed swap.
    EXPECT_EQ(read.GetCullingMask(), 0x00F0F0F0u);
    EXPECT_EQ(read.GetLightmappingForRender(), kLightmappingBakedOnly);
    // Back in native order the stream has to equal the first one, which also covers the fields not
    // checked by name.
    dynamic_array<UInt8> fromSwapped(kMemDynamicArray);
    WriteObjectToVector(*swapped, &fromSwapped);
    EXPECT_EQ(StreamBytes(fromSwapped), StreamBytes(native));

    // Writing the other byte order is not supported: it writes nothing.
    const dynamic_array<UInt8> swappedWrite = WriteSwappedObject(light);
    EXPECT_TRUE(swappedWrite.empty());
}

TEST_F(LightingTest, VersionTwoDataTakesTheCookieSizeFromTheSpotAngle)
{
    ScopedObject object(Object::Produce(ClassID(Light)));
    Light& light = static_cast<Light&>(*object);
    light.Reset();
    light.SetSpotAngle(40.0f);
    TypeTree stored;
    GenerateTypeTree(light, stored);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(light, &data);

    // Version 2 had no "m_CookieSize" (4 bytes after the spot angle at offset 40).
    stored.m_Version = 2;
    // The field goes from the tree here and from the bytes below; the two have to agree, or the
    // fields after it would be read 4 bytes off. The loop ends at the erase, which makes the
    // iterator invalid.
    for (auto it = stored.m_Children.begin(); it != stored.m_Children.end(); ++it)
    {
        if (it->m_Name == "m_CookieSize")
        {
            stored.m_Children.erase(it);
            break;
        }
    }
    data.erase(data.begin() + 44, data.begin() + 48);

    ScopedObject old(Object::Produce(ClassID(Light)));
    SafeReadObject(*old, stored, data, 0);
    // Twice the spot angle: 2 * 40 = 80.
    EXPECT_EQ(static_cast<Light&>(*old).GetCookieSize(), 80.0f);
    EXPECT_EQ(static_cast<Light&>(*old).GetSpotAngle(), 40.0f);

    // The counterpart with current data: the same spot angle of 40, but a stored cookie size,
    // which is kept. The 10 is the value from Reset, as nothing here sets it.
    ScopedObject current(Object::Produce(ClassID(Light)));
    TypeTree currentTree;
    GenerateTypeTree(light, currentTree);
    dynamic_array<UInt8> currentData(kMemDynamicArray);
    WriteObjectToVector(light, &currentData);
    SafeReadObject(*current, currentTree, currentData, 0);
    EXPECT_EQ(static_cast<Light&>(*current).GetCookieSize(), 10.0f);
}

// ==== Consistency, setters and derived data =============================================================

TEST_F(LightingTest, CheckConsistencyDropsWrongCookiesAndClampsValues)
{
    GetGraphicsCaps().hasCubeMaps = true;
    ScopedTexture<Texture2D> square;
    ASSERT_TRUE(square->InitTexture(16, 16, kTexFormatRGBA32, 0));
    ScopedTexture<Texture2D> wide;
    ASSERT_TRUE(wide->InitTexture(32, 16, kTexFormatRGBA32, 0));
    ScopedTexture<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));

    // kept tells whether the light still has the cookie after SetCookie, and logs whether the
    // square error is expected. They are separate because a cookie of the wrong kind is dropped
    // without a message.
    struct Case
    {
        const char* label;
        int type;
        Texture* cookie;
        bool kept;
        bool logs;
    };
    // A point light keeps only a cubemap, a spot light only a square 2D texture, and a directional
    // light a 2D texture of either shape. The non-square spot cookie is the one case that logs.
    const Case cases[] = {
        {"point, 2D", kLightPoint, &*square, false, false},
        {"point, cube", kLightPoint, &*cube, true, false},
        {"spot, cube", kLightSpot, &*cube, false, false},
        {"directional, cube", kLightDirectional, &*cube, false, false},
        {"directional, wide 2D", kLightDirectional, &*wide, true, false},
        {"spot, square", kLightSpot, &*square, true, false},
        {"spot, wide", kLightSpot, &*wide, false, true},
    };
    const char kSquareError[] = "Spotlight cookies must be square (width and height must be equal)";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new light for each case, so no cookie is left from the one before. It is made ahead of
        // the log capture, which then holds only what SetCookie logs.
        Light& light = MakeLight(c.type);
        LogListenerCapture log;
        light.SetCookie(c.cookie);
        EXPECT_EQ(light.GetCookie(), c.kept ? c.cookie : nullptr);
        EXPECT_EQ(log.Contains(kSquareError), c.logs);
        // The exact number of entries also catches a message other than the square error.
        EXPECT_EQ(log.GetEntries().size(), c.logs ? 1u : 0u);
    }

    Light& light = MakeLight(kLightSpot);
    light.SetRange(-1.0f);
    light.SetSpotAngle(200.0f);
    light.SetCookieSize(-3.0f);
    // The shadow settings are written through a reference, past any setter, so CheckConsistency is
    // what brings them into range.
    light.GetShadowSettings().m_Bias = 20.0f;
    light.GetShadowSettings().m_Softness = 0.0f;
    light.GetShadowSettings().m_SoftnessFade = 6.0f;
    light.CheckConsistency();
    EXPECT_EQ(light.GetRange(), 0.0f);
    EXPECT_EQ(light.GetSpotAngle(), 179.0f);
    EXPECT_EQ(light.GetCookieSize(), 0.0f);
    EXPECT_EQ(light.GetShadowSettings().m_Bias, 10.0f);
    EXPECT_EQ(light.GetShadowSettings().m_Softness, 1.0f);
    EXPECT_EQ(light.GetShadowSettings().m_SoftnessFade, 5.0f);
    // The second round tries the opposite limits. Together the two give 1 to 179 for the spot
    // angle, 0 to 10 for the bias, 1 to 8 for the softness and 0.1 to 5 for the softness fade.
    light.SetSpotAngle(0.5f);
    light.GetShadowSettings().m_Bias = -1.0f;
    light.GetShadowSettings().m_Softness = 9.0f;
    light.GetShadowSettings().m_SoftnessFade = 0.0f;
    light.CheckConsistency();
    EXPECT_EQ(light.GetSpotAngle(), 1.0f);
    EXPECT_EQ(light.GetShadowSettings().m_Bias, 0.0f);
    EXPECT_EQ(light.GetShadowSettings().m_Softness, 8.0f);
    EXPECT_FLOAT_EQ(light.GetShadowSettings().m_SoftnessFade, 0.1f);
}

// A stored intensity or colour that is NaN or negative reached the shaders: it loads by the intensity
// setter's range, colour components at 0 or more, each change logged.
TEST_F(LightingTest, NaNOrNegativeColourAndIntensityLoadInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* label;
        float stored;   // replaces the red 0.25 or the intensity 2.5 in the stream
        bool intensity; // which of the two
        float loaded;
        const char* logged;
    } cases[] = {
        {"NaN intensity", nan, true, 0.0f, "Light intensity nan is outside 0 to 8 and was set to 0"},
        {"negative intensity", -3.0f, true, 0.0f, "Light intensity -3 is outside 0 to 8 and was set to 0"},
        {"huge intensity", 100.0f, true, 8.0f, "Light intensity 100 is outside 0 to 8 and was set to 8"},
        {"NaN red", nan, false, 0.0f,
         "Light colour component nan is not a number of 0 or more and was set to 0"},
        {"negative red", -1.0f, false, 0.0f,
         "Light colour component -1 is not a number of 0 or more and was set to 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Light& light = MakeLight(kLightDirectional);
        // 0.25 and 2.5 also serve as markers: ReplaceStoredFloat looks for the value in the
        // stream. The bad number is put into the bytes because SetIntensity would clamp it on the
        // way in.
        light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        light.SetIntensity(2.5f);
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(light, &data);
        ASSERT_TRUE(ReplaceStoredFloat(data, c.intensity ? 2.5f : 0.25f, c.stored));
        ReadObjectFromVector(&light, data);
        // Capture starts after the read and before the awake step, so the expected message has to
        // come from the awake step.
        LogListenerCapture log;
        AwakeObjectFromLoad(light, kDidLoadFromDisk);
        EXPECT_EQ(c.intensity ? light.GetIntensity() : light.GetColor().r, c.loaded);
        EXPECT_TRUE(log.Contains(c.logged));
        // The final colour is derived from colour and intensity, so it has to be computed from the
        // corrected values and not from the stored ones.
        const ColorRGBAf& final = light.GetFinalColor();
        for (float component : {final.r, final.g, final.b, final.a})
            EXPECT_GE(component, 0.0f); // false for NaN too
    }
}

TEST_F(LightingTest, IntensityIsClampedAndDerivedDataFollowsTheSetters)
{
    Light& light = MakeLight(kLightPoint);
    light.SetIntensity(20.0f);
    EXPECT_EQ(light.GetIntensity(), 8.0f);
    light.SetIntensity(-1.0f);
    EXPECT_EQ(light.GetIntensity(), 0.0f);

    // The final colour is the colour times the intensity: 0.5 * 2 = 1 for red and 0.25 * 2 = 0.5
    // for green. Alpha is scaled too and may pass 1: 1 * 2 = 2.
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light.SetIntensity(2.0f);
    EXPECT_EQ(light.GetFinalColor().r, 1.0f);
    EXPECT_EQ(light.GetFinalColor().g, 0.5f);
    EXPECT_EQ(light.GetFinalColor().a, 2.0f);

    // keyword is the number of the bit that SetLightKeyword leaves set among the lowest five of
    // g_ShaderKeywords.
    struct Case
    {
        int type;
        int keyword;
        int matrixKind;
    };
    const Case cases[] = {{kLightSpot, 0, kLightMatrixSpot},
                          {kLightDirectional, 1, kLightMatrixDirectional},
                          {kLightPoint, 3, kLightMatrixPoint}};
    // One light goes through all the types with no Precalc call in between, so SetType itself has
    // to bring the keyword and matrix kind up to date.
    for (const Case& c : cases)
    {
        light.SetType(c.type);
        EXPECT_EQ(light.GetKeywordIndex(), c.keyword);
        EXPECT_EQ(light.GetTextureMatrixKind(), c.matrixKind);
        // Starting with all bits set shows both effects: the other light bits are cleared and the
        // bits from 5 up are left alone. For the directional light the low five bits end as 1 << 1
        // = 2.
        g_ShaderKeywords = ~ShaderKeywordSet(0);
        light.SetLightKeyword();
        EXPECT_EQ(g_ShaderKeywords & 0x1F, ShaderKeywordSet(1) << c.keyword);
        EXPECT_EQ(g_ShaderKeywords >> 5, ~ShaderKeywordSet(0) >> 5);
    }
    // The keyword set is global; cleared here so the bits do not carry over into later tests.
    g_ShaderKeywords = 0;

    // Spot factors of a 90 degree cone: cot 45 = 1, 1 / cos 45 = sqrt 2.
    light.SetSpotAngle(90.0f);
    light.Precalc();
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 1.0f, 1e-6f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), 1.41421356f, 1e-6f);
    light.SetRange(5.0f);
    // At range 5 the quadratic factor is 1, as the vertex light test expects, which fits the half
    // here: 1 / (1 + 1 * 1).
    EXPECT_FLOAT_EQ(light.AttenuateApprox(1.0f), 1.0f / 2.0f);
}

TEST_F(LightingTest, VertexLightRecordIsCachedUntilTheLightChanges)
{
    Light& light = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    light.SetRange(5.0f);
    light.Precalc();
    light.SetAsVertexLight(2);
    // The call has to reach the graphics device, whose log records it as SetLight.
    EXPECT_EQ(m_Device.GetLogText().find("SetLight") != std::string::npos, true);
    GfxVertexLight record;
    light.SetupVertexLight(record);
    EXPECT_EQ(record.position[0], 1.0f);
    // The fourth position component is 1 for a point light, and a spot angle of -1 marks a light
    // without a cone.
    EXPECT_EQ(record.position[3], 1.0f);
    EXPECT_EQ(record.quadAtten, 1.0f);
    EXPECT_EQ(record.spotAngle, -1.0f);
    EXPECT_EQ(record.range, 5.0f);

    Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, 0), Quaternionf::identity());
    // The same record is used again, so the spot light has to overwrite the point light's values.
    // The light's default angle is 30, and with the identity rotation it points along +z.
    spot.SetupVertexLight(record);
    EXPECT_EQ(record.spotAngle, 30.0f);
    EXPECT_EQ(record.spotDirection[2], 1.0f);
    EXPECT_EQ(record.type, kLightSpot);

    // The record was built just above with the spot type, so the 7 expected below shows that
    // changing the type renews the cached record. An unknown type is logged but still passed on in
    // the record.
    spot.SetType(7);
    LogListenerCapture log;
    spot.SetupVertexLight(record);
    EXPECT_TRUE(log.Contains("Unsupported light type"));
    EXPECT_EQ(record.type, 7);
}

// ==== Light manager ======================================================================================

TEST_F(LightingTest, ManagerListsEnabledLightsInOrder)
{
    Light& a = MakeLight(kLightPoint);
    Light& b = MakeLight(kLightPoint);
    Light& c = MakeLight(kLightPoint);
    // Follows the links held in the lights themselves, from the manager's first light to the null
    // that ends the list.
    auto listed = []
    {
        std::vector<Light*> lights;
        for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->m_NextInList)
            lights.push_back(light);
        return lights;
    };
    EXPECT_EQ(listed(), (std::vector<Light*>{&a, &b, &c}));
    b.SetEnabled(false);
    EXPECT_EQ(listed(), (std::vector<Light*>{&a, &c}));
    b.SetEnabled(true);
    // A light enabled again joins at the end and does not return to its old place between a and c.
    EXPECT_EQ(listed(), (std::vector<Light*>{&a, &c, &b}));
    // Deactivating the game object takes the light off the list although its own enabled switch is
    // not touched.
    a.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(listed(), (std::vector<Light*>{&c, &b}));
}

TEST_F(LightingTest, MainLightIsTheBrightestDirectionalLight)
{
    Light& first = MakeLight(kLightDirectional);
    Light& second = MakeLight(kLightDirectional);
    LightManager& manager = GetLightManager();
    EXPECT_EQ(manager.GetMainLight(), &first); // equal brightness never replaces it

    first.SetIntensity(0.5f);
    // second is never given an intensity. Its default brightness stays ahead of the 0.8 set next
    // and of third's 0.9 further down.
    EXPECT_EQ(manager.GetMainLight(), &second);
    first.SetIntensity(0.8f);
    EXPECT_EQ(manager.GetMainLight(), &second);
    first.SetShadows(1); // shadows rank sixteen times brighter
    EXPECT_EQ(manager.GetMainLight(), &first);
    // 0.8 * 16 = 12.8: the reported brightness includes the shadow factor and is not the plain
    // intensity.
    EXPECT_FLOAT_EQ(manager.GetMainLightBrightness(), 0.8f * 16.0f);

    Light& third = MakeLight(kLightDirectional);
    third.SetIntensity(0.9f);
    // Turning off the current main light has to bring a new choice at once: second here, and third
    // after second goes too.
    first.SetEnabled(false);
    EXPECT_EQ(manager.GetMainLight(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(manager.GetMainLight(), &third);

    // Force-vertex and baked-only lights, and non-directional ones, are never the main light.
    third.SetEnabled(false);
    Light& vertexOnly = MakeLight(kLightDirectional);
    vertexOnly.SetRenderMode(kLightRenderModeForceVertex);
    Light& baked = MakeLight(kLightDirectional);
    // Baked-only is set together with the mark that the light was actually lightmapped; this test
    // covers the two in combination.
    baked.SetActuallyLightmapped(true);
    baked.SetLightmapping(kLightmappingBakedOnly);
    // An explicit pass over the lights, so the result does not depend on whether the setters above
    // start one.
    manager.RecalculateMainLight();
    MakeLight(kLightPoint);
    EXPECT_EQ(manager.GetMainLight(), nullptr);
    // With no light that qualifies the brightness goes back to 0 and does not keep the last main
    // light's value.
    EXPECT_EQ(manager.GetMainLightBrightness(), 0.0f);
}
