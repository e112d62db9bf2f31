// The SystemInfo, LayerMask and PlayerPrefs bindings as scripts use them.

#include "PlatformDependent/Linux/DeviceIdentifier.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <cstdlib>
#include <filesystem>

namespace
{
// Compares what scripts read about the machine, the graphics device, layers and stored preferences
// with the native sources of those values. Machine facts are checked against the platform
// functions, while device facts are checked against caps the test fills in itself. The caps, the
// render texture switch, the layer names and an environment variable are shared by the whole
// process, so the tests that change them put them back at the end. Preferences use a fixture of
// their own that redirects their storage.
class SystemInfoBindings : public BindingTest
{
};

// Builds the newline-separated text the fixture returns. The separator goes in front of a line
// once something has been joined, so "64" and "30" give "64\n30" with no newline at the end.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

TEST_F(SystemInfoBindings, TheDeviceIdentifierIsTheMachinesOwn)
{
    const std::string identifier = Call("SystemInfoFixture", "DeviceUniqueIdentifier");
    EXPECT_EQ(identifier, std::string(GetDeviceUniqueIdentifier().c_str()));
    EXPECT_EQ(identifier.size(), 40u);
    // A second read must give the same text, so the identifier is stable within a run.
    EXPECT_EQ(Call("SystemInfoFixture", "DeviceUniqueIdentifier"), identifier);
}

TEST_F(SystemInfoBindings, TheMachinesFactsAreThePlatformLayersAndADesktopHasNoHandheldSensors)
{
    EXPECT_EQ(Call("SystemInfoFixture", "Machine"),
              Lines({GetOperatingSystemName().c_str(), GetProcessorName().c_str(),
                     std::to_string(GetProcessorCount()), std::to_string(GetPhysicalMemoryMB()),
                     GetDeviceName().c_str(), GetDeviceModel().c_str(), "Desktop", "False"}));
}

TEST_F(SystemInfoBindings, TheDevicesFactsAreItsCapsAndAnUnknownCardHasNoFillrate)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because caps is a reference to the shared object and the assignments below
    // change it for everyone.
    const GraphicsCaps saved = caps;
    // The script reads whole megabytes with the fraction dropped: 64.9 comes out as 64, not 65.
    caps.videoMemoryMB = 64.9f;
    caps.rendererString = "Test Renderer";
    caps.vendorString = "Test Vendor";
    caps.fixedVersionString = "OpenGL 4.5 [test]";
    // The IDs come back in decimal: 0x1234 is 4660 and 0x5678 is 22136.
    caps.rendererID = 0x1234;
    caps.vendorID = 0x5678;
    caps.shaderLevel = 30;
    caps.maxTextureSize = 8192;
    caps.npotSupport = 2;
    caps.npotRenderTextures = 1;
    caps.maxRenderTargets = 4;
    caps.hasFragmentPrograms = true;
    caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] = true;
    caps.has3DTextures = true;
    caps.hasComputeShaders = false;
    caps.supportsInstancing = false;
    caps.hasVertexPrograms = true;
    caps.hasRenderToTexture = true;
    // With the device able to, whether render textures are on is the engine's own switch.
    const bool renderTextures = RenderTexture::IsEnabled();
    RenderTexture::SetEnabled(true);
    EXPECT_EQ(Call("SystemInfoFixture", "Graphics"),
              Lines({"64", "Test Renderer", "Test Vendor", "OpenGL 4.5 [test]", "4660", "22136", "30", "-1",
                     "8192", "Full", "4", "True", "True", "True", "True", "False", "False", "True"}));

    int format = GraphicsCaps::kRenderTextureFormatDepth;
    EXPECT_TRUE(CallValue<bool>("SystemInfoFixture", "SupportsFormat", {&format}));
    // Covers both ends: -1 lies below the first format, and the count is the first value past the
    // last one. They must read as unsupported instead of indexing the caps array.
    for (int outside : {-1, int(GraphicsCaps::kRenderTextureFormatCount), 99})
        EXPECT_FALSE(CallValue<bool>("SystemInfoFixture", "SupportsFormat", {&outside})) << outside;

    // Without render textures: no targets, no shadows, no image effects, no format.
    RenderTexture::SetEnabled(false);
    const std::string without = Call("SystemInfoFixture", "Graphics");
    // Starting at "Full" pins the position in the text: the target count after it drops from 4 to
    // 0, and the next three answers turn from True to False although the caps still allow them.
    EXPECT_NE(without.find("\nFull\n0\nFalse\nFalse\nFalse\n"), std::string::npos) << without;
    EXPECT_FALSE(CallValue<bool>("SystemInfoFixture", "SupportsFormat", {&format}));
    RenderTexture::SetEnabled(renderTextures);
    caps = saved;
}

