/*
 * Keeps a sorted list of the built-in resources and turns a name and class into a loaded object.
 * Registration records the path of the resources file, gets an instance ID from the persistent
 * manager for each table row, and sorts the list once at the end. A lookup runs a binary search
 * over that order, dereferences the stored instance ID and checks the class of what comes back.
 * Entries that failed are remembered in a locked set. The list itself has no lock, so registration
 * has to finish before other threads do lookups.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/MissingBuiltinResources.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kBuiltinResourcePath = "Library/zelta default resources";

BuiltinResourceManager* s_BuiltinResourceManager = nullptr;

// Does nothing when the instance exists, because two paths lead here: the start-up callback and
// GetBuiltinResourceManager. Whichever runs first makes the instance, so an early caller does not
// depend on the start-up order.
void InitializeBuiltinResourceManager()
{
    if (s_BuiltinResourceManager == nullptr)
        s_BuiltinResourceManager = ENGINE_NEW(BuiltinResourceManager, kMemResource)();
}

void CleanupBuiltinResourceManager()
{
    ENGINE_DELETE(s_BuiltinResourceManager, kMemResource);
}

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairResourceLookup, InitializeBuiltinResourceManager,
                                        CleanupBuiltinResourceManager);

// The class is given as text and becomes a class ID only in RegisterResource, so the table can
// stay constant data.
struct BuiltinResourceRow
{
    // Combined with the path of the resources file to get the instance ID, so changing it makes
    // the row refer to another object.
    int localIdentifier;
    // Part of the lookup key: callers must pass it whole, with folders and extension, as in
    // "GameSkin/box.png".
    const char* name;
    const char* className;
};

// The contents of the built-in resources file, in registration order.
// clang-format off
const BuiltinResourceRow kBuiltinResources[] = {
    {6, "Normal-VertexLit.shader", "Shader"}, {1, "Normal-DiffuseFast.shader", "Shader"},
    {7, "Normal-Diffuse.shader", "Shader"}, {2, "Normal-Bumped.shader", "Shader"},
    {3, "Normal-Glossy.shader", "Shader"}, {4, "Normal-BumpSpec.shader", "Shader"},
    {5, "Normal-DiffuseDetail.shader", "Shader"}, {14, "Illumin-VertexLit.shader", "Shader"},
    {10, "Illumin-Diffuse.shader", "Shader"}, {11, "Illumin-Bumped.shader", "Shader"},
    {12, "Illumin-Glossy.shader", "Shader"}, {13, "Illumin-BumpSpec.shader", "Shader"},
    {24, "Reflect-VertexLit.shader", "Shader"}, {25, "Reflect-BumpNolight.shader", "Shader"},
    {20, "Reflect-Diffuse.shader", "Shader"}, {21, "Reflect-Bumped.shader", "Shader"},
    {26, "Reflect-BumpVertexLit.shader", "Shader"}, {22, "Reflect-Glossy.shader", "Shader"},
    {23, "Reflect-BumpSpec.shader", "Shader"}, {34, "Alpha-VertexLit.shader", "Shader"},
    {30, "Alpha-Diffuse.shader", "Shader"}, {31, "Alpha-Bumped.shader", "Shader"},
    {32, "Alpha-Glossy.shader", "Shader"}, {33, "Alpha-BumpSpec.shader", "Shader"},
    {50, "AlphaTest-VertexLit.shader", "Shader"}, {51, "AlphaTest-Diffuse.shader", "Shader"},
    {52, "AlphaTest-Bumped.shader", "Shader"}, {53, "AlphaTest-Glossy.shader", "Shader"},
    {54, "AlphaTest-BumpSpec.shader", "Shader"}, {8, "Normal-Parallax.shader", "Shader"},
    {9, "Normal-ParallaxSpec.shader", "Shader"}, {15, "Illumin-Parallax.shader", "Shader"},
    {16, "Illumin-ParallaxSpec.shader", "Shader"}, {27, "Reflect-Parallax.shader", "Shader"},
    {28, "Reflect-ParallaxSpec.shader", "Shader"}, {35, "Alpha-Parallax.shader", "Shader"},
    {36, "Alpha-ParallaxSpec.shader", "Shader"}, {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"}, {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"}, {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"}, {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"}, {68, "Internal-Clear.shader", "Shader"},
    {100, "Decal.shader", "Shader"}, {101, "Flare.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"}, {103, "skybox cubed.shader", "Shader"},
    {104, "skybox.shader", "Shader"}, {105, "Internal-Halo.shader", "Shader"},
    {200, "Particle Add.shader", "Shader"}, {201, "Particle AddMultiply.shader", "Shader"},
    {202, "Particle AddSmooth.shader", "Shader"}, {203, "Particle Alpha Blend.shader", "Shader"},
    {205, "Particle Multiply.shader", "Shader"}, {206, "Particle MultiplyDouble.shader", "Shader"},
    {207, "Particle Premultiply Blend.shader", "Shader"}, {208, "Particle VertexLit Blended.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"}, {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"}, {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"}, {10206, "New-Cylinder.fbx", "Mesh"}, {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"}, {10209, "New-Plane.fbx", "Mesh"}, {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"}, {10204, "Plane.fbx", "Mesh"}, {10205, "Capsule.fbx", "Mesh"},
    {10300, "Default-Particle.psd", "Texture2D"},
    {10301, "Default-Particle.mat", "Material"}, {10302, "Default-Diffuse.mat", "Material"},
    {10401, "EscToExit_back.png", "Texture2D"}, {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"}, {10403, "ZeltaSplash.png", "Texture2D"},
    {10404, "ZeltaSplash2.png", "Texture2D"}, {10405, "ZeltaSplash3.png", "Texture2D"},
    {10406, "ZeltaSplashBack.png", "Texture2D"},
    {10500, "TerrainShaders/Details/VertexLit.shader", "Shader"},
    {10501, "TerrainShaders/Details/WavingGrass.shader", "Shader"},
    {10502, "TerrainShaders/Details/WavingGrassBillboard.shader", "Shader"},
    {10505, "TerrainShaders/Splats/FirstPass.shader", "Shader"},
    {10503, "TerrainShaders/Splats/AddPass.shader", "Shader"},
    {10507, "TerrainShaders/Trees/BillboardTree.shader", "Shader"},
    {10512, "AlphaTest-SoftEdgeUnlit.shader", "Shader"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"}, {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"}, {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"}, {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"}, {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"}, {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"}, {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"}, {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"}, {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"}, {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"}, {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"}, {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"}, {12001, "GUISkin", "MonoScript"},
};
// clang-format on

// The shaders of the start-up screens, usable before registration.
bool IsAllowedBeforeRegistration(const std::string& name)
{
    // Passing this test only lets the lookup go on: the entry must still be in the list, or
    // GetResource returns null.
    return name == "Internal-Halo.shader" || name == "Internal-GUITexture.shader";
}
} // namespace

// The class ID separates entries that share a name: the table has "Arial.ttf" as Material, Font
// and Texture2D. Capitals come before small letters, so "GameSkin/GameSkin.guiskin" sorts before
// "GameSkin/box.png" ('G' is 71, 'b' is 98). The sort and the binary search both depend on this
// one order.
bool BuiltinResourceManager::Resource::operator<(const Resource& other) const
{
    const int byName = std::strcmp(name, other.name);
    if (byName != 0)
        return byName < 0;
    return classID < other.classID;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    InitializeBuiltinResourceManager();
    return *s_BuiltinResourceManager;
}

// Appends without sorting, so an entry added after RegisterBuiltinResources has sorted the list
// can break the order that GetResource searches by. The name is kept as a pointer, not copied, and
// its text must live as long as the list.
int BuiltinResourceManager::RegisterResource(int localIdentifier, const char* name, const char* className)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.localIdentifier = localIdentifier;
    resource.instanceID =
        GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourcePath, localIdentifier);
    m_Resources.push_back(resource);
    return resource.instanceID;
}

// Entries already in the list are kept and sorted in with the table's rows. A second call would
// append every row again.
void BuiltinResourceManager::RegisterBuiltinResources()
{
    // Has to come before the loop, because RegisterResource reads this path to get the instance ID
    // of each row.
    m_ResourcePath = kBuiltinResourcePath;
    m_Registered = true;
    m_Resources.reserve(m_Resources.size() + std::size(kBuiltinResources));
    for (const BuiltinResourceRow& row : kBuiltinResources)
        RegisterResource(row.localIdentifier, row.name, row.className);
    std::sort(m_Resources.begin(), m_Resources.end());
}

// Null has four causes: the call came too early, the list has no such entry, the object could not
// be loaded, or it is of another class. Only the last two can lead to an error message.
Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    if (!m_Registered && !IsAllowedBeforeRegistration(name))
        return nullptr;
    // Only the name and class ID are filled in, as operator< reads nothing else. The name borrows
    // the caller's string, which outlives this local key.
    Resource key;
    key.name = name.c_str();
    key.classID = classID;
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key);
    // lower_bound gives the first entry not less than the key, so one comparison the other way
    // round settles equality. A request for "Arial.psd" lands on an "Arial.ttf" entry, the key is
    // less than that entry, and the result is null.
    if (found == m_Resources.end() || key < *found)
        return nullptr;

    Object* object = PPtrToObject(found->instanceID);
    // The cast to unsigned makes a negative class ID very large (-1 becomes 4294967295), so one
    // comparison refuses both ends of the range. This happens before IsDerivedFrom sees the ID.
    // The object may be of a derived class, although the entry had to match the class ID exactly.
    if (object != nullptr && unsigned(classID) < Object::GetMaximumClassID() &&
        unsigned(object->GetClassID()) < Object::GetMaximumClassID() && object->IsDerivedFrom(classID))
        return object;
    // FirstFailure has to be asked first: it marks the entry, so later requests skip both the
    // check for the missing file and the message.
    if (FirstFailure(*found) && !ReportIfBuiltinResourcesFileMissing())
        ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

// The insert tests and marks in one step under the lock: its second value is true only when the ID
// was not yet in the set. Two threads failing on the same entry at once get a single true between
// them.
bool BuiltinResourceManager::FirstFailure(const Resource& entry)
{
    Mutex::AutoLock lock(m_FailedLock);
    return m_FailedInstanceIDs.insert(entry.instanceID).second;
}
