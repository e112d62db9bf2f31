// The sample game's own script as the player runs it: it reports the clocks and the input, adds level 1
// by index through Application after a few seconds, and quits through Application.Quit when
// Escape is pressed (the player then ends its message loop with exit code 0).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/MovieTexture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdarg>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string s_ScriptLog;

void RecordScriptLog(LogType, const char* format, va_list arguments)
{
    char line[2048];
    vsnprintf(line, sizeof(line), format, arguments);
    s_ScriptLog += line;
    s_ScriptLog += '\n';
}

bool ScriptLogged(const char* text)
{
    return s_ScriptLog.find(text) != std::string::npos;
}

// The managed runtime of the sample game's data folder, loaded as the player loads it before the engine
// starts: the game's scripts then run in the tests below.
void LoadSampleGameManagedRuntime()
{
    const EngineString data = SAMPLE_GAME_DATA_FOLDER;
    EngineStringArray searchPaths;
    searchPaths.push_back(data + "/Managed");
    searchPaths.push_back(data + "/Mono");
    LoadManagedRuntime(searchPaths, data + "/Mono/etc", data + "/Mono/libmono-2.0.so", nullptr, 0);
}

// A test whose body runs with the game's scripts on the sample game, in a process of its own.
#define SAMPLE_GAME_SCRIPT_TEST(suite, name)                                                                 \
    void suite##_##name##_WithScripts();                                                                     \
    TEST(suite, name)                                                                                        \
    {                                                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                      \
        EXPECT_EXIT((LoadSampleGameManagedRuntime(), std::_Exit(RunOnSampleGame(&suite##_##name##_WithScripts, true))), \
                    testing::ExitedWithCode(0), "");                                                         \
    }                                                                                                        \
    void suite##_##name##_WithScripts()

const int kEscapeFrame = 30;
// A game that does not quit on Escape is interrupted this many frames later (and the test fails).
const int kFramesAllowedAfterEscape = 300;
const int kEscapeKeyCode = 27;
int s_Frames = 0;

// Before the frame's scripts run: Escape goes down in frame kEscapeFrame.
void PressEscapeInItsFrame(Object*, void*)
{
    ++s_Frames;
    if (s_Frames == kEscapeFrame)
        GetInputManager().SetKeyState(kEscapeKeyCode, true);
    if (s_Frames == kEscapeFrame + kFramesAllowedAfterEscape)
        raise(SIGINT);
}

SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, EscapeQuitsThroughApplicationQuitWithExitCodeZero)
{
    AddLogListener(RecordScriptLog);
    BatchModeWindow* window = CreateBatchModeWindow("Sample Game");
    ASSERT_NE(nullptr, window);
    InstallCloseSignalHandlers();
    s_Frames = 0;
    GetDelayedCallManager().CallDelayed(PressEscapeInItsFrame, GetTimeManager().GetInstanceID(), 0.0f, nullptr, 1e-6f,
                                        nullptr, DelayedCallManager::kRunStartupFrame);
    gPlayerRunning = true;
    EXPECT_EQ(0, PlayerMessageLoop());
    EXPECT_TRUE(gPlayerQuitting);
    EXPECT_FALSE(gPlayerRunning);
    EXPECT_EQ(s_Frames, kEscapeFrame);
    EXPECT_TRUE(ScriptLogged("Sample game: Escape pressed, quitting")) << s_ScriptLog;
    EXPECT_TRUE(ScriptLogged("Sample game: frame 1 time ")) << s_ScriptLog;
    signal(SIGINT, SIG_DFL);
    window->Destroy();
}

// Without Escape the game runs on: level 1 is added to level 0 a few seconds in, and level 0 plays on.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, LevelOneIsAddedByIndexAfterAFewSecondsAndTheGameRunsOn)
{
    AddLogListener(RecordScriptLog);
    for (int frame = 0; frame < 600 && FindGameObject("Level 1 Marker") == nullptr; ++frame)
        EXPECT_TRUE(PlayerLoop(true));
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(PlayerLoop(true));
    EXPECT_TRUE(ScriptLogged("Sample game: loading level 1 of 2")) << s_ScriptLog;
    EXPECT_TRUE(ScriptLogged("Sample game: level 1 added to level 0")) << s_ScriptLog;
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_FALSE(GetInputManager().GetShouldQuit());
    EXPECT_NE(FindGameObject("Second Level Ground"), nullptr);
    EXPECT_NE(FindGameObject("Level 1 Marker"), nullptr);
    EXPECT_NE(FindGameObject("Director"), nullptr);
    EXPECT_NE(FindGameObject("Player"), nullptr);
}

// "Nav Walker" walks on level 0's baked navigation mesh from right of "Nav Block" to left of it: every
// position it logs keeps clear of the block by its radius (within the mesh's cell of 0.1), and it
// arrives within its stopping distance. The mesh itself has no surface within the radius of the block
// and has it everywhere else near the walker's way.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, NavWalkerWalksRoundTheBlockAndArrives)
{
    AddLogListener(RecordScriptLog);
    GetTimeManager().SetCaptureFramerate(50);
    for (int frame = 0; frame < 500 && !ScriptLogged("Nav Walker: arrived"); ++frame)
        ASSERT_TRUE(PlayerLoop(true));
    const float kRadius = 0.3f, kBlockX = 3.0f, kBlockZ = 5.0f, kBlockHalf = 0.5f, kCell = 0.1f;
    auto clearance = [&](float x, float z)
    {
        const float dx = std::max(std::fabs(x - kBlockX) - kBlockHalf, 0.0f);
        const float dz = std::max(std::fabs(z - kBlockZ) - kBlockHalf, 0.0f);
        return std::sqrt(dx * dx + dz * dz);
    };
    int positions = 0;
    float arrivedX = 0.0f, arrivedY = 0.0f, arrivedZ = 0.0f, remaining = -1.0f;
    bool passed = false;
    std::istringstream lines(s_ScriptLog);
    for (std::string line; std::getline(lines, line);)
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (std::sscanf(line.c_str(), "Nav Walker: at %f %f %f", &x, &y, &z) == 3)
        {
            ++positions;
            EXPECT_GE(clearance(x, z), kRadius - kCell) << line;
            passed |= x < kBlockX;
        }
        std::sscanf(line.c_str(), "Nav Walker: arrived at %f %f %f, %f to go", &arrivedX, &arrivedY, &arrivedZ,
                    &remaining);
    }
    EXPECT_GE(positions, 3) << s_ScriptLog;
    EXPECT_TRUE(passed) << s_ScriptLog;
    ASSERT_GE(remaining, 0.0f) << s_ScriptLog;
    EXPECT_LE(remaining, 0.1f);
    EXPECT_LE(std::hypot(arrivedX - 2.0f, arrivedZ - kBlockZ), 0.1f + kCell);

    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    ASSERT_NE(settings, nullptr);
    const NavMesh* mesh = settings->GetNavMesh();
    ASSERT_NE(mesh, nullptr);
    LayerFilter filter;
    NavMeshQueryHit hit;
    for (const Vector3f point : {Vector3f(1.8f, 0, 5), Vector3f(4.2f, 0, 5), Vector3f(3, 0, 6.2f), Vector3f(3, 0, 3.8f)})
    {
        EXPECT_TRUE(mesh->SamplePosition(point, hit, filter, 0.1f)) << point.x << " " << point.z;
        EXPECT_LE(hit.distance, 0.051f) << point.x << " " << point.z;
    }
    for (const Vector3f point : {Vector3f(3, 0, 5), Vector3f(2.35f, 0, 5), Vector3f(3, 0, 5.65f)})
        EXPECT_FALSE(mesh->SamplePosition(point, hit, filter, 0.05f)) << point.x << " " << point.z;
}

// Level 1 brings "Walker": its script walks it up four steps of 0.25 m on SimpleMove, logging each step
// it comes to stand on, and through a hinged door it pushes open from OnControllerColliderHit, logging
// the door's angle when it stops. It brings cloth too: "Drape", dropped over a crate, settles on its top
// with its free edges hanging below (its script logs where its particles lie, read through the cloth's
// vertices), and "Flag" keeps waving on its pole.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, WalkerClimbsTheStepsAndPushesTheDoorOpenBesideTheCloth)
{
    AddLogListener(RecordScriptLog);
    GetTimeManager().SetCaptureFramerate(50);
    for (int frame = 0; frame < 750 && !ScriptLogged("Door: open at"); ++frame)
        ASSERT_TRUE(PlayerLoop(true));
    std::vector<float> heights;
    float angle = 0.0f;
    std::istringstream lines(s_ScriptLog);
    for (std::string line; std::getline(lines, line);)
    {
        int step = 0;
        float height = 0.0f;
        if (std::sscanf(line.c_str(), "Walker: step %d at y=%f", &step, &height) == 2)
        {
            EXPECT_EQ(size_t(step), heights.size() + 1) << line;
            heights.push_back(height);
        }
        std::sscanf(line.c_str(), "Door: open at %f degrees", &angle);
    }
    ASSERT_EQ(4u, heights.size()) << s_ScriptLog;
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i], 0.25f * float(i + 1), 0.02f) << i;
    EXPECT_GT(angle, 60.0f);
    const GameObject* door = FindGameObject("Door");
    ASSERT_NE(nullptr, door);
    EXPECT_NEAR(std::fabs(door->QueryComponent<HingeJoint>()->GetAngle()), angle, 5.0f);

    float lowest = 0.0f, highest = 0.0f, edges = 0.0f, crateTop = 0.0f;
    const size_t drape = s_ScriptLog.find("Drape: ");
    ASSERT_NE(drape, std::string::npos) << s_ScriptLog;
    ASSERT_EQ(std::sscanf(s_ScriptLog.c_str() + drape, "Drape: top %f %f edges %f crate top %f", &lowest, &highest,
                          &edges, &crateTop),
              4)
        << s_ScriptLog.substr(drape, 100);
    const GameObject* drapeObject = FindGameObject("Drape");
    ASSERT_NE(nullptr, drapeObject);
    // Resting on the top: no deeper than the cloth's thickness, no higher than twice it (the cloth's
    // margin and its bend over the edges).
    const float thickness = drapeObject->QueryComponent<InteractiveCloth>()->GetThickness();
    EXPECT_GE(lowest, crateTop - thickness);
    EXPECT_LE(highest, crateTop + 2.0f * thickness);
    EXPECT_LT(edges, crateTop);

    const GameObject* flagObject = FindGameObject("Flag");
    ASSERT_NE(nullptr, flagObject);
    const InteractiveCloth& flag = *flagObject->QueryComponent<InteractiveCloth>();
    const std::vector<Vector3f> before = flag.GetVertices();
    for (int frame = 0; frame < 25; ++frame)
        ASSERT_TRUE(PlayerLoop(true));
    float moved = 0.0f;
    for (size_t i = 0; i < before.size(); ++i)
        moved = std::max(moved, Magnitude(flag.GetVertices()[i] - before[i]));
    EXPECT_GT(moved, 0.05f);
}

