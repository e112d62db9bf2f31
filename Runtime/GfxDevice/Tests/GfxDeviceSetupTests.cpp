// Device selection: the command-line options, the player settings, the processor count and batch mode
// against the kinds and creation flags the choice tries, in order.

#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
typedef std::pair<int, UInt32> Attempt; // kind, creation flags

// Process-wide state shared by the cases: RecordAttempt appends to the first and looks kinds up in
// the second. PrepareSelection resets both, so a test that skips it must not rely on the attempts.
std::vector<Attempt> s_Attempts;
std::set<int> s_Available;

// Takes the place of the client device creator. The attempt is noted before the availability
// check, so refused kinds appear in the list too; the null result is what sends the selection on
// to its next kind. A device that is made reports the requested kind, which ExpectSelection
// compares with the expected one.
GfxDevice* RecordAttempt(GfxDeviceRenderer renderer, UInt32 flags)
{
    s_Attempts.push_back({renderer, flags});
    if (s_Available.count(renderer) == 0)
        return nullptr;
    return ENGINE_NEW(RecordingGfxDevice, kMemGfxDevice)(renderer);
}

void SetArguments(const std::vector<const char*>& options)
{
    // The first argument is the program's own name, so the options under test start at the second.
    std::vector<const char*> argv = {"player"};
    argv.insert(argv.end(), options.begin(), options.end());
    SetupArgv(int(argv.size()), argv.data());
}

// What the player's start-up does with the options before the graphics start.
void ParseOptionsAsThePlayerDoes()
{
    // Parsed options outlive a case. Without the reset, a kind or threading override from one row
    // would still hold in the next.
    ResetGfxDeviceOptions();
    ParseGfxDeviceOptions();
    // Runs after the parse so that the null device replaces whatever kind the options forced.
    if (IsBatchmode())
        SetForcedGfxRenderer(kGfxRendererNull);
}

// How a row fills the player settings: kNoSettings passes a null pointer, kSettingsMT turns on
// multithreaded rendering, kSettingsST turns it off, and kSettingsDX11MT turns on both it and the
// Direct3D 11 preference.
enum SettingsCase
{
    kNoSettings,
    kSettingsMT,
    kSettingsST,
    kSettingsDX11MT
};

// One row of the option table: the inputs of a start, the kinds RecordAttempt agrees to make, and
// the exact attempts expected, in order and with their flags.
struct SelectionCase
{
    const char* name;
    std::vector<const char*> options;
    int processors;
    SettingsCase settings;
    std::set<int> available;
    std::vector<Attempt> attempts;
    int chosen; // kind of the device set, -1 none
};

// Kinds count from 0 (OpenGL), so a negative value cannot be mistaken for one.
const int kNone = -1;
// Short names keep the table rows readable. An expected flag value of 0 stands for a client
// without a render thread, not for a direct device.
const UInt32 T = kGfxCreateThreaded, R = kGfxCreateReference, D = kGfxCreateDirect;

// Registering this makes a kind count as offered by the player, though calling it yields no
// device.
GfxDevice* NoDevice(UInt32)
{
    return nullptr;
}

// A player that offers Direct3D (the Winelib build) has its creators registered; the attempts are
// answered by RecordAttempt before they are reached.
struct PlayerWithDirect3D
{
    PlayerWithDirect3D()
    {
        RegisterRealGfxDeviceCreator(kGfxRendererD3D9, NoDevice);
        RegisterRealGfxDeviceCreator(kGfxRendererD3D11, NoDevice);
    }
    // The registry is process-wide. Clearing both entries lets later tests run as a player that
    // has no Direct3D.
    ~PlayerWithDirect3D()
    {
        RegisterRealGfxDeviceCreator(kGfxRendererD3D9, nullptr);
        RegisterRealGfxDeviceCreator(kGfxRendererD3D11, nullptr);
    }
};

// The command line and the kinds that can be made, before a selection.
void PrepareSelection(const std::vector<const char*>& options, const std::set<int>& available)
{
    SetArguments(options);
    ParseOptionsAsThePlayerDoes();
    // Cleared after parsing and right before the start, so the list holds the attempts of one
    // selection.
    s_Attempts.clear();
    s_Available = available;
}

