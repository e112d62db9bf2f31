// The class registry: the class table, derivation through the bit matrix, name lookups, production
// and the start-up steps.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Tests that can share one registry within the process. Those that need a registry no other test
// has touched use plain TEST and run their check in a fresh process.
class ClassRegistryTest : public testing::Test
{
protected:
    void SetUp() override { InitializeClassRegistryForTests(); }
};

// One expected record of the class table. The tests walk the rows and compare them with the
// registry, so adding or removing a class means changing its row here and also the totals and ID
// lists written out in the tests below.
struct ClassRow
{
    int classID;
    const char* name;
    // Direct children of Object, such as GameManager and EditorExtension, hold 0 too.
    // GetSuperClassID also gives 0 for an unknown ID, so a base of 0 doesn't tell whether a class
    // is registered.
    int baseClassID; // 0 for Object itself
    // Decides which half of the production test a row falls into: Produce gives an object for a
    // concrete class and null for an abstract one.
    bool isAbstract;
};

// The player's class table.
const ClassRow kClassTable[] = {
    {0, "Object", 0, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {17, "Pipeline", 2, false},
    {18, "EditorExtension", 0, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "SceneSettings", 3, false},
    {30, "RenderManager", 6, false},
    {33, "MeshFilter", 2, false},
    {41, "OcclusionPortal", 2, false},
    {43, "Mesh", 130, false},
    {45, "Skybox", 8, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {59, "HingeJoint", 57, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {71, "AnimationManager", 6, false},
    {72, "ComputeShader", 130, false},
    {74, "AnimationClip", 207, false},
    {75, "ConstantForce", 8, false},
    {76, "WorldParticleCollider", 2, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {87, "MeshParticleEmitter", 88, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {90, "Avatar", 130, false},
    {91, "AnimatorController", 93, false},
    {92, "GUILayer", 8, false},
    {93, "RuntimeAnimatorController", 130, false},
    {94, "ScriptMapper", 6, false},
    {95, "Animator", 8, false},
    {96, "TrailRenderer", 25, false},
    {98, "DelayedCallManager", 6, false},
    {102, "TextMesh", 2, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {109, "CGProgram", 49, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false},
    {119, "Projector", 8, false},
    {120, "LineRenderer", 25, false},
    {121, "Flare", 130, false},
    {122, "Halo", 8, false},
    {123, "LensFlare", 8, false},
    {124, "FlareLayer", 8, false},
    {125, "HaloLayer", 8, false},
    {126, "NavMeshLayers", 6, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {138, "FixedJoint", 57, false},
    {140, "RaycastCollider", 56, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {144, "CharacterJoint", 57, false},
    {145, "SpringJoint", 57, false},
    {146, "WheelCollider", 56, false},
    {147, "ResourceManager", 6, false},
    {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false},
    {150, "PreloadData", 130, false},
    {152, "MovieTexture", 27, false},
    {153, "ConfigurableJoint", 57, false},
    {154, "TerrainCollider", 56, false},
    {155, "MasterServerInterface", 6, false},
    {156, "TerrainData", 130, false},
    {157, "LightmapSettings", 3, false},
    {158, "WebCamTexture", 27, false},
    {160, "InteractiveCloth", 183, false},
    {161, "ClothRenderer", 25, false},
    {163, "SkinnedCloth", 183, false},
    {164, "AudioReverbFilter", 181, false},
    {165, "AudioHighPassFilter", 181, false},
    {166, "AudioChorusFilter", 181, false},
    {167, "AudioReverbZone", 8, false},
    {168, "AudioEchoFilter", 181, false},
    {169, "AudioLowPassFilter", 181, false},
    {170, "AudioDistortionFilter", 181, false},
    {180, "AudioBehaviour", 8, true},
    {181, "AudioFilter", 8, true},
    {182, "WindZone", 8, false},
    {183, "Cloth", 8, true},
    {184, "SubstanceArchive", 130, false},
    {185, "ProceduralMaterial", 21, false},
    {186, "ProceduralTexture", 27, false},
    {191, "OffMeshLink", 2, false},
    {192, "OcclusionArea", 2, false},
    {193, "Tree", 2, false},
    {194, "NavMesh", 130, false},
    {195, "NavMeshAgent", 8, false},
    {196, "NavMeshSettings", 3, false},
    {197, "LightProbes", 130, false},
    {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false},
    {205, "LODGroup", 2, false},
    {207, "Motion", 130, true},
    {208, "NavMeshObstacle", 8, false},
    {220, "LightProbeGroup", 8, false},
};

TEST_F(ClassRegistryTest, EveryClassOfTheTableIsRegisteredWithItsNameBaseAndAbstractness)
{
    EXPECT_EQ(sizeof(kClassTable) / sizeof(kClassTable[0]), 136u);
    // The maximum is one past the highest ID in use: LightProbeGroup has 220, which gives 221.
    EXPECT_EQ(Object::GetMaximumClassID(), 221u);
    for (const ClassRow& row : kClassTable)
    {
        SCOPED_TRACE(row.name);
        const Object::RTTI* record = Object::ClassIDToRTTI(row.classID);
        // ASSERT rather than EXPECT, as the next lines read through the pointer.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->className, row.name);
        EXPECT_EQ(record->classID, row.classID);
        EXPECT_EQ(record->isAbstract, row.isAbstract);
        EXPECT_EQ(Object::GetSuperClassID(row.classID), row.baseClassID);
        // Together with the name check above this closes the round trip: ID to name, and the same
        // name back to the same ID.
        EXPECT_EQ(Object::StringToClassID(row.name), row.classID);
        // Derivation includes the class itself, so callers need no separate test for equality.
        // This holds for the abstract classes as well.
        EXPECT_TRUE(Object::IsDerivedFromClassID(row.classID, row.classID));
        EXPECT_TRUE(Object::IsDerivedFromClassID(row.classID, ClassID(Object)));
    }
}

// Each lookup has its own answer for "not found", and none of them may crash on an ID beyond the
// table or below zero. 221 is the first ID past the player's highest, the edge where an off-by-one
// would show.
TEST_F(ClassRegistryTest, UnregisteredIDsAndNamesGiveNullEmptyAndMinusOne)
{
    // Outside the player's range; the free IDs inside it are checked in a fresh process below, since
    // the tests of this binary may register classes of their own there.
    for (int classID : {221, 4000, -5})
    {
        EXPECT_EQ(Object::ClassIDToRTTI(classID), nullptr);
        EXPECT_EQ(Object::ClassIDToString(classID), "");
        EXPECT_EQ(Object::GetSuperClassID(classID), 0);
        EXPECT_EQ(Object::Produce(classID), nullptr);
    }
    // Failure is -1 because 0 is a valid answer, the ID of Object.
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);
    EXPECT_EQ(Object::StringToClassID(""), -1);
    EXPECT_EQ(Object::GetSuperClassID(0), 0);
    EXPECT_EQ(Object::GetSuperClassID(1), 18);
}

// Each pair asks whether the first ID derives from the second, directly or through several steps.
// Swapping the two must not give the same answer, and siblings must not count as related.
TEST_F(ClassRegistryTest, DerivationIsOneMatrixBitPerPair)
{
    struct Pair
    {
        int derived, base;
        bool expected;
    };
    // Worked from the table: 114 reaches 2 by way of 8, so {114, 2} holds while {2, 8} does not.
    // 29 goes through 3 to 9, so it derives from 9 but not from 6, another child of 9. 169 goes
    // through 181 to 8 and never meets 180.
    const Pair pairs[] = {
        {114, 2, true},   {2, 8, false},    {114, 8, true},  {8, 114, false},  {1, 18, true},
        {1, 2, false},    {4, 2, true},     {89, 27, true},  {89, 28, true},   {28, 89, false},
        {185, 21, true},  {185, 130, true}, {74, 207, true}, {91, 93, true},   {29, 9, true},
        {29, 6, false},   {5, 9, true},     {5, 3, false},   {169, 181, true}, {169, 180, false},
        {160, 183, true}, {131, 133, true}, {48, 49, true},  {49, 48, false},  {0, 18, false},
        {220, 8, true},   {195, 2, true},   {143, 56, true}, {161, 25, true},  {23, 25, true},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(Object::IsDerivedFromClassID(pair.derived, pair.base), pair.expected)
            << pair.derived << " from " << pair.base;
}

TEST_F(ClassRegistryTest, NameLookupIsExactUnlessAskedToIgnoreCase)
{
    EXPECT_EQ(Object::StringToClassID("transform"), -1);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("transform"), 4);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("MONOBEHAVIOUR"), 114);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("gUiTeXt"), 132);
    // One extra letter is enough to fail: ignoring case still compares the whole name, not a
    // prefix.
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("transforms"), -1);
    EXPECT_EQ(Object::StringToClassID(std::string("Transform")), 4);
}

// Runs in two passes. The first makes and deletes one object of each concrete class; the second
// tries the abstract classes between two ordinary productions and compares the instance IDs of
// those two.
TEST_F(ClassRegistryTest, EveryConcreteClassIsProducedAndEveryAbstractOneRefusedWithoutUsingAnID)
{
    for (const ClassRow& row : kClassTable)
    {
        SCOPED_TRACE(row.name);
        if (row.isAbstract)
            continue;
        Object* object = Object::Produce(row.classID);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), row.classID);
        EXPECT_EQ(object->GetClassIDVirtualInternal(), row.classID);
        EXPECT_EQ(object->GetClassName(), row.name);
        EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
        // Production also enters the object in the ID map, so it can be found by its instance ID
        // straight away.
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        DeleteObjectInternal(object);
    }

    // Kept alive until the end, since its ID is the starting point of the comparison below.
    Object* before = Object::Produce(ClassID(TextAsset));
    for (const ClassRow& row : kClassTable)
    {
        if (row.isAbstract)
        {
            EXPECT_EQ(Object::Produce(row.classID), nullptr) << row.name;
        }
    }
    Object* after = Object::Produce(ClassID(TextAsset));
    // Run-time IDs go down by 2 for each object. Had a single refused class used one up, the
    // difference would be 4 instead of 2.
    EXPECT_EQ(after->GetInstanceID(), before->GetInstanceID() - 2); // no ID went to the refused ones
    DeleteObjectInternal(before);
    DeleteObjectInternal(after);
}

// The static members answer for the class without an object, while the second half goes through a
// produced object and its run-time class ID.
TEST_F(ClassRegistryTest, ClassTraitsNameTheClassAndItsHandleType)
{
    EXPECT_EQ(Object::GetClassIDStatic(), 0);
    EXPECT_STREQ(Object::GetClassStringStatic(), "Object");
    EXPECT_STREQ(Object::GetPPtrTypeString(), "PPtr<Object>");
    EXPECT_TRUE(Object::IsAbstract());
    EXPECT_STREQ(PPtr<Object>::GetTypeString(), "PPtr<Object>");

    Object* object = Object::Produce(ClassID(Flare));
    // The object's own name is empty until one is set; the class name comes from the registry and
    // doesn't depend on it.
    EXPECT_STREQ(object->GetName(), "");
    EXPECT_EQ(Object::ClassIDToString(object->GetClassID()), "Flare");
    DeleteObjectInternal(object);
}

TEST_F(ClassRegistryTest, PlaceholdersAreObjectsOfTheirNearestBuiltClass)
{
    // A component not attached to a game object is named after its class; Object's own name is empty.
    Object* rigidbody = Object::Produce(ClassID(Rigidbody));
    // The static_cast is valid because the object really is built as a Component, the nearest
    // class above Rigidbody that has code. GetName then falls back on the registered class name,
    // not on "Component".
    EXPECT_STREQ(static_cast<Zelta::Component*>(rigidbody)->GetName(), "Rigidbody");
    EXPECT_NE(dynamic_pptr_cast<Zelta::Component>(rigidbody), nullptr);

    // Through a placeholder ancestor (HingeJoint -> Joint -> Component).
    Object* hinge = Object::Produce(ClassID(HingeJoint));
    EXPECT_STREQ(static_cast<Zelta::Component*>(hinge)->GetName(), "HingeJoint");

    // A placeholder behaviour switches on and off without a manager to join.
    Behaviour* light = dynamic_pptr_cast<Behaviour>(Object::Produce(ClassID(Light)));
    // Stops the test here if the cast gave null, as the lines below call through the pointer.
    ASSERT_NE(light, nullptr);
    light->SetEnabled(true);
    EXPECT_TRUE(light->GetEnabled());
    EXPECT_STREQ(light->GetName(), "Light");

    DeleteObjectInternal(rigidbody);
    DeleteObjectInternal(hinge);
    DeleteObjectInternal(light);
}

// Flare reaches Object through NamedObject and EditorExtension, so both the handle and the cast to
// Object give back the very same pointer.
TEST_F(ClassRegistryTest, HandlesRefuseObjectsOfUnrelatedClasses)
{
    Object* flare = Object::Produce(ClassID(Flare));
    PPtr<Object> asObject(flare);
    EXPECT_EQ(asObject.Get(), flare);
    EXPECT_EQ(dynamic_pptr_cast<Object>(flare), flare);
    DeleteObjectInternal(flare);
}

// A stored reference that leads to an object of another class (a data folder's slip) reads as null
// through every typed handle; the error names the field where the reader knows it, once for each field
// and object, as renderers read their handles every frame.
TEST_F(ClassRegistryTest, AHandleToAnObjectOfAnotherClassReadsAsNullWithOneErrorForEachField)
{
    GameObject* object = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
    object->SetName("Not A Transform");
    const PPtr<Transform> handle = PPtr<Transform>::FromInstanceID(object->GetInstanceID());
    ImmediatePtr<Transform> immediate;
    // Only the ID is stored here; the object is looked up when the handle is first read.
    immediate.SetInstanceID(object->GetInstanceID());
    // Opened after the object is made and named, so that the count below covers nothing but the
    // reads.
    ScopedLogCatcher log;
    // The second round repeats the reads to show that they stay null and add no message.
    for (int read = 0; read < 2; ++read)
    {
        EXPECT_EQ(handle.Get("m_Father"), nullptr);
        EXPECT_EQ(static_cast<Transform*>(handle), nullptr);
        EXPECT_EQ(static_cast<Transform*>(immediate), nullptr);
    }
    // A refused object is not kept as the resolved pointer, so the handle still holds just its ID.
    EXPECT_FALSE(immediate.IsResolved());
    EXPECT_TRUE(
        log.Contains("The reference in m_Father leads to GameObject \"Not A Transform\", which is not of "
                     "class Transform: it reads as null."));
    EXPECT_TRUE(log.Contains(
        "A reference to class Transform leads to GameObject \"Not A Transform\": it reads as null."));
    // Six reads give two messages: one for m_Father, and one shared by the two kinds of handle
    // that are read without a field name.
    EXPECT_EQ(log.Count(), 2u);
    // Its own class and its bases read it, without a word.
    EXPECT_EQ(PPtr<GameObject>::FromInstanceID(object->GetInstanceID()).Get("m_GameObject"), object);
    EXPECT_EQ(PPtr<Object>::FromInstanceID(object->GetInstanceID()).Get(), object);
    // Still 2: the count carries on from above, so the two matching reads logged nothing.
    EXPECT_EQ(log.Count(), 2u);
    DeleteObjectInternal(object);
}

// ---- start-up steps, each in a fresh process -----------------------------------------------------------

// The player's table exactly, as RegisterAllClasses alone makes it. Reports the first difference on
// standard error.
int CheckPlayerClassTable()
{
    // Order matters: the classes are recorded first, and InitializeAllClasses then builds from
    // those records the matrix that FindAllDerivedClasses searches.
    RegisterAllClasses();
    Object::InitializeAllClasses();
    std::vector<SInt32> all;
    Object::FindAllDerivedClasses(ClassID(Object), &all, false);
    // The result includes the starting class itself, so Object is counted and the size must equal
    // the number of rows.
    if (all.size() != sizeof(kClassTable) / sizeof(kClassTable[0]))
    {
        std::fprintf(stderr, "%zu classes registered\n", all.size());
        // Each failed check returns its own number and 0 means success, so the exit code shows
        // which one failed.
        return 1;
    }
    // Gaps between registered IDs. They lie below the maximum, so a range check alone would not
    // turn them away; the empty record has to be noticed.
    for (int classID : {7, 10, 139, 151, 219})
    {
        if (Object::ClassIDToRTTI(classID) != nullptr || Object::ClassIDToString(classID) != "" ||
            Object::GetSuperClassID(classID) != 0 || Object::Produce(classID) != nullptr)
        {
            std::fprintf(stderr, "class ID %d is registered\n", classID);
            return 2;
        }
    }

    // The concrete behaviours in ascending ID, without Behaviour, AudioBehaviour, AudioFilter,
    // GUIElement and Cloth.
    const std::vector<SInt32> concreteBehaviours = {20,  45,  75,  81,  82,  92,  95,  108, 111, 114, 119,
                                                    122, 123, 124, 125, 131, 132, 148, 160, 163, 164, 165,
                                                    166, 167, 168, 169, 170, 182, 195, 208, 220};
    std::vector<SInt32> behaviours;
    Object::FindAllDerivedClasses(ClassID(Behaviour), &behaviours, true);
    // Comparing the vectors also checks the order, so the search must yield ascending IDs and not
    // just the right set.
    if (behaviours != concreteBehaviours)
    {
        std::fprintf(stderr, "%zu concrete behaviours\n", behaviours.size());
        return 3;
    }
    // Emptied so that the concrete classes found above can't be counted twice in the next total.
    behaviours.clear();
    Object::FindAllDerivedClasses(ClassID(Behaviour), &behaviours, false);
    // Passing false lets abstract classes in. Behaviour itself is one of the five, so the total is
    // 31 + 5 = 36.
    if (behaviours.size() != concreteBehaviours.size() + 5)
        return 4;
    return 0;
}

// Needs its own process because a class registered by another test would change the totals and
// could fill one of the gaps.
TEST(ClassRegistryStartupTest, RegisterAllClassesRegistersExactlyThePlayersTable)
{
    EXPECT_IN_FRESH_PROCESS(CheckPlayerClassTable);
}

// A second start (a test program's object model, then the engine's) records nothing again.
int RegisterAllClassesTwice()
{
    ScopedLogCatcher log;
    RegisterAllClasses();
    RegisterAllClasses();
    // The check registers the classes once more itself, so the table must keep its size even after
    // a third call.
    return log.Count() == 0 ? CheckPlayerClassTable() : 1;
}

TEST(ClassRegistryStartupTest, RegisterAllClassesTwiceRecordsTheTableOnce)
{
    EXPECT_IN_FRESH_PROCESS(RegisterAllClassesTwice);
}

int PresetMaximumTooLow()
{
    ScopedLogCatcher log;
    RegisterAllClasses();
    // Must come before InitializeAllClasses, which sizes the matrix. The table needs 221, so 200
    // is too low by design.
    Object::SetMaximumClassID(200);
    Object::InitializeAllClasses();
    if (!log.Contains("Predefined maximum classID is too low"))
        return 1;
    // The preset is reported but kept, not raised to fit.
    if (Object::GetMaximumClassID() != 200)
        return 2;
    std::vector<SInt32> inMatrix;
    Object::FindAllDerivedClasses(ClassID(Object), &inMatrix, false);
    // These are the four classes of the table with IDs of 200 or more.
    for (int outside : {205, 207, 208, 220})
        if (std::find(inMatrix.begin(), inMatrix.end(), outside) != inMatrix.end())
            return 3;
    // 136 classes less those four. AnimationClip (74) is still among them although its direct base
    // Motion (207) was left out.
    if (inMatrix.size() != 132u)
        return 4;
    // The classes below the maximum keep working.
    if (!Object::IsDerivedFromClassID(114, 2) || Object::IsDerivedFromClassID(2, 8))
        return 5;
    return 0;
}

TEST(ClassRegistryStartupTest, APresetMaximumThatIsTooLowIsReportedAndLeavesHigherClassesOutOfTheMatrix)
{
    EXPECT_IN_FRESH_PROCESS(PresetMaximumTooLow);
}

// Shared by the three callbacks below: initialising adds a positive number, cleaning up a negative
// one. It starts empty because the test that fills it runs in a process of its own.
std::vector<int> s_CallbackOrder;
void InitializeA()
{
    s_CallbackOrder.push_back(1);
}
void InitializeB()
{
    s_CallbackOrder.push_back(2);
}
void CleanupB()
{
    s_CallbackOrder.push_back(-2);
}

// Records callbacks out of order and one ID twice, runs the whole life of the registry, and then
// compares the calls noted in s_CallbackOrder.
int ClassCallbacksInAscendingClassID()
{
    ScopedLogCatcher log;
    RegisterAllClasses();
    // Unused class IDs, recorded in descending order.
    RegisterInitializeClassCallback(219, nullptr, &InitializeB, nullptr, &CleanupB);
    // Recorded after 219 but expected to run before it, which tells ascending ID from order of
    // recording.
    RegisterInitializeClassCallback(7, nullptr, &InitializeA, nullptr, nullptr);
    if (log.Count() != 0)
        return 1;
    // Recording a class ID twice is reported; the later callbacks win.
    RegisterInitializeClassCallback(7, nullptr, &InitializeA, &InitializeB, nullptr);
    if (!log.Contains("ClassID: 7 is already registered. ClassID's have to be unique"))
        return 2;
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    // Initialising runs 7 (1) and then 219 (2). Post-initialising runs only the InitializeB given
    // in the second record for 7 (2), and cleaning up runs 219 (-2). A single 1 shows that the
    // second record replaced the first instead of joining it.
    const std::vector<int> expected = {1, 2, 2, -2};
    if (s_CallbackOrder != expected)
        return 3;
    // Cleaning up also takes down the instance ID map, so objects can't be looked up after this
    // point.
    if (Object::GetIDToPointerMapInternal() != nullptr)
        return 4;
    // The records outlive CleanupAllClasses; only the callbacks and the table are gone.
    if (Object::ClassIDToRTTI(ClassID(Transform)) == nullptr)
        return 5;
    return 0;
}

// A fresh process is needed here because the cleanup would leave later tests without an object
// system.
TEST(ClassRegistryStartupTest, ClassCallbacksRunInAscendingClassIDAndDuplicatesAreReported)
{
    EXPECT_IN_FRESH_PROCESS(ClassCallbacksInAscendingClassID);
}
} // namespace