// The game's RenderObjectReporter hears OnRenderObject from every camera of every frame: as many calls a
// frame as the level has cameras, the one drawing into the window and the two drawing into render
// textures (the graphics showcase's and the shadow view's).
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, OnRenderObjectIsCalledOncePerCameraEachFrame)
{
    AddLogListener(RecordScriptLog);
    // Not in batch mode: batch mode renders nothing.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(PlayerLoop(false));
    ASSERT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());
    ASSERT_EQ(2u, GetRenderManager().GetOffscreenCameras().size());
    const size_t cameras = 3;
    int reported = 0;
    for (int frame = 1; frame <= 4; ++frame)
    {
        const std::string line =
            "Sample game: OnRenderObject called " + std::to_string(cameras) + " times in frame " + std::to_string(frame) + "\n";
        reported += ScriptLogged(line.c_str());
    }
    EXPECT_EQ(4, reported) << s_ScriptLog;
    EXPECT_FALSE(ScriptLogged("Sample game: OnRenderObject called 0 times")) << s_ScriptLog;
    EXPECT_FALSE(ScriptLogged("Sample game: OnRenderObject called 2 times")) << s_ScriptLog;
    EXPECT_FALSE(ScriptLogged("Sample game: OnRenderObject called 4 times")) << s_ScriptLog;
}