// The kinds tried in order and the one set (kNone: none); the device is then taken down.
void ExpectSelection(const std::vector<Attempt>& attempts, int chosen, bool created)
{
    // Compares order, kinds and flags together: an extra retry or a stray flag fails the row even
    // when the right device is chosen.
    EXPECT_EQ(attempts, s_Attempts);
    EXPECT_EQ(chosen != kNone, created);
    EXPECT_EQ(chosen != kNone, IsGfxDevice());
    // The kind is read only when a device is set; for a failed start the checks above are enough.
    if (IsGfxDevice())
    {
        EXPECT_EQ(chosen, GetGfxDevice().GetRenderer());
    }
    // Done after failed starts as well, so that the next row begins with no device set.
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
}
} // namespace

TEST(GfxDeviceSetup, OptionTableChoosesKindAndFlags)
{
    // Kinds are numbers here: 0 OpenGL, 1 Direct3D 9, 2 Direct3D 11, 4 the null device, 7 and 8
    // OpenGL ES 1.1 and 2.0. The direct bit is added to the thread bit and does not replace it:
    // four processors with -force-gfx-direct give T | D, one processor gives D alone. In
    // "force-opengl absent" kind 0 is tried as the forced kind, then the default order 1, 0
    // follows with the same flags, so 0 appears twice.
    const SelectionCase cases[] = {
        // Default order on a multi-processor machine run by a human, with multithreaded rendering on.
        {"default, D3D9 present", {}, 4, kSettingsMT, {1}, {{1, T}}, 1},
        {"default, nothing present", {}, 4, kSettingsMT, {}, {{1, T}, {0, T}}, kNone},
        {"default falls back to OpenGL", {}, 4, kSettingsMT, {0}, {{1, T}, {0, T}}, 0},
        {"settings not loaded count as threaded", {}, 4, kNoSettings, {1}, {{1, T}}, 1},
        {"multithreaded rendering off", {}, 4, kSettingsST, {1}, {{1, 0}}, 1},
        {"Direct3D 11 setting tried first", {}, 4, kSettingsDX11MT, {1}, {{2, T}, {1, T}}, 1},
        {"Direct3D 11 setting, present", {}, 4, kSettingsDX11MT, {1, 2}, {{2, T}}, 2},
        // Processors and threading overrides.
        {"single processor: client without thread", {}, 1, kSettingsMT, {1}, {{1, 0}}, 1},
        {"single processor, force-gfx-mt", {"-force-gfx-mt"}, 1, kSettingsMT, {1}, {{1, T}}, 1},
        {"single processor, force-gfx-direct", {"-force-gfx-direct"}, 1, kSettingsMT, {1}, {{1, D}}, 1},
        {"force-gfx-st", {"-force-gfx-st"}, 4, kSettingsMT, {1}, {{1, 0}}, 1},
        {"force-gfx-mt with MT rendering off", {"-force-gfx-mt"}, 4, kSettingsST, {1}, {{1, T}}, 1},
        {"direct wins over mt", {"-force-gfx-mt", "-force-gfx-direct"}, 4, kSettingsMT, {1}, {{1, T | D}}, 1},
        {"direct wins over st", {"-force-gfx-st", "-force-gfx-direct"}, 4, kSettingsMT, {1}, {{1, T | D}}, 1},
        {"st wins over mt", {"-force-gfx-mt", "-force-gfx-st"}, 4, kSettingsMT, {1}, {{1, 0}}, 1},
        {"automated runs have no render thread", {"-automated"}, 4, kSettingsMT, {1}, {{1, 0}}, 1},
        // Forced kinds.
        {"force-d3d9", {"-force-d3d9"}, 4, kSettingsMT, {1}, {{1, T}}, 1},
        {"force-d3d11 keeps the client", {"-force-d3d11"}, 4, kSettingsMT, {2}, {{2, T}}, 2},
        {"force-d3d11 absent falls back", {"-force-d3d11"}, 4, kSettingsMT, {1}, {{2, T}, {1, T}}, 1},
        {"force-opengl is direct", {"-force-opengl"}, 4, kSettingsMT, {0}, {{0, T | D}}, 0},
        {"force-opengl absent keeps the direct bit",
         {"-force-opengl"},
         4,
         kSettingsMT,
         {},
         {{0, T | D}, {1, T | D}, {0, T | D}},
         kNone},
        {"force-opengl and force-d3d9",
         {"-force-opengl", "-force-d3d9"},
         4,
         kSettingsMT,
         {0, 1},
         {{0, T | D}},
         0},
        {"force-d3d9 and force-opengl",
         {"-force-d3d9", "-force-opengl"},
         4,
         kSettingsMT,
         {0, 1},
         {{0, T | D}},
         0},
        {"force-gles11", {"-force-gles11"}, 4, kSettingsMT, {7}, {{7, T | D}}, 7},
        {"force-gles20 direct despite MT", {"-force-gles20"}, 4, kSettingsMT, {8}, {{8, T | D}}, 8},
        {"last kind in test order wins",
         {"-force-gles20", "-force-d3d11", "-force-opengl"},
         4,
         kSettingsMT,
         {0, 2, 8},
         {{8, T | D}},
         8},
        {"kind options ignore letter case", {"-FORCE-OpenGL"}, 4, kSettingsMT, {0}, {{0, T | D}}, 0},
        {"force-d3d11 with force-gfx-direct",
         {"-force-d3d11", "-force-gfx-direct"},
         4,
         kSettingsMT,
         {2},
         {{2, T | D}},
         2},
        // Reference rasterizer.
        {"force-d3d9-ref present", {"-force-d3d9-ref"}, 4, kSettingsMT, {1}, {{1, T | R}}, 1},
        {"force-d3d9-ref absent ends the search",
         {"-force-d3d9-ref"},
         4,
         kSettingsMT,
         {0},
         {{1, T | R}},
         kNone},
        // Batch mode: the null device, made directly and without a thread.
        {"batchmode", {"-batchmode"}, 4, kSettingsMT, {4}, {{4, D}}, 4},
        {"batchmode with force-gfx-mt",
         {"-batchmode", "-force-gfx-mt"},
         4,
         kSettingsMT,
         {4},
         {{4, T | D}},
         4},
    };

    PlayerWithDirect3D direct3D;
    // The hook is process-wide, so the former creator is kept and put back after the loop; the
    // tests of the real creation path depend on that.
    ClientGfxDeviceCreator previous = SetClientGfxDeviceCreator(RecordAttempt);
    for (const SelectionCase& c : cases)
    {
        // Adds the row's name to failure messages, including those raised inside ExpectSelection.
        SCOPED_TRACE(c.name);
        PrepareSelection(c.options, c.available);
        GfxDevicePlayerSettings settings = {};
        // For kNoSettings these values are filled in but not used, because a null pointer is
        // passed below.
        settings.mtRendering = c.settings != kSettingsST;
        settings.useDX11 = c.settings == kSettingsDX11MT;
        // IsHumanControllingUs is asked after PrepareSelection has installed the row's arguments,
        // so that -automated can take effect: that row expects flags 0 on four processors, where
        // the default row expects T.
        const bool created = InitializeGfxDevice(c.settings == kNoSettings ? nullptr : &settings,
                                                 c.processors, IsHumanControllingUs());
        ExpectSelection(c.attempts, c.chosen, created);
    }
    SetClientGfxDeviceCreator(previous);
}

