// Player settings: defaults, the serialized layout, the aspect-ratio rule, the renumbered target
// resolution, consistency clamps, the colour space and the renamed fields of older data.

#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <gtest/gtest.h>

namespace
{
// Each test works on a new PlayerSettings object, made in SetUp and deleted in TearDown, so
// changed fields do not carry over. The sRGB capability and the active colour space live outside
// that object, which is why TearDown puts them back as well.
class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before Object::Produce, because the engine's start registers the classes.
        // Repeating it for each test is harmless: a static flag makes later calls return at once.
        InitializeEngineForTests();
        m_Object = Object::Produce(ClassID(PlayerSettings));
        // A fatal failure in SetUp keeps the test body from running, so Settings() is not reached
        // with a null object.
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Object);
        // ConsistencyAndColorSpace switches this on and leaves a colour space set. Without these
        // two resets the next test in the process would start from that state.
        GetGraphicsCaps().hasSRGBReadWrite = false;
        SetActiveColorSpace(kUninitializedColorSpace);
    }

    // The unchecked downcast holds because SetUp produces m_Object with the class ID of
    // PlayerSettings.
    PlayerSettings& Settings() { return static_cast<PlayerSettings&>(*m_Object); }

    // Writes the settings and reads them into a fresh object (kept by `copy`).
    PlayerSettings& RoundTrip(ScopedObject& copy)
    {
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(Settings(), &data);
        ReadObjectFromVector(copy.get(), data);
        // The reference points into the object owned by `copy`, so it stays valid only as long as
        // the caller keeps `copy`.
        return static_cast<PlayerSettings&>(*copy);
    }

    Object* m_Object = nullptr;
};

// Adds one depth-1 row per name with flags 0, in the order given. With alignAfterLast the final
// row is rebuilt with 0x4000: {"m_MTRendering", "m_UseDX11"} yields flags 0, then 0x4000.
void AppendFields(Rows& rows, const char* type, int size, std::initializer_list<const char*> names,
                  bool alignAfterLast = false)
{
    for (const char* name : names)
        rows.push_back(Row(1, name, type, size, 0));
    // Needs a non-empty list, since it reads the last name and replaces the last row.
    if (alignAfterLast)
        rows.back() = Row(1, *(names.end() - 1), type, size, 0x4000);
}

// A string takes four rows: the string itself, its Array, and below that the element count and a
// single char that describes each element. The size is -1 where the byte count depends on the
// text.
void AppendPlainString(Rows& rows, const char* name)
{
    rows.push_back(Row(1, name, "string", -1, 0x8000));
    rows.push_back(Row(2, "Array", "Array", -1, 0x4001, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0x1));
    rows.push_back(Row(3, "data", "char", 1, 0x1));
}

