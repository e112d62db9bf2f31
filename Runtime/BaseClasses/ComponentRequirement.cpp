/*
 * Answers two questions about component classes from tables keyed by class ID: which classes they
 * require, and whether one game object may hold several of them. The start-up pair creates and
 * frees the tables object, while the first query fills it by resolving the class names in the
 * constant rows to IDs. Each requirement row is spread over the classes derived from the one it
 * names, so a lookup is a single find with no walk up the hierarchy. Queries made while no tables
 * object exists get an empty list or false.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <algorithm>
#include <map>

namespace
{
struct ComponentRequirementTables
{
    std::map<int, std::vector<int>> requirements; // class ID -> sorted required class IDs
    std::map<int, bool> multipleInclusion;        // absent means false
    bool filled = false;                          // run-once flag of the filling
};

ComponentRequirementTables* s_RequirementTables = nullptr;

// Class (and every class derived from it) -> required class, in filling order.
const char* const kRequirementRows[][2] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

// Exactly these classes, not their subclasses.
const char* const kMultipleInclusionClasses[] = {"HingeJoint",        "FixedJoint",  "CharacterJoint",
                                                 "ConfigurableJoint", "AudioSource", "Skybox",
                                                 "MonoBehaviour",     "NetworkView"};

// Both names must resolve to class IDs, otherwise the row is skipped without a message.
void AddRequiredClass(const char* className, const char* requiredName)
{
    const int classID = Object::StringToClassID(className);
    const int requiredID = Object::StringToClassID(requiredName);
    if (classID == -1 || requiredID == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, &derived, false);
    for (int derivedID : derived)
    {
        std::vector<int>& list = s_RequirementTables->requirements[int(derivedID)];
        // The list stays sorted and free of duplicates: adding 20 to {4, 54} finds the place of 54
        // and gives {4, 20, 54}, and adding 20 again finds it there and inserts nothing.
        auto place = std::lower_bound(list.begin(), list.end(), requiredID);
        if (place == list.end() || *place != requiredID)
            list.insert(place, requiredID);
    }
}

void InitComponentRequirements()
{
    s_RequirementTables->requirements.clear();
    s_RequirementTables->multipleInclusion.clear();
    for (const auto& row : kRequirementRows)
        AddRequiredClass(row[0], row[1]);
    for (const char* name : kMultipleInclusionClasses)
    {
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            s_RequirementTables->multipleInclusion[classID] = true;
    }
    // Set even when some names did not resolve, so a class unknown at the first query stays out of
    // the tables afterwards.
    s_RequirementTables->filled = true;
}

bool EnsureFilled()
{
    if (s_RequirementTables == nullptr)
        return false;
    if (!s_RequirementTables->filled)
        InitComponentRequirements();
    return true;
}

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairComponentRequirements, InitializeComponentRequirements,
                                        CleanupComponentRequirements);
} // namespace

void InitializeComponentRequirements()
{
    if (s_RequirementTables == nullptr)
        s_RequirementTables = ENGINE_NEW(ComponentRequirementTables, kMemDefault)();
}

void CleanupComponentRequirements()
{
    ENGINE_DELETE(s_RequirementTables, kMemDefault);
}

// The reference points into the table or to the shared empty list. Filling runs once and lookups
// insert nothing, so it stays valid until the tables are freed.
const std::vector<int>& FindComponentRequirements(int classID)
{
    static const std::vector<int> s_None;
    if (!EnsureFilled())
        return s_None;
    auto found = s_RequirementTables->requirements.find(classID);
    return found != s_RequirementTables->requirements.end() ? found->second : s_None;
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    if (!EnsureFilled())
        return false;
    // An exact lookup: HingeJoint is listed and gives true, while Joint is absent and gives false.
    auto found = s_RequirementTables->multipleInclusion.find(classID);
    return found != s_RequirementTables->multipleInclusion.end() && found->second;
}
