// The tree database at run time: prototypes filled from their prefabs (material copies, inverse
// cutoffs, billboard shaders, sizes from the mesh bounds) with the warnings for prefabs that cannot
// be drawn, and the edits scripts make (adding and removing trees, clamping them onto the terrain).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Tests/PrototypeTestSupport.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
class TreeDatabaseTest : public PrototypeTest
{
protected:
    void SetUp() override
    {
        PrototypeTest::SetUp();
        m_Billboard = MakeShader("Shader \"Hidden/TerrainEngine/BillboardTree\" { SubShader { Pass { } } }");
        m_TreeShader =
            MakeShader("Shader \"Tree Leaves\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) "
                       "_Cutoff (\"A\", Range(0, 1)) = 0.5 } SubShader { Pass { } } "
                       "Dependency \"BillboardShader\" = \"Hidden/TerrainEngine/BillboardTree\" }");
        m_PlainShader = MakeShader("Shader \"Plain\" { SubShader { Pass { } } }");
        m_Data = NewTerrainData(33);
        m_Data->SetName("Forest");
        m_Data->GetHeightmap().SetSize(Vector3f(100, 10, 200));
    }
    void TearDown() override
    {
        m_Data->GetTreeDatabase().SetTreePrototypes({});
        DeleteObjectInternal(m_Data);
        PrototypeTest::TearDown();
    }

    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material);
        return material;
    }
    // A prefab game object with a mesh (of the given bounds) and a renderer of the given materials.
    GameObject& MakePrefab(const char* name, const AABB& bounds, const std::vector<Material*>& materials)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->SetBounds(bounds);
        return PrototypeTest::MakePrefab(name, mesh, materials);
    }
    void SetPrefabs(const std::vector<GameObject*>& prefabs)
    {
        std::vector<TreePrototype> prototypes(prefabs.size());
        for (size_t i = 0; i < prefabs.size(); ++i)
        {
            prototypes[i].prefab = prefabs[i];
            prototypes[i].bendFactor = 0.25f * float(i + 1);
        }
        Trees().SetTreePrototypes(prototypes);
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    Shader* m_Billboard = nullptr;
    Shader* m_TreeShader = nullptr;
    Shader* m_PlainShader = nullptr;
    TerrainData* m_Data = nullptr;
};

// The render, time and render-settings managers a frame of the tree renderer reads, for one test.
class ManagerScope
{
public:
    ManagerScope()
    {
        for (size_t i = 0; i < std::size(kSlots); ++i)
            SetManagerPtrInContext(kSlots[i], Object::Produce(kClasses[i]));
    }
    ~ManagerScope()
    {
        for (int slot : kSlots)
        {
            Object* manager = &GetManagerFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
            DestroyObjectHighLevel(manager);
        }
    }

private:
    static constexpr int kSlots[3] = {ManagerContext::kRenderManager, ManagerContext::kTimeManager,
                                      ManagerContext::kRenderSettings};
    static constexpr int kClasses[3] = {ClassID(RenderManager), ClassID(TimeManager), ClassID(RenderSettings)};
};

TreeInstance TreeAt(float x, float z, int index)
{
    TreeInstance tree;
    tree.position = Vector3f(x, 0.0f, z);
    tree.index = index;
    return tree;
}