// The game's PrimitiveRow script makes each primitive through GameObject.CreatePrimitive: the built-in
// mesh, a collider that fits it and the default material; a number that names no type makes nothing.
// The procedural quad's texture is generated while level 0 loads, in its first tint (1, 0.5, 0); one
// second in its script sets the tint to green and rebuilds it: the same ramp and noise then show in green
// alone, and the script logs once the material no longer processes.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, TheProceduralQuadIsRegeneratedGreenWhenItsScriptChangesTheTint)
{
    AddLogListener(RecordScriptLog);
    GameObject* quad = FindGameObject("Procedural Quad");
    ASSERT_NE(quad, nullptr);
    const MeshRenderer* renderer = quad->QueryComponent<MeshRenderer>();
    ProceduralMaterial* material = dynamic_pptr_cast<ProceduralMaterial>(renderer->GetMaterial(0));
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetTextures().size(), 1u);
    ProceduralTexture* texture = material->GetTextures()[0];
    EXPECT_TRUE(texture->HasBeenGenerated());
    const int side = 64;
    std::vector<ColorRGBA32> before(side * side), after(side * side);
    ASSERT_TRUE(texture->GetPixels32(side, side, before.data()));
    for (int frame = 0; frame < 600 && !ScriptLogged("Procedural: texture regenerated"); ++frame)
        EXPECT_TRUE(PlayerLoop(true));
    EXPECT_TRUE(ScriptLogged("Procedural: tint set to green, rebuilding")) << s_ScriptLog;
    EXPECT_TRUE(ScriptLogged("Procedural: texture regenerated")) << s_ScriptLog;
    ASSERT_TRUE(texture->GetPixels32(side, side, after.data()));
    int lit = 0;
    for (int i = 0; i < side * side; ++i)
    {
        EXPECT_NEAR(before[i].g, before[i].r / 2, 1) << i;
        EXPECT_EQ(before[i].b, 0) << i;
        EXPECT_EQ(after[i].r, 0) << i;
        EXPECT_EQ(after[i].g, before[i].r) << i;
        EXPECT_EQ(after[i].b, 0) << i;
        lit += after[i].g > 0 ? 1 : 0;
    }
    EXPECT_GT(lit, side * side / 2);
}

SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, CreatePrimitiveMakesEachPrimitiveWithMeshColliderAndMaterial)
{
    AddLogListener(RecordScriptLog);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(PlayerLoop(true));
    EXPECT_TRUE(ScriptLogged("Primitives: type 5 makes none")) << s_ScriptLog;
    struct Expected
    {
        const char* name;
        const char* mesh;
        int colliderClassID;
    };
    const Expected primitives[] = {{"Sphere", "New-Sphere.fbx", ClassID(SphereCollider)},
                                   {"Capsule", "New-Capsule.fbx", ClassID(CapsuleCollider)},
                                   {"Cylinder", "New-Cylinder.fbx", ClassID(CapsuleCollider)},
                                   {"Cube", "Cube.fbx", ClassID(BoxCollider)},
                                   {"Plane", "New-Plane.fbx", ClassID(MeshCollider)}};
    for (const Expected& expected : primitives)
    {
        GameObject* primitive = FindGameObject(expected.name);
        ASSERT_NE(primitive, nullptr) << expected.name;
        EXPECT_TRUE(primitive->IsActive()) << expected.name;
        const MeshFilter* filter = primitive->QueryComponent<MeshFilter>();
        ASSERT_NE(filter, nullptr) << expected.name;
        ASSERT_NE(filter->GetSharedMesh(), nullptr) << expected.name;
        EXPECT_STREQ(filter->GetSharedMesh()->GetName(), expected.mesh);
        Component* collider = primitive->QueryComponentImplementation(expected.colliderClassID);
        ASSERT_NE(collider, nullptr) << expected.name;
        const MeshRenderer* renderer = primitive->QueryComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << expected.name;
        ASSERT_EQ(renderer->GetMaterialCount(), 1) << expected.name;
        const Material* material = renderer->GetMaterial(0);
        ASSERT_NE(material, nullptr) << expected.name;
        EXPECT_STREQ(material->GetName(), "Default-Diffuse") << expected.name;
        if (expected.colliderClassID == ClassID(CapsuleCollider))
        {
            EXPECT_EQ(static_cast<CapsuleCollider*>(collider)->GetHeight(), 2.0f) << expected.name;
        }
        if (expected.colliderClassID == ClassID(MeshCollider))
        {
            // The mesh collider was reset after the mesh was set: it takes the filter's mesh.
            const Mesh* colliderMesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
            EXPECT_EQ(colliderMesh, filter->GetSharedMesh());
        }
    }
    // The box was reset after its mesh was set: it fits the unit cube.
    const BoxCollider* box = FindGameObject("Cube")->QueryComponent<BoxCollider>();
    EXPECT_EQ(box->GetSize(), Vector3f(1, 1, 1));
}

// A wrapper that names a stored object not loaded yet (no cached pointer, only its instance ID): the
// binding loads the object from its file and goes on.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, AStoredObjectNotLoadedYetIsLoadedByItsBinding)
{
    // Level 1's ground, in the file "level0", which level 0 does not load.
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("level0", 1);
    ASSERT_NE(instanceID, 0);
    ASSERT_EQ(Object::IDToPointer(instanceID), nullptr);
    MonoObject* wrapper = ScriptingObjectNew(GetEngineClass("Object"));
    SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    ScriptingInvocation getName("ZeltaEngine", "Object", "get_name");
    getName.object = wrapper;
    MonoObject* exception = nullptr;
    MonoObject* name = getName.InvokeWithException(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(reinterpret_cast<MonoString*>(name)), "Second Level Ground");
    EXPECT_NE(Object::IDToPointer(instanceID), nullptr);
}