TEST(GfxDeviceSetup, OptionParserValues)
{
    SetArguments({"-force-gfx-st", "-force-gles11", "-force-d3d9-ref"});
    ResetGfxDeviceOptions();
    ParseGfxDeviceOptions();
    // The three options land in three separate values. The reference option raises its own flag
    // and leaves the forced kind at OpenGL ES.
    EXPECT_EQ(kGfxOverrideNonThreaded, GetGfxThreadingOverride());
    EXPECT_EQ(kGfxRendererOpenGLES, GetForcedGfxRenderer());
    EXPECT_TRUE(GetForceReferenceGfxDevice());

    // An empty command line after a full one shows that nothing is carried over; -1 is the forced
    // kind when none was asked for.
    SetArguments({});
    ResetGfxDeviceOptions();
    ParseGfxDeviceOptions();
    EXPECT_EQ(kGfxOverrideNone, GetGfxThreadingOverride());
    EXPECT_EQ(-1, GetForcedGfxRenderer());
    EXPECT_FALSE(GetForceReferenceGfxDevice());
}

TEST(GfxDeviceSetup, ReferenceFailureStopsWithItsMessage)
{
    PlayerWithDirect3D direct3D;
    ClientGfxDeviceCreator previous = SetClientGfxDeviceCreator(RecordAttempt);
    SetArguments({"-force-d3d9-ref"});
    ParseOptionsAsThePlayerDoes();
    // OpenGL could be made here, so the failed start below proves that a missing reference device
    // ends the search without a fallback.
    s_Available = {0};
    // The error messages of the process accumulate: earlier failed starts left theirs.
    const size_t before = GetErrorMessages().size();
    // Null settings are accepted and count as multithreaded rendering turned on.
    EXPECT_FALSE(InitializeGfxDevice(nullptr, 4, true));
    const std::string added = std::string(GetErrorMessages().c_str()).substr(before);
    EXPECT_NE(
        std::string::npos,
        added.find("Failed to initialize Direct3D 9 REF device.\r\nMake sure you have DX9 SDK installed."));
    // The reference message has to stand alone, without the general DirectX advice.
    EXPECT_EQ(std::string::npos, added.find("DirectX 9.0c"));
    SetClientGfxDeviceCreator(previous);
}