// The expected layout in stream order. GeneratedTypeTree compares by index, so a field added to
// the class's transfer needs its row at the same position here; a misplaced row makes the ones
// after it fail too.
Rows ExpectedPlayerSettings()
{
    Rows rows{Row(0, "Base", "PlayerSettings", -1, 0x8000, 2)};
    // One byte plus three of padding, so the ints that follow start at offset 4.
    // OldTargetResolutionsAreRenumbered relies on this.
    AppendFields(rows, "bool", 1, {"AndroidProfiler"}, true);
    // Five ints already end on a four-byte boundary, so the alignment adds no bytes here, but the
    // flag is part of the compared row.
    AppendFields(rows, "int", 4,
                 {"defaultScreenOrientation", "targetDevice", "targetGlesGraphics", "targetResolution",
                  "accelerometerFrequency"},
                 true);
    AppendPlainString(rows, "companyName");
    AppendPlainString(rows, "productName");
    AppendPPtr(rows, 1, "defaultCursor", "PPtr<Texture2D>", 0);
    AppendFloats(rows, 1, "cursorHotspot", "Vector2f", {"x", "y"}, 0);
    AppendFields(rows, "int", 4,
                 {"defaultScreenWidth", "defaultScreenHeight", "defaultScreenWidthWeb",
                  "defaultScreenHeightWeb", "m_RenderingPath", "m_ActiveColorSpace"});
    AppendFields(rows, "bool", 1, {"m_MTRendering", "m_UseDX11"}, true);
    AppendFields(rows, "int", 4,
                 {"iosShowActivityIndicatorOnLoading", "androidShowActivityIndicatorOnLoading",
                  "displayResolutionDialog"});
    // Seven one-byte bools are padded to 8. They stay apart from the next bool group because the
    // alignment flag sits on use24BitDepthBuffer; merging the calls would lose it.
    AppendFields(rows, "bool", 1,
                 {"allowedAutorotateToPortrait", "allowedAutorotateToPortraitUpsideDown",
                  "allowedAutorotateToLandscapeRight", "allowedAutorotateToLandscapeLeft",
                  "useOSAutorotation", "use32BitDisplayBuffer", "use24BitDepthBuffer"},
                 true);
    // Thirteen bools, padded to 16 bytes. The names are the serialized ones, which is why one of
    // them contains spaces.
    AppendFields(rows, "bool", 1,
                 {"defaultIsFullScreen", "runInBackground", "captureSingleScreen", "Override IPod Music",
                  "enableHWStatistics", "usePlayerLog", "stripPhysics", "resizableWindow", "xboxSkinOnGPU",
                  "xboxEnableAvatar", "xboxEnableKinect", "xboxEnableKinectAutoTracking",
                  "xboxEnableFitness"},
                 true);
    AppendFields(rows, "int", 4, {"macFullscreenMode"});
    AppendFields(rows, "UInt32", 4, {"xboxSpeechDB"});
    AppendFields(rows, "bool", 1, {"xboxEnableHeadOrientation"}, true);
    AppendFields(rows, "int", 4, {"wiiHio2Usage", "wiiLoadingScreenRectPlacement"});
    AppendFloats(rows, 1, "wiiLoadingScreenBackground", "ColorRGBA", {"r", "g", "b", "a"}, 0);
    AppendFields(rows, "int", 4, {"wiiLoadingScreenPeriod"});
    AppendPlainString(rows, "wiiLoadingScreenFileName");
    AppendFloats(rows, 1, "wiiLoadingScreenRect", "Rectf", {"x", "y", "width", "height"}, 0, 2);
    // Size 5 is the sum of the five bools below it, without the padding. The children are named
    // after the ratios, not after members such as m_4_3.
    rows.push_back(Row(1, "m_SupportedAspectRatios", "AspectRatios", 5, 0x8000));
    for (const char* ratio : {"4:3", "5:4", "16:10", "16:9"})
        rows.push_back(Row(2, ratio, "bool", 1, 0));
    // Written apart from the loop because the last bool carries the alignment, so the string after
    // it starts on a four-byte boundary.
    rows.push_back(Row(2, "Others", "bool", 1, 0x4000));
    AppendPlainString(rows, "iPhoneBundleIdentifier");
    return rows;
}
} // namespace

