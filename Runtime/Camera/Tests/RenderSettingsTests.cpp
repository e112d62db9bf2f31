// The scene's render settings: the stored form (tree, both byte orders, the old ambient name), the
// clamps, and the fog and ambient values published on the device.

#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Each test gets its own settings object and its own recording device. The device is a plain
// member, so it outlives the object, which TearDown destroys first.
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model and the device must both be in place before the settings are produced,
        // so that whatever the settings publish lands in m_Device, where the tests read it back.
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        // Made after the object model starts: run on its own, this suite is the first to need it.
        m_Object.reset(new ScopedObject(Object::Produce(ClassID(RenderSettings))));
    }
    void TearDown() override
    {
        // The settings go while their device is still installed. The global device pointer is then
        // cleared, because m_Device dies with the fixture and the pointer would dangle.
        m_Object.reset();
        SetGfxDevice(nullptr);
    }

    RenderSettings& Settings() { return static_cast<RenderSettings&>(**m_Object); }
    // Points at the components of one built-in shader vector as last published on the recording
    // device; the index is one of the kShaderVec constants.
    const float* Vector(int index) { return m_Device.GetBuiltinParamValues().GetVectorParam(index); }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedObject> m_Object;
};
} // namespace

TEST_F(RenderSettingsTest, TypeTreeAndRoundTripThroughBothByteOrders)
{
    TypeTree tree;
    GenerateTypeTree(Settings(), tree);
    // A row holds depth, name, type, byte size and flags. The 81 bytes are the fields without
    // padding: 1 for the fog flag, 16 + 16 for the colours, 4 for the mode, 12 for the fog floats,
    // 8 for the skybox, 4 + 4 for the strengths and 8 + 8 for the textures.
    Rows expected{Row(0, "Base", "RenderSettings", 81, 0x8000)};
    expected.push_back(Row(1, "m_Fog", "bool", 1, 0x4800));
    AppendFloats(expected, 1, "m_FogColor", "ColorRGBA", {"r", "g", "b", "a"}, 0x800);
    expected.push_back(Row(1, "m_FogMode", "int", 4, 0x800));
    for (const char* name : {"m_FogDensity", "m_LinearFogStart", "m_LinearFogEnd"})
        expected.push_back(Row(1, name, "float", 4, 0x800));
    AppendFloats(expected, 1, "m_AmbientLight", "ColorRGBA", {"r", "g", "b", "a"}, 0x800);
    AppendPPtr(expected, 1, "m_SkyboxMaterial", "PPtr<Material>", 0x800);
    expected.push_back(Row(1, "m_HaloStrength", "float", 4, 0));
    expected.push_back(Row(1, "m_FlareStrength", "float", 4, 0));
    AppendPPtr(expected, 1, "m_HaloTexture", "PPtr<Texture2D>", 0);
    AppendPPtr(expected, 1, "m_SpotCookie", "PPtr<Texture2D>", 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    Settings().SetUseFog(true);
    Settings().SetFogMode(1);
    Settings().SetLinearFogEnd(123.0f);
    Settings().SetAmbientLight(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    Settings().SetFlareStrength(5.0f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);
    // The 81 bytes of the tree plus three of padding after the one-byte fog flag.
    ASSERT_EQ(data.size(), 84u);
    EXPECT_EQ(data[0], 1);
    // Offsets count from the padded flag: the fog colour fills 4 to 19, so the mode sits at 20,
    // density at 24, start at 28 and end at 32. The ambient colour starts at 36, which puts its
    // alpha at 48.
    EXPECT_EQ(ReadWord<SInt32>(data, 20), 1);
    EXPECT_EQ(ReadWord<float>(data, 32), 123.0f);
    EXPECT_EQ(ReadWord<float>(data, 48), 0.4f);

    ScopedObject copy(Object::Produce(ClassID(RenderSettings)));
    // Writing the copy out again compares all stored fields at once, including those this test
    // never sets.
    ReadObjectFromVector(copy.get(), data);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));

    // The other byte order: every word after the fog flag's aligned byte swapped.
    const dynamic_array<UInt8> swapped = SwapStreamWords(data, {0});
    ScopedObject swappedCopy(Object::Produce(ClassID(RenderSettings)));
    // The object is written back in the native order, so a correct swapped read must reproduce the
    // original bytes exactly.
    ReadSwappedObject(*swappedCopy, swapped);
    dynamic_array<UInt8> fromSwapped(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &fromSwapped);
    EXPECT_EQ(StreamBytes(fromSwapped), StreamBytes(data));
}

TEST_F(RenderSettingsTest, AmbientStoredUnderItsOldNameLoads)
{
    Settings().SetAmbientLight(ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f));
    TypeTree tree;
    GenerateTypeTree(Settings(), tree);
    // Renaming the node in the tree alone is enough to imitate old data: the bytes keep their
    // layout, and the reader matches fields by the names in the tree it is given.
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_AmbientLight")
            child.m_Name = "m_Ambient";
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);
    ScopedObject copy(Object::Produce(ClassID(RenderSettings)));
    SafeReadObject(*copy, tree, data, 0);
    EXPECT_EQ(static_cast<RenderSettings&>(*copy).GetAmbientLight().g, 0.6f);
}

