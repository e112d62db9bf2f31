// Detail prototypes at run time: the geometry each gets (a prefab's one mesh, a texture's unit quad, or
// nothing for a prefab that does not qualify) and their uvs placed in the packed detail atlas.

#include "Runtime/Terrain/Tests/DetailTestSupport.h"

#include <cmath>

namespace
{
TEST_F(DetailTest, PrototypesGetTheirGeometryAndTheirPlaceInTheAtlas)
{
    Texture2D* grass = MakeTexture(64, 64);
    Texture2D* bark = MakeTexture(64, 64);
    Material* barkMaterial = MakeMaterial(bark);
    std::vector<DetailPrototype> prototypes(5);
    prototypes[0].prototypeTexture = grass;
    prototypes[1].prototype = &MakePrefab("Stone", {barkMaterial}, true);
    prototypes[2].prototype = &MakePrefab("Two materials", {barkMaterial, barkMaterial}, true);
    prototypes[3].prototype = &MakePrefab("No uvs", {barkMaterial}, false);
    GameObject& bare = m_Objects->Make("No filter").GetGameObject();
    AddComponent(bare, ClassID(MeshRenderer));
    prototypes[4].prototype = &bare;
    for (size_t i = 1; i < prototypes.size(); ++i)
        prototypes[i].usePrototypeMesh = 1;
    Details().SetDetailPrototypes(prototypes);

    const std::vector<DetailPrototype>& set = Details().GetDetailPrototypes();
    ASSERT_EQ(set[0].vertices.size(), 4u);
    EXPECT_EQ(set[0].triangles, (std::vector<UInt16>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(set[0].colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(set[0].colors[1], ColorRGBA32(255, 255, 255, 255));
    // The mesh keeps its positions and indices, gets white and upward normals for the channels it lacks.
    ASSERT_EQ(set[1].vertices.size(), 3u);
    EXPECT_EQ(set[1].vertices[2], Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(set[1].triangles, (std::vector<UInt16>{0, 1, 2}));
    EXPECT_EQ(set[1].colors[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(set[1].normals[1], Vector3f(0.0f, 1.0f, 0.0f));
    for (size_t i = 2; i < set.size(); ++i)
    {
        EXPECT_TRUE(set[i].vertices.empty()) << i;
        EXPECT_TRUE(set[i].triangles.empty()) << i;
    }

    // Two 64 x 64 textures side by side in a 128 x 64 atlas: each prototype's uvs lie in its half.
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    EXPECT_FALSE(Details().ArePrototypesDirty());
    const float grassLeft = set[0].uvs[0].x;
    const float barkLeft = set[1].uvs[0].x;
    EXPECT_FLOAT_EQ(std::fabs(grassLeft - barkLeft), 0.5f);
    EXPECT_FLOAT_EQ(set[0].uvs[2].x - set[0].uvs[0].x, 0.5f);
    EXPECT_FLOAT_EQ(set[0].uvs[2].y - set[0].uvs[0].y, 1.0f);
    EXPECT_FLOAT_EQ(set[1].uvs[2].x, barkLeft + 0.5f * 0.5f);
}
} // namespace