// Checks the object as Object::Produce returns it; the test assigns nothing first. The values are
// literals so that a changed default shows up here.
TEST_F(PlayerSettingsTest, Defaults)
{
    const PlayerSettings& s = Settings();
    EXPECT_EQ(s.targetDevice, 2);
    EXPECT_EQ(s.targetGlesGraphics, 1);
    EXPECT_EQ(s.accelerometerFrequency, 60);
    EXPECT_EQ(s.defaultScreenWidth, 1024);
    EXPECT_EQ(s.defaultScreenHeight, 768);
    EXPECT_EQ(s.defaultScreenWidthWeb, 960);
    EXPECT_EQ(s.defaultScreenHeightWeb, 600);
    EXPECT_EQ(s.m_RenderingPath, 1);
    EXPECT_TRUE(s.m_MTRendering);
    EXPECT_FALSE(s.m_UseDX11);
    EXPECT_EQ(s.iosShowActivityIndicatorOnLoading, -1);
    EXPECT_EQ(s.displayResolutionDialog, 1);
    EXPECT_TRUE(s.use32BitDisplayBuffer);
    EXPECT_FALSE(s.use24BitDepthBuffer);
    EXPECT_FALSE(s.runInBackground);
    EXPECT_TRUE(s.usePlayerLog);
    EXPECT_TRUE(s.enableHWStatistics);
    EXPECT_TRUE(s.xboxSkinOnGPU);
    EXPECT_EQ(s.macFullscreenMode, 2);
    EXPECT_EQ(s.wiiHio2Usage, -1);
    EXPECT_EQ(s.wiiLoadingScreenPeriod, 1000);
    EXPECT_EQ(s.wiiLoadingScreenBackground.a, 1.0f);
    EXPECT_EQ(s.wiiLoadingScreenRect.width, 0.0f);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_Others);
    EXPECT_EQ(s.iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(s.GetAbsoluteURL(), "");
    EXPECT_EQ(s.companyName, "");
}

TEST_F(PlayerSettingsTest, GeneratedTypeTree)
{
    TypeTree tree;
    GenerateTypeTree(Settings(), tree);
    const Rows rows = FlattenTree(tree);
    const Rows expected = ExpectedPlayerSettings();
    // Fatal, because the loop indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
}

// Where Defaults pins a value, the one stored here differs, for example 1280 against 1024. A field
// missing from the transfer would come back as its default and fail.
TEST_F(PlayerSettingsTest, RoundTripKeepsEveryField)
{
    PlayerSettings& s = Settings();
    s.companyName = "Acme";
    s.productName = "Rocket Skates";
    // No object with this ID is created: the number itself has to survive, without being remapped.
    s.defaultCursor.instanceID = 1234;
    s.cursorHotspot = Vector2f(3.0f, 4.0f);
    s.defaultScreenWidth = 1280;
    s.defaultScreenHeight = 720;
    // This and the colour space lie inside the ranges CheckConsistency allows, so clamping could
    // not alter them.
    s.m_RenderingPath = 2;
    s.m_ActiveColorSpace = 1;
    s.m_MTRendering = false;
    s.displayResolutionDialog = 2;
    s.defaultIsFullScreen = true;
    s.runInBackground = true;
    s.resizableWindow = true;
    s.usePlayerLog = false;
    // The top bit is set, so the value does not fit a signed 32-bit int.
    s.xboxSpeechDB = 0x80000001u;
    // A single character leaves the string off a four-byte boundary. If writer and reader
    // disagreed on the padding, the fields after it would come back wrong.
    s.wiiLoadingScreenFileName = "x";
    s.m_SupportedAspectRatios.m_16_10 = false;
    s.iPhoneBundleIdentifier = "com.acme.skates";

    ScopedObject copy(Object::Produce(ClassID(PlayerSettings)));
    const PlayerSettings& r = RoundTrip(copy);
    EXPECT_EQ(r.companyName, "Acme");
    EXPECT_EQ(r.productName, "Rocket Skates");
    EXPECT_EQ(r.defaultCursor.instanceID, 1234);
    EXPECT_EQ(r.cursorHotspot.y, 4.0f);
    EXPECT_EQ(r.defaultScreenWidth, 1280);
    EXPECT_EQ(r.defaultScreenHeight, 720);
    EXPECT_EQ(r.m_RenderingPath, 2);
    EXPECT_EQ(r.m_ActiveColorSpace, 1);
    EXPECT_FALSE(r.m_MTRendering);
    EXPECT_EQ(r.displayResolutionDialog, 2);
    EXPECT_TRUE(r.defaultIsFullScreen);
    EXPECT_TRUE(r.runInBackground);
    EXPECT_TRUE(r.resizableWindow);
    EXPECT_FALSE(r.usePlayerLog);
    EXPECT_EQ(r.xboxSpeechDB, 0x80000001u);
    EXPECT_EQ(r.wiiLoadingScreenFileName, "x");
    EXPECT_FALSE(r.m_SupportedAspectRatios.m_16_10);
    // The neighbour of the cleared flag must still be true, which catches a shifted or swapped
    // ratio.
    EXPECT_TRUE(r.m_SupportedAspectRatios.m_16_9);
    EXPECT_EQ(r.iPhoneBundleIdentifier, "com.acme.skates");
}