TEST_F(TreeDatabaseTest, APrototypeCopiesItsMaterialsAndMeasuresItsMesh)
{
    Material* leaves = MakeMaterial(m_TreeShader);
    leaves->SetFloat(MakeFastPropertyName("_Cutoff"), 0.25f);
    leaves->SetColor(MakeFastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    Material* bark = MakeMaterial(m_PlainShader);
    // Bounds -3 to 1 in x, -2 to 2 in z, 0 to 8 in y.
    GameObject& prefab = MakePrefab("Oak", AABB(Vector3f(-1, 4, 0), Vector3f(2, 4, 2)), {leaves, bark});
    ScopedLogCatcher log;
    SetPrefabs({&prefab});

    ASSERT_EQ(Trees().GetPrototypes().size(), 1u);
    const TreeDatabase::Prototype& oak = Trees().GetPrototypes()[0];
    EXPECT_EQ(oak.inverseAlphaCutoff, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(oak.originalMaterialColors[0], ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(oak.originalMaterialColors[1], ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(oak.materials.size(), 2u);
    EXPECT_NE(oak.materials[0], leaves);
    EXPECT_EQ(oak.materials[0]->GetShader(), m_TreeShader);
    EXPECT_EQ(oak.materials[0]->GetHideFlags(), Object::kHideAndDontSave);
    EXPECT_EQ(oak.imposterMaterials[0]->GetShader(), m_Billboard);
    EXPECT_EQ(oak.imposterMaterials[1]->GetShader(), m_PlainShader);
    // Only the bark's shader lacks a billboard shader.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise "
                             "billboarding/lighting will not work correctly."));
    EXPECT_FLOAT_EQ(oak.treeWidth, 5.7f);
    EXPECT_FLOAT_EQ(oak.treeHeight, 8.0f);
    EXPECT_FLOAT_EQ(oak.treeVisibleHeight, 8.0f);
    EXPECT_FLOAT_EQ(oak.treeAspectRatio, 5.7f / 8.0f);
    EXPECT_EQ(oak.bendFactor, 0.25f);
    EXPECT_EQ(oak.mesh, prefab.GetComponent<MeshFilter>().GetSharedMeshHandle());

    // Refreshing replaces the copies: the old ones are destroyed.
    const int oldCopy = oak.materials[0]->GetInstanceID();
    Trees().RefreshPrototypes();
    EXPECT_EQ(Object::IDToPointer(oldCopy), nullptr);
}

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeDrawnLeaveEmptyPrototypesWithTheirMessages)
{
    Material* leaves = MakeMaterial(m_TreeShader);
    GameObject& bare = m_Objects->Make("Bare").GetGameObject();
    GameObject& unpainted =
        MakePrefab("Unpainted", AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)), {leaves, nullptr});
    ScopedLogCatcher log;
    SetPrefabs({nullptr, &bare, &unpainted});
    EXPECT_TRUE(
        log.Contains("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance "
                     "of the Forest asset in a scene and make it reference only tree prefabs that exist."));
    EXPECT_TRUE(log.Contains(
        "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"));
    EXPECT_TRUE(
        log.Contains("The tree Unpainted couldn't be instanced because one of the materials is missing"));
    ASSERT_EQ(Trees().GetPrototypes().size(), 3u);
    for (const TreeDatabase::Prototype& prototype : Trees().GetPrototypes())
    {
        EXPECT_TRUE(prototype.materials.empty());
        EXPECT_TRUE(prototype.imposterMaterials.empty());
    }
    EXPECT_TRUE(Trees().GetPrototypes()[0].mesh.IsNull());
    // Without materials a prototype still knows its mesh and sizes.
    EXPECT_FALSE(Trees().GetPrototypes()[2].mesh.IsNull());
    EXPECT_FLOAT_EQ(Trees().GetPrototypes()[2].treeHeight, 2.0f);

    Trees().RemoveTreePrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
    EXPECT_EQ(Trees().GetTreePrototypes().size(), 3u);
}