// A player without Direct3D (the Linux one) tries OpenGL and OpenGL ES only, and says why when a
// forced kind is not used. One device client at the most is made.
TEST(GfxDeviceSetup, PlayerWithoutDirect3DTriesOnlyItsOwnKinds)
{
    // Like SelectionCase, but with fixed processors and settings, and with the printed lines and
    // added error text compared in full.
    struct LinuxCase
    {
        const char* name;
        std::vector<const char*> options;
        std::set<int> available;
        std::vector<Attempt> attempts;
        int chosen;
        std::string log;         // the selection's own lines
        std::string addedErrors; // the error text it adds
    };
    // Two lines are expected: the forced kind as a number, then the reason it is not used. Kind 2
    // itself is never attempted, so the attempts in that row start at 0.
    const std::string forcingD3D11 = "Forcing GfxDevice: 2\nDirect3D 11 is offered by the Winelib player "
                                     "(GfxDeviceTests.exe.so); using OpenGL\n";
    // A missing OpenGL ES kind falls back to OpenGL with unchanged flags: {8, T | D} is followed
    // by {0, T | D}. Forced OpenGL is not repeated here, unlike in the table for the player with
    // Direct3D. The reference bit also stays on the OpenGL attempt, as {0, T | R} shows.
    const LinuxCase cases[] = {
        {"default: OpenGL behind the client", {}, {0}, {{0, T}}, 0, "", ""},
        {"force-d3d11", {"-force-d3d11"}, {0}, {{0, T}}, 0, forcingD3D11, ""},
        {"force-d3d9 with force-gfx-st",
         {"-force-d3d9", "-force-gfx-st"},
         {0},
         {{0, 0}},
         0,
         "Forcing GfxDevice: 1\nDirect3D 9 is offered by the Winelib player (GfxDeviceTests.exe.so); using "
         "OpenGL\n",
         ""},
        {"force-d3d9-ref",
         {"-force-d3d9-ref"},
         {0},
         {{0, T | R}},
         0,
         "Direct3D 9 is offered by the Winelib player (GfxDeviceTests.exe.so); using OpenGL\n",
         ""},
        {"force-gles20 made", {"-force-gles20"}, {0, 8}, {{8, T | D}}, 8, "Forcing GfxDevice: 8\n", ""},
        {"force-gles20 missing",
         {"-force-gles20"},
         {0},
         {{8, T | D}, {0, T | D}},
         0,
         "Forcing GfxDevice: 8\nOpenGL ES 2.0 initialization failed, trying OpenGL\n",
         ""},
        {"force-gles11 missing",
         {"-force-gles11"},
         {0},
         {{7, T | D}, {0, T | D}},
         0,
         "Forcing GfxDevice: 7\nOpenGL ES 1.1 initialization failed, trying OpenGL\n",
         ""},
        {"nothing works",
         {},
         {},
         {{0, T}},
         kNone,
         "Failed to initialize OpenGL.\n",
         "Failed to initialize OpenGL."},
        {"forced OpenGL is tried once",
         {"-force-opengl"},
         {},
         {{0, T | D}},
         kNone,
         "Forcing GfxDevice: 0\nFailed to initialize OpenGL.\n",
         "Failed to initialize OpenGL."},
        {"Direct3D 11 setting", {}, {0}, {{0, T}}, 0, "", ""},
    };

    // No PlayerWithDirect3D object is made in this test; the empty registry is what makes kinds 1
    // and 2 unavailable to the selection.
    ClientGfxDeviceCreator previous = SetClientGfxDeviceCreator(RecordAttempt);
    for (const LinuxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrepareSelection(c.options, c.available);
        // The Direct3D 11 preference is switched on by comparing the row's name, so renaming that
        // row means changing this text too. The row expects the preference to be passed over
        // without a log line.
        GfxDevicePlayerSettings settings = {true, std::string(c.name) == "Direct3D 11 setting"};
        const size_t errorsBefore = GetErrorMessages().size();
        // Started after the options are parsed and stopped before the other checks, so the text
        // holds just what InitializeGfxDevice prints.
        StdoutCapture capture;
        const bool created = InitializeGfxDevice(&settings, 4, true);
        EXPECT_EQ(c.log, capture.Stop());
        // The error text is "\r\n"-separated; what this start added follows the earlier starts' text.
        std::string added = std::string(GetErrorMessages().c_str()).substr(errorsBefore);
        // A message that follows earlier ones begins with the separator, while the first in the
        // process does not. Dropping it makes the result independent of test order: "\r\nFailed to
        // initialize OpenGL." becomes "Failed to initialize OpenGL.".
        if (added.compare(0, 2, "\r\n") == 0)
            added.erase(0, 2);
        EXPECT_EQ(c.addedErrors, added);
        ExpectSelection(c.attempts, c.chosen, created);
    }
    SetClientGfxDeviceCreator(previous);
}