TEST_F(PlayerSettingsTest, OldTargetResolutionsAreRenumbered)
{
    // 1 becomes 6 and 2 becomes 0, while 0, 3 and 6 stay. The results 6 and 0 map to themselves,
    // so reading a converted value again does not change it.
    struct
    {
        int stored, read;
    } const cases[] = {{1, 6}, {2, 0}, {0, 0}, {3, 3}, {6, 6}};
    for (const auto& c : cases)
    {
        // Patched into the stream, as stored data would carry it.
        dynamic_array<UInt8> data(kMemDynamicArray);
        ScopedObject copy(Object::Produce(ClassID(PlayerSettings)));
        // The three ints are defaultScreenOrientation, targetDevice and targetGlesGraphics, which
        // puts targetResolution at byte 16. A field inserted before it moves this offset.
        const size_t offset = 4 + 3 * 4; // AndroidProfiler and its padding, then three ints
        WriteObjectToVector(Settings(), &data);
        std::memcpy(data.data() + offset, &c.stored, 4);
        // No stored type tree is passed, so the renumbering has to depend on the value alone.
        ReadObjectFromVector(copy.get(), data);
        EXPECT_EQ(static_cast<PlayerSettings&>(*copy).targetResolution, c.read) << c.stored;
    }
}

TEST_F(PlayerSettingsTest, AspectRatios)
{
    // 1366 / 768 is about 1.7786 and 16 / 9 about 1.7778, so a named ratio matches with a
    // tolerance. 2560 / 1080 is about 2.37 and falls to Others. Others does not rescue a named
    // ratio that is off: 1024x768 is refused although Others is on.
    struct
    {
        const char* label;
        bool r4_3, r5_4, r16_10, r16_9, others;
        float width, height;
        bool allowed;
    } const cases[] = {
        {"5:4 allowed", false, true, false, false, false, 1280, 1024, true},
        {"5:4 refused", true, false, true, true, true, 1280, 1024, false},
        {"1366x768 is 16:9", false, false, false, true, false, 1366, 768, true},
        {"1366x768 refused with 16:9", true, true, true, false, true, 1366, 768, false},
        {"ultra-wide uses Others", false, false, false, false, true, 2560, 1080, true},
        {"ultra-wide refused", true, true, true, true, false, 2560, 1080, false},
        {"named ratios off refuse 4:3", false, false, false, false, true, 1024, 768, false},
        {"zero width answers Others", false, false, false, false, true, 0, 768, true},
        {"zero height answers Others", true, true, true, true, false, 1024, 0, false},
    };
    for (const auto& c : cases)
    {
        // The same object serves all cases, so each one sets all five flags and inherits nothing
        // from the case before.
        AspectRatios& ratios = Settings().m_SupportedAspectRatios;
        ratios.m_4_3 = c.r4_3;
        ratios.m_5_4 = c.r5_4;
        ratios.m_16_10 = c.r16_10;
        ratios.m_16_9 = c.r16_9;
        ratios.m_Others = c.others;
        EXPECT_EQ(Settings().IsAspectRatioAllowed(c.width, c.height), c.allowed) << c.label;
    }
}