TEST_F(TreeDatabaseTest, TreesAreClampedOntoTheTerrainAndRemovedWithinTheRadius)
{
    const std::vector<float> ground(33 * 33, 0.25f);
    m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, ground.data(), false);
    ScopedLogCatcher log; // the two prototypes without prefabs
    SetPrefabs({nullptr, nullptr});
    // Of a prototype past the last: refused. Outside the terrain: onto the border and the ground.
    Trees().AddTree(TreeAt(0.5f, 0.5f, 7));
    EXPECT_TRUE(
        log.Contains("Tree prototype index 7 is out of range: the terrain data has 2 tree prototypes."));
    EXPECT_TRUE(Trees().GetInstances().empty());
    Trees().AddTree(TreeAt(1.5f, -0.5f, 1));
    ASSERT_EQ(Trees().GetInstances().size(), 1u);
    const TreeInstance& added = Trees().GetInstances()[0];
    EXPECT_EQ(added.position.x, 1.0f);
    EXPECT_NEAR(added.position.y, 0.25f, 1e-4f); // heights are stored in 16 bits
    EXPECT_EQ(added.position.z, 0.0f);
    EXPECT_EQ(added.index, 1);

    // A replaced list, as stored trees are read, is clamped onto the prototypes.
    Trees().GetInstances() = {TreeAt(0.5f, 0.5f, 0), TreeAt(0.5f, 0.5f, 1), TreeAt(0.5f, 0.5001f, 0),
                              TreeAt(0.55f, 0.5f, 0), TreeAt(0.2f, 0.2f, -3)};
    Trees().UpdateTreeInstances();
    EXPECT_EQ(Trees().GetInstances()[4].index, 0);

    // Radius 0 takes only exact hits of the prototype; nothing found changes nothing.
    EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.0f, 0), 1);
    EXPECT_EQ(Trees().GetInstances().size(), 4u);
    EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.9f, 0.9f), 0.05f, -1), 0);
    // Any prototype within 0.1: all but the far tree, whose order is kept.
    EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.1f, -1), 3);
    ASSERT_EQ(Trees().GetInstances().size(), 1u);
    EXPECT_EQ(Trees().GetInstances()[0].position.x, 0.2f);
}

// The tree renderer on this database: without render textures (the null device) there are no
// NaN cannot be clamped onto the terrain as a far position is, and NaN or an infinite or huge scale
// would reach the renderer's bounds and the collider's capsules: such a tree is refused, by either way in.
TEST_F(TreeDatabaseTest, TreesWithNaNOrUnboundedValuesAreRefusedAndTheListKept)
{
    ScopedLogCatcher prototypes; // the prototype without a prefab
    SetPrefabs({nullptr});
    const TreeInstance kept = TreeAt(0.25f, 0.75f, 0);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct
    {
        const char* what;
        Vector3f position;
        float widthScale, heightScale;
        const char* values;
    } const refused[] = {
        {"x NaN", Vector3f(nan, 0, 0.5f), 1, 1, "position (nan, 0, 0.5), width scale 1, height scale 1"},
        {"y NaN", Vector3f(0.5f, nan, 0.5f), 1, 1, "position (0.5, nan, 0.5)"},
        {"z NaN", Vector3f(0.5f, 0, nan), 1, 1, "position (0.5, 0, nan)"},
        {"width NaN", Vector3f(0.5f, 0, 0.5f), nan, 1, "width scale nan, height scale 1"},
        {"height NaN", Vector3f(0.5f, 0, 0.5f), 1, nan, "width scale 1, height scale nan"},
        {"width +inf", Vector3f(0.5f, 0, 0.5f), inf, 1, "width scale inf"},
        {"width -inf", Vector3f(0.5f, 0, 0.5f), -inf, 1, "width scale -inf"},
        {"height +inf", Vector3f(0.5f, 0, 0.5f), 1, inf, "height scale inf"},
        {"width huge", Vector3f(0.5f, 0, 0.5f), 1e30f, 1, "width scale 1e+30"},
        {"height huge negative", Vector3f(0.5f, 0, 0.5f), 1, -2e6f, "height scale -2e+06"},
    };
    for (const auto& bad : refused)
    {
        SCOPED_TRACE(bad.what);
        Trees().SetTreeInstances(&kept, 1);
        TreeInstance tree = TreeAt(0.5f, 0.5f, 0);
        tree.position = bad.position;
        tree.widthScale = bad.widthScale;
        tree.heightScale = bad.heightScale;
        const TreeInstance list[] = {kept, tree};
        for (bool add : {false, true})
        {
            ScopedLogCatcher log;
            if (add)
                Trees().AddTree(tree);
            else
                Trees().SetTreeInstances(list, 2);
            EXPECT_TRUE(log.Contains("A tree needs a position of numbers and scales from -1e6 to 1e6, not "))
                << add;
            EXPECT_TRUE(log.Contains(bad.values)) << add;
            EXPECT_TRUE(log.Contains("; the trees are kept as they were.")) << add;
            ASSERT_EQ(Trees().GetInstances().size(), 1u) << add;
            EXPECT_EQ(Trees().GetInstances()[0].position.x, 0.25f) << add;
        }
    }
    // Far, infinite or negative positions are clamped onto the terrain; a negative scale mirrors the tree.
    TreeInstance mirrored = TreeAt(-inf, 1e30f, 0);
    mirrored.widthScale = -1.0f;
    mirrored.heightScale = 1e6f;
    Trees().AddTree(mirrored);
    ASSERT_EQ(Trees().GetInstances().size(), 2u);
    EXPECT_EQ(Trees().GetInstances()[1].position.x, 0.0f);
    EXPECT_EQ(Trees().GetInstances()[1].position.z, 1.0f);
    EXPECT_EQ(Trees().GetInstances()[1].widthScale, -1.0f);
}