// Through the real creation path: this program registers neither Direct3D nor OpenGL, so a windowed
// start fails with the OpenGL message alone; batch mode gets the null device.
TEST(GfxDeviceSetup, WindowedStartWithoutDeviceFails)
{
    // Needs the client creator and the registry as the earlier tests restored them; a leftover
    // RecordAttempt would answer in place of the real path.
    SetArguments({});
    ParseOptionsAsThePlayerDoes();
    const size_t before = GetErrorMessages().size();
    EXPECT_FALSE(InitializeGfxDevice(nullptr, 1, true));
    EXPECT_FALSE(IsGfxDevice());
    const std::string added = std::string(GetErrorMessages().c_str()).substr(before);
    EXPECT_NE(std::string::npos, added.find("Failed to initialize OpenGL."));
    EXPECT_EQ(std::string::npos, added.find("DirectX 9.0c"));
}

TEST(GfxDeviceSetup, BatchModeCreatesTheNullDeviceDirectly)
{
    SetArguments({"-batchmode"});
    ParseOptionsAsThePlayerDoes();
    // Stops the test on failure, since the lines below use the device. Batch mode has already
    // forced the null kind during parsing, so no settings are needed.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(kGfxRendererNull, GetGfxDevice().GetRenderer());
    // With a client in front, these would be two different objects.
    EXPECT_EQ(&GetGfxDevice(), &GetRealGfxDevice()); // no client in front
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDeviceSetup, CreateRealGfxDeviceKinds)
{
    // Kinds that name no device of this program, and kinds whose device this build lacks.
    for (int kind : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(nullptr, CreateRealGfxDevice(GfxDeviceRenderer(kind), 0)) << kind;

    // Kind 4 is left out of the loop above because it is the one this program can make.
    GfxDevice* null = CreateRealGfxDevice(kGfxRendererNull, 0);
    ASSERT_NE(nullptr, null);
    EXPECT_EQ(kGfxRendererNull, null->GetRenderer());
    // The device was never installed with SetGfxDevice, so DestroyGfxDevice would not reach it;
    // the test owns it and frees it under the graphics device label.
    DeleteWithLabel(null, kMemGfxDevice);
}

namespace
{
// Indexed by renderer kind. The creators below store the flags they receive here and return null,
// as no device is needed to check them.
UInt32 s_RealFlags[16];
GfxDevice* RecordD3D9Flags(UInt32 realFlags)
{
    s_RealFlags[kGfxRendererD3D9] = realFlags;
    return nullptr;
}
GfxDevice* RecordD3D11Flags(UInt32 realFlags)
{
    s_RealFlags[kGfxRendererD3D11] = realFlags;
    return nullptr;
}
} // namespace

TEST(GfxDeviceSetup, OnlyDirect3D9IsToldAboutTheReferenceRasterizer)
{
    RegisterRealGfxDeviceCreator(kGfxRendererD3D9, RecordD3D9Flags);
    RegisterRealGfxDeviceCreator(kGfxRendererD3D11, RecordD3D11Flags);
    // A marker neither creator is expected to receive. Without it, the 0 expected for Direct3D 11
    // could be just the array's initial value, and a creator that was not called would go
    // unnoticed.
    s_RealFlags[kGfxRendererD3D9] = s_RealFlags[kGfxRendererD3D11] = 99;
    // Both calls pass the same flag value 1: Direct3D 9 receives it unchanged, Direct3D 11
    // receives 0.
    CreateRealGfxDevice(kGfxRendererD3D9, 1);
    CreateRealGfxDevice(kGfxRendererD3D11, 1);
    EXPECT_EQ(1u, s_RealFlags[kGfxRendererD3D9]);
    EXPECT_EQ(0u, s_RealFlags[kGfxRendererD3D11]);
    // Unregistered by hand, since this test installs its own creators without the
    // PlayerWithDirect3D guard.
    RegisterRealGfxDeviceCreator(kGfxRendererD3D9, nullptr);
    RegisterRealGfxDeviceCreator(kGfxRendererD3D11, nullptr);
}