TEST_F(PlayerSettingsTest, ConsistencyAndColorSpace)
{
    // The rendering path is clamped to 0..2 and the colour space to 0..1: -1 and -3 rise to 0, 3
    // drops to 2 and 5 to 1. The last case shows that valid values stay.
    struct
    {
        int path, space, pathAfter, spaceAfter;
    } const cases[] = {{-1, -3, 0, 0}, {3, 5, 2, 1}, {1, 1, 1, 1}};
    for (const auto& c : cases)
    {
        Settings().m_RenderingPath = c.path;
        Settings().m_ActiveColorSpace = c.space;
        Settings().CheckConsistency();
        EXPECT_EQ(Settings().m_RenderingPath, c.pathAfter);
        EXPECT_EQ(Settings().m_ActiveColorSpace, c.spaceAfter);
    }

    // Without sRGB support the answer is gamma whatever is stored.
    Settings().m_ActiveColorSpace = 1;
    GetGraphicsCaps().hasSRGBReadWrite = false;
    EXPECT_EQ(Settings().GetActiveColorSpace(), kGammaColorSpace);
    // The stored value is still 1; the capability alone turns the answer from gamma to linear.
    GetGraphicsCaps().hasSRGBReadWrite = true;
    EXPECT_EQ(Settings().GetActiveColorSpace(), kLinearColorSpace);

    // Loading sets the engine's colour space only while it is unset.
    SetActiveColorSpace(kUninitializedColorSpace);
    Settings().AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    // A different stored value for the second wake: linear surviving it shows that the first one
    // was not overwritten.
    Settings().m_ActiveColorSpace = 0;
    Settings().AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);

    // Waking checks the stored values first: the engine never receives a colour space other than 0
    // or 1.
    SetActiveColorSpace(kUninitializedColorSpace);
    // 5 is clamped to 1, hence linear below, and the path 9 to 2.
    Settings().m_ActiveColorSpace = 5;
    Settings().m_RenderingPath = 9;
    Settings().AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    EXPECT_EQ(Settings().m_RenderingPath, 2);
}

TEST_F(PlayerSettingsTest, OlderFieldNamesOfTheWebScreenSize)
{
    // Both differ from the defaults 960 and 600, so a field that was not matched on reading would
    // show.
    Settings().defaultScreenWidthWeb = 800;
    Settings().defaultScreenHeightWeb = 450;
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);
    TypeTree stored;
    GenerateTypeTree(Settings(), stored);
    // Renames the fields in the description only; the bytes and their order stay as written. Both
    // are direct children of the root, so one level is enough.
    for (TypeTree& field : stored.m_Children)
    {
        if (field.m_Name == "defaultScreenWidthWeb")
            field.m_Name = "defaultWebScreenWidth";
        else if (field.m_Name == "defaultScreenHeightWeb")
            field.m_Name = "defaultWebScreenHeight";
    }
    ScopedObject copy(Object::Produce(ClassID(PlayerSettings)));
    // This read is given the stored tree and so can see the old names. ReadObjectFromVector takes
    // no tree, and the renaming would go untested.
    SafeReadObject(*copy, stored, data, 0);
    EXPECT_EQ(static_cast<PlayerSettings&>(*copy).defaultScreenWidthWeb, 800);
    EXPECT_EQ(static_cast<PlayerSettings&>(*copy).defaultScreenHeightWeb, 450);
}

TEST_F(PlayerSettingsTest, RemapVisitsOnlyTheCursor)
{
    TypeTree tree;
    // Counts the references it is asked about and returns a changed ID, so the test can tell that
    // the result is written back: 10 becomes 11.
    struct Remap : GenerateIDFunctor
    {
        int visits = 0;
        SInt32 GenerateInstanceID(SInt32 oldID, TransferMetaFlags) override
        {
            ++visits;
            return oldID + 1;
        }
    } remap;
    Settings().defaultCursor.instanceID = 10;
    RemapPPtrTransfer transfer(0, true);
    // The transfer is handed the functor's address, so `remap` has to outlive its use, and it must
    // be set before the transfer runs.
    transfer.SetGenerateIDFunctor(&remap);
    Settings().VirtualRedirectTransfer(transfer);
    // defaultCursor is the one PPtr in the expected layout. Another reference field in the class
    // would raise this count.
    EXPECT_EQ(remap.visits, 1);
    EXPECT_EQ(Settings().defaultCursor.instanceID, 11);
}