// billboards, so only the mesh trees within the billboard distance are drawn, one renderer per
// sub-mesh with a material; injected trees join the spatial tree.
TEST_F(TreeDatabaseTest, WithoutBillboardsTheRendererDrawsOnlyTheMeshTreesInRange)
{
    ManagerScope managers;
    Mesh* mesh = Object::Produce<Mesh>();
    m_Made.push_back(mesh);
    const Vector3f corners[3] = {{-1, 0, 0}, {1, 0, 0}, {0, 4, 0}};
    mesh->SetVertices(corners, 3);
    const UInt32 triangle[3] = {0, 1, 2};
    mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    GameObject& oak = MakePrefab("Oak", AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)), {MakeMaterial(m_TreeShader)});
    oak.GetComponent<MeshFilter>().SetSharedMesh(mesh);
    SetPrefabs({&oak});
    // Along the terrain's middle, 10, 40 and 80 units from its near edge.
    Trees().GetInstances() = {TreeAt(0.5f, 0.05f, 0), TreeAt(0.5f, 0.2f, 0), TreeAt(0.5f, 0.4f, 0)};
    TreeRenderer renderer(Trees(), Vector3f(0, 0, 0), -1);
    ASSERT_TRUE(renderer.IsActive());
    ASSERT_NE(renderer.GetImposter(), nullptr);
    EXPECT_FALSE(renderer.GetImposter()->IsSupported());

    Transform& eye = m_Objects->Make("Eye");
    eye.SetPosition(Vector3f(50, 5, 0));
    Camera& camera = *static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
    camera.SetFar(500.0f);
    renderer.Render(camera, {}, 30.0f, 100.0f, 5.0f, 50, 0);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 1u);
    EXPECT_FLOAT_EQ(renderer.GetMeshTrees()[0].temporaryDistance, 100.0f);
    EXPECT_TRUE(renderer.GetBatches().empty());
    EXPECT_EQ(renderer.GetNearBillboardMesh(), nullptr);
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 1u);

    // A tree added at 20 units joins the leaf and is drawn the next frame.
    Trees().GetInstances().push_back(TreeAt(0.5f, 0.1f, 0));
    renderer.InjectTree(3);
    renderer.Render(camera, {}, 30.0f, 100.0f, 5.0f, 50, 0);
    EXPECT_EQ(renderer.GetMeshTrees().size(), 2u);
    DeleteRenderersFrom(camera.GetIntermediateRenderers(), 0);
    renderer.Cleanup();
    EXPECT_FALSE(renderer.IsActive());
}
} // namespace