// A stored NaN fog density fogged everything: it loads as 0, logged, and the shaders get 0.
TEST_F(RenderSettingsTest, NaNFogDensityLoadsAsZero)
{
    Settings().SetUseFog(true);
    Settings().SetFogMode(3);
    // 0.125 is exact in binary and serves as a marker: the next step finds the density in the
    // stream by this value.
    Settings().SetFogDensity(0.125f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);
    // The NaN is planted in the stored bytes, so it arrives through loading and not through the
    // setter.
    ASSERT_TRUE(ReplaceStoredFloat(data, 0.125f, std::numeric_limits<float>::quiet_NaN()));
    ReadObjectFromVector(&Settings(), data);
    // Capturing starts after the read, so the message has to come from the awake step.
    LogListenerCapture log;
    AwakeObjectFromLoad(Settings(), kDidLoadFromDisk);
    EXPECT_EQ(Settings().GetFogDensity(), 0.0f);
    EXPECT_EQ(Vector(kShaderVecFogDensity)[0], 0.0f);
    EXPECT_TRUE(log.Contains("Fog density is NaN and was set to 0"));
}

TEST_F(RenderSettingsTest, CheckConsistencyClampsDensityAndHaloOnly)
{
    // All three values start outside 0 to 1. Density 3 comes down to 1 and halo -1 comes up to 0,
    // while flare 5 must stay as it is.
    Settings().SetFogDensity(3.0f);
    Settings().SetHaloStrength(-1.0f);
    Settings().SetFlareStrength(5.0f);
    Settings().CheckConsistency();
    EXPECT_EQ(Settings().GetFogDensity(), 1.0f);
    EXPECT_EQ(Settings().GetHaloStrength(), 0.0f);
    EXPECT_EQ(Settings().GetFlareStrength(), 5.0f);
}

TEST_F(RenderSettingsTest, FogIsPublishedOnTheDevice)
{
    // The values are set once, before the loop. The loop then changes nothing but the fog flag, so
    // any difference on the device comes from that flag.
    Settings().SetFogColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Settings().SetLinearFogStart(5.0f);
    Settings().SetLinearFogEnd(50.0f);
    Settings().SetFogDensity(0.2f);
    Settings().SetFogMode(2);

    // The flag to set, and the mode and distances the device must then hold.
    struct Case
    {
        bool fog;
        int mode;
        float start, end, density;
    };
    // With fog off, the stored mode, range and density give way to 0, 10000 to 20000 and 0.
    // Switching fog on must bring the stored values back unharmed.
    const Case cases[] = {{false, 0, 10000.0f, 20000.0f, 0.0f}, {true, 2, 5.0f, 50.0f, 0.2f}};
    for (const Case& c : cases)
    {
        Settings().SetUseFog(c.fog);
        EXPECT_EQ(GetGlobalFogMode(), c.mode);
        // A single float is published into all four components of its vector.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(Vector(kShaderVecFogStart)[i], c.start);
            EXPECT_EQ(Vector(kShaderVecFogEnd)[i], c.end);
            EXPECT_EQ(Vector(kShaderVecFogDensity)[i], c.density);
        }
        // The colour is published whatever the flag says, so the same check holds for both cases.
        EXPECT_EQ(Vector(kShaderVecFogColor)[2], 0.75f);
    }
    // The factor is always the squared exponential one.
    EXPECT_FLOAT_EQ(Settings().CalcFogFactor(10.0f), 1.0f - std::exp(-4.0f));
    // Density 0.2 at distance 10 gives 2, squared 4, hence a factor of about 0.98 above. Without
    // fog it drops to exactly 0.
    Settings().SetUseFog(false);
    EXPECT_EQ(Settings().CalcFogFactor(10.0f), 0.0f);
}

TEST_F(RenderSettingsTest, AmbientIsHalvedOnTheDevice)
{
    Settings().SetAmbientLight(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // Clearing the log after the setter leaves just the calls made by ApplyAmbient itself.
    m_Device.ClearLog();
    Settings().ApplyAmbient();
    // Alpha is halved along with the colour, from 1 to 0.5.
    EXPECT_EQ(m_Device.GetLogText(), "SetAmbient((0.1 0.2 0.3 0.5))\n");
}

TEST_F(RenderSettingsTest, DefaultSpotCookieIsTheScenesWhileItResolves)
{
    // Without built-in resources the fallback is no cookie, and asking must not fail.
    EXPECT_EQ(Settings().GetDefaultSpotCookie(), nullptr);

    // Held by a raw pointer, since the test destroys the cookie itself further down.
    Object* cookie = Object::Produce(ClassID(Texture2D));
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);
    const SInt32 cookieID = cookie->GetInstanceID();
    // The cookie reference is the last 8 of the 84 bytes, so it starts at 76. Its first four bytes
    // are the instance ID; the other four are left as written.
    std::memcpy(data.data() + 76, &cookieID, sizeof(cookieID)); // m_SpotCookie
    ReadObjectFromVector(&Settings(), data);
    EXPECT_EQ(Settings().GetSpotCookie().GetInstanceID(), cookieID);
    EXPECT_EQ(Settings().GetDefaultSpotCookie(), cookie);

    // The settings still store the ID after this, but it no longer resolves, so the answer falls
    // back to null.
    DestroyObjectHighLevel(cookie);
    EXPECT_EQ(Settings().GetDefaultSpotCookie(), nullptr);
}