// The GUI's default skin is the built-in "GameSkin/GameSkin.guiskin": the engine assembly's GUISkin with
// the bordered backgrounds the build drew, looked up once; every control's style has them.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, TheGameSkinIsTheBuiltInResourceWithItsBorderedBackgrounds)
{
    ScriptingInvocation loadSkin("ZeltaEngine", "GUIUtility", "Internal_LoadSkin");
    loadSkin.arguments.AddInt(0);
    MonoObject* exception = nullptr;
    MonoObject* skin = loadSkin.InvokeWithException(&exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(skin, nullptr);
    MonoClass* skinClass = mono_object_get_class(skin);
    EXPECT_STREQ(mono_class_get_name(skinClass), "GUISkin");
    EXPECT_EQ(loadSkin.InvokeWithException(&exception), skin);

    struct StyleCase
    {
        const char* field;
        const char* normal;  // the normal state's background, "" for none
        const char* onHover; // the on-hover state's background
        int borderLeft, borderTop;
    };
    const StyleCase cases[] = {
        {"box", "box", "box", 6, 6},
        {"label", "", "", 0, 0},
        {"button", "button", "button on hover", 6, 6},
        {"toggle", "toggle", "toggle on hover", 14, 14},
        {"textField", "textfield", "textfield on", 3, 3},
        {"window", "window", "window on", 8, 18},
        {"textArea", "textfield", "textfield on", 3, 3},
        {"horizontalSlider", "horizontalslider", "horizontalslider", 3, 0},
        {"horizontalSliderThumb", "slider thumb", "slidert humb hover", 4, 4},
        {"verticalSlider", "verticalslider", "verticalslider", 0, 3},
        {"verticalSliderThumb", "slider thumb", "slidert humb hover", 4, 4},
        {"horizontalScrollbar", "horizontal scrollbar", "horizontal scrollbar", 4, 4},
        {"horizontalScrollbarThumb", "horizontal scrollbar thumb", "horizontal scrollbar thumb", 4, 4},
        {"verticalScrollbar", "vertical scrollbar", "vertical scrollbar", 4, 4},
        {"verticalScrollbarThumb", "vertical scrollbar thumb", "vertical scrollbar thumb", 4, 4},
        {"scrollView", "", "", 0, 0}};
    auto backgroundName = [](const GUIStyleState& state) -> std::string {
        const Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Object*>(state.m_Background));
        return texture != nullptr ? texture->GetName() : "";
    };
    for (const StyleCase& style : cases)
    {
        SCOPED_TRACE(style.field);
        MonoObject* managedStyle = nullptr;
        mono_field_get_value(skin, mono_class_get_field_from_name(skinClass, style.field), &managedStyle);
        ASSERT_NE(managedStyle, nullptr);
        const GUIStyle* native =
            static_cast<const GUIStyle*>(GetNativePointerFromScriptingObject(managedStyle));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(backgroundName(native->m_Normal), style.normal);
        EXPECT_EQ(backgroundName(native->m_OnHover), style.onHover);
        EXPECT_EQ(native->m_Border.m_Left, style.borderLeft);
        EXPECT_EQ(native->m_Border.m_Top, style.borderTop);
        EXPECT_EQ(native->m_Normal.m_TextColor, ColorRGBAf(1, 1, 1, 1));
    }
}
} // namespace

// The movie quad of level 0: its script starts the movie, looping, and the pictures advance on past
// the end of its 12 pictures. The movie's sound plays from the quad's audio source, so the movie clock
// follows the sound the mixer has taken, in real time: the loop runs until the movie started over.
SAMPLE_GAME_SCRIPT_TEST(SampleGameScript, TheQuadsMovieLoopsWithItsPicturesAdvancing)
{
    AddLogListener(RecordScriptLog);
    std::vector<Object*> movies;
    Object::FindObjectsOfType(ClassID(MovieTexture), &movies);
    ASSERT_EQ(movies.size(), 1u);
    MovieTexture& movie = *static_cast<MovieTexture*>(movies[0]);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int pictures = 0;
    while (pictures < 14 && std::chrono::steady_clock::now() < giveUp)
    {
        ASSERT_TRUE(PlayerLoop(true));
        pictures += movie.DidUpdateThisFrame() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ScriptLogged("Movie: playing 1.5 s, looping")) << s_ScriptLog;
    EXPECT_TRUE(movie.IsPlaying()) << "a looping movie plays on past its end";
    EXPECT_GE(pictures, 14) << "the 12 pictures, then the movie started over";
}