TEST_F(SystemInfoBindings, LayersAreNamedByIndexAndFoundByTheirExactName)
{
    RegisterDefaultTagsAndLayerMasks();
    // As a read tag manager registers them: the unnamed user layers with empty names (the empty name and
    // null found the first of them, 8).
    RegisterLayer(8, "");
    RegisterLayer(9, "Pickups");
    RegisterLayer(10, "");
    const size_t mark = ScriptTestLog::Mark();
    int layer = 9;
    EXPECT_EQ(Call("LayerMaskFixture", "LayerToName", {&layer}), "Pickups");
    EXPECT_EQ(CallValue<int>("LayerMaskFixture", "NameToLayer", {Text("Pickups")}), 9);
    EXPECT_EQ(CallValue<int>("LayerMaskFixture", "NameToLayer", {Text("Ignore Raycast")}), 2);
    // The first two differ from "Pickups" in case alone. The empty string equals the registered
    // name of layers 8 and 10, yet must give -1 as well.
    for (const char* unknown : {"pickups", "PICKUPS", "Nothing", ""})
        EXPECT_EQ(CallValue<int>("LayerMaskFixture", "NameToLayer", {Text(unknown)}), -1) << unknown;
    EXPECT_EQ(CallValue<int>("LayerMaskFixture", "NameToLayer", {nullptr}), -1);
    for (int outside : {32, -1})
        EXPECT_EQ(Call("LayerMaskFixture", "LayerToName", {&outside}), "") << outside;
    // One log line for each of the two indices refused above.
    EXPECT_EQ(ScriptTestLog::Count("Layer index out of bounds", mark), 2);
    // Registers the defaults again, so the names given to layers 8 to 10 don't carry over into
    // later tests.
    RegisterDefaultTagsAndLayerMasks();
}

// Points XDG_CONFIG_HOME at a temporary folder for the length of a test, so the preferences
// written go there and not into the configuration of the user running the tests. TearDown restores
// the variable.
class PlayerPrefsBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        const char* old = getenv("XDG_CONFIG_HOME");
        // Copied into a string at once, since the pointer from getenv may become invalid when
        // setenv changes the variable.
        m_OldConfig = old != nullptr ? old : "";
        m_HadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadConfig)
            setenv("XDG_CONFIG_HOME", m_OldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        BindingTest::TearDown();
    }
    TemporaryTestFolder m_Config;
    std::string m_OldConfig;
    // Tells a variable that was set but empty from one that was not set at all; m_OldConfig is
    // empty in both cases.
    bool m_HadConfig = false;
};

TEST_F(PlayerPrefsBindings, ValuesRoundTripThroughTheStoreAndAnotherKindReadsTheDefault)
{
    EXPECT_EQ(Call("PlayerPrefsFixture", "RoundTrip"), "42 0.25 Zoë -1 -2 none True False");
    // Kept in the per-user store, under the configuration folder.
    bool stored = false;
    // Searches recursively, so the check doesn't depend on how deep below the configuration folder
    // the store puts its file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Config.Path()))
        stored |= entry.path().filename() == "registry.dat";
    EXPECT_TRUE(stored);
    EXPECT_EQ(Call("PlayerPrefsFixture", "DeleteOneThenAll"), "False True False 7");
}

TEST_F(PlayerPrefsBindings, NullKeysAndValuesGiveDefaultsNeverACrash)
{
    EXPECT_EQ(Call("PlayerPrefsFixture", "NullArguments"),
              "3 0.5 True False [] Could not store preference value");
}
} // namespace
