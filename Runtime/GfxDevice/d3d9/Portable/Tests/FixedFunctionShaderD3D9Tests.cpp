/*
 * Follows a fixed-function state from its key to a vertex program and to the constants that
 * program reads. CompleteFixedFunctionKey first adds the light types to the key,
 * SelectFixedFunctionFragments turns the key into an ordered list of fragments with their
 * dependencies, and GenerateFixedFunctionShaderText links them, assigns temporary registers and
 * reports the constant groups in use. The cache runs this path once per key and keeps the result.
 * The last tests cover the light, ambient and normal matrix values, whose layout must agree with
 * the registers named in the generated text.
 */
#include "Runtime/GfxDevice/d3d9/Portable/FixedFunctionShaderD3D9.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Each row of the matrix is dotted with the position, one register per output component. The block
// carries no blank line of its own; the linked text puts one between fragments.
const std::string kPositionText = "dp4 oPos.x, v0, c0\n"
                                  "dp4 oPos.y, v0, c1\n"
                                  "dp4 oPos.z, v0, c2\n"
                                  "dp4 oPos.w, v0, c3\n";

// No light types are set yet: a test either completes the key from lights or sets the bits itself.
FixedFunctionStateKey LitKey(bool specular = false)
{
    FixedFunctionStateKey key;
    key.hi = kFFKeyHiLighting | (specular ? kFFKeyHiSpecular : 0u);
    return key;
}

// Units: (matrix mode, source) each.
FixedFunctionStateKey WithUnits(FixedFunctionStateKey key, const std::vector<std::pair<int, int>>& units)
{
    // Matrix modes take two bits per unit from bit 0 and sources three bits per unit from bit 16,
    // so eight units reach bit 39. Unit 5's source covers bits 31 to 33 and so straddles both
    // halves, which is why the packing is done in 64 bits. The bits are ORed in, so the key must
    // come without units.
    UInt64 bits = key.Bits();
    for (size_t j = 0; j < units.size(); ++j)
    {
        bits |= UInt64(units[j].first) << (2 * j);
        bits |= UInt64(units[j].second) << (16 + 3 * j);
    }
    key.lo = UInt32(bits);
    // The unit count goes in as the upper half is rebuilt; set any earlier in hi alone, it would
    // be lost to this assignment.
    key.hi = UInt32(bits >> 32) | (UInt32(units.size()) << kFFKeyHiOutputCountShift);
    return key;
}

// Keeps the list's order, which is also the order of the blocks in the linked text.
std::vector<int> Fragments(const ShaderFragmentList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back(list.entries[i].fragment);
    return out;
}

std::string TextForKey(const FixedFunctionStateKey& key, UInt32* groups = nullptr)
{
    ShaderFragmentList list;
    SelectFixedFunctionFragments(key, list);
    std::string text;
    // Collected in a local, so that callers who don't need the groups can pass null.
    UInt32 constantGroups = 0;
    GenerateFixedFunctionShaderText(list, text, constantGroups);
    if (groups)
        *groups = constantGroups;
    return text;
}

// Type 0 is a spot light, 1 directional and 2 a point light, the same numbers as the bits in the
// key's light types. All other fields start at zero.
GfxVertexLight Light(int type, float angle = 0.0f)
{
    GfxVertexLight light = {};
    light.type = type;
    light.spotAngle = angle;
    return light;
}
} // namespace

TEST(FixedFunctionShaderD3D9, LightingOffWithoutColoursIsPositionAndWhite)
{
    UInt32 groups = 0;
    EXPECT_EQ(TextForKey(FixedFunctionStateKey(), &groups),
              "vs_2_0\ndcl_position v0\n\n" + kPositionText + "\nmov oD0, c45.z\n");
    // The program reads just c0 to c3 and c45, hence these two groups and no others.
    EXPECT_EQ(groups, UInt32(kFFConstMVP | kFFConstConstants));
}

TEST(FixedFunctionShaderD3D9, OneDirectionalLightLinksNormalsThroughDependencies)
{
    FixedFunctionStateKey key = LitKey();
    const GfxVertexLight lights[1] = {Light(1)};
    CompleteFixedFunctionKey(key, lights, 1);
    ShaderFragmentList list;
    SelectFixedFunctionFragments(key, list);
    // Six fragments, matching the six blocks of text below: position, diffuse start, normal, eye
    // normal, directional loop, output. 1 and 5 are there only because the loop, 16, needs the eye
    // normal and that needs the normal.
    EXPECT_EQ(Fragments(list), (std::vector<int>{0, 15, 1, 5, 16, 23}));

    // DIFF lives from the diffuse start to the output (r0), NORM only into the eye normal (r1), CNOR
    // through the light loop (r2); the loop's temporary takes the register NORM left.
    UInt32 groups = 0;
    // The loop starts at c48.y and runs i1 times, the second slots, as directional lights are the
    // second entry of the packed offsets and loop counts. slt yields 1 where the dot product
    // exceeds c45.x, and the mad multiplies the light's colour by it, so a light at or below that
    // limit adds nothing.
    EXPECT_EQ(TextForKey(key, &groups), "vs_2_0\n"
                                        "dcl_position v0\n"
                                        "dcl_normal v1\n"
                                        "\n" +
                                            kPositionText +
                                            "\n"
                                            "mov r0, c45.xxxz\n"
                                            "\n"
                                            "mov r1, v1\n"
                                            "\n"
                                            "mul r2, r1.y, c9\n"
                                            "mad r2, c8, r1.x, r2\n"
                                            "mad r2, c10, r1.z, r2\n"
                                            "\n"
                                            "mov r2.w, c48.y\n"
                                            "rep i1\n"
                                            "  mova a0.x, r2.w\n"
                                            "  dp3 r1.x, r2, c61[a0.x]\n"
                                            "  slt r1.w, c45.x, r1.x\n"
                                            "  mul r1.xyz, r1.x, c62[a0.x]\n"
                                            "  mad r0.xyz, r1.w, r1, r0\n"
                                            "  add r2.w, r2.w, c45.y\n"
                                            "endrep\n"
                                            "\n"
                                            "mul r0, r0, c46\n"
                                            "add r0.xyz, r0, c44\n"
                                            "min oD0, r0, c45.z\n");
    EXPECT_EQ(groups, 0x2D5u);
}

TEST(FixedFunctionShaderD3D9, LightingChoosesFragmentsByTypesSpecularAndColourMaterial)
{
    struct Case
    {
        bool specular;
        int types; // bit 0 spot, 1 directional, 2 point
        bool normalize;
        bool vertexColor;
        int colorMaterial;
        std::vector<int> fragments;
    };
    // A dependency is listed once, ahead of the first fragment that needs it: in the third case 5
    // precedes the directional loop 16, and 4 comes in only for the point loop 17. Specular swaps
    // the start 15 for 19 and adds the output 24. The diffuse output is 23, 26 or 25 for colour
    // material 0, 1 or 2.
    const Case cases[] = {
        {false, 0, false, false, 0, {0, 15, 23}},
        {true, 0, false, false, 0, {0, 19, 23, 24}},
        {false, 7, true, true, 1, {0, 1, 2, 15, 5, 16, 4, 17, 18, 26}},
        {true, 7, false, true, 2, {0, 19, 1, 5, 4, 6, 20, 21, 22, 25, 24}},
        // Colour material needs vertex colours.
        {false, 4, false, false, 2, {0, 15, 4, 1, 5, 17, 23}},
    };
    for (const Case& c : cases)
    {
        // The type bits are set directly here, so the selection is tested without any lights.
        FixedFunctionStateKey key = LitKey(c.specular);
        key.hi |= UInt32(c.types) << kFFKeyHiLightTypesShift;
        key.hi |= (c.normalize ? kFFKeyHiNormalize : 0u) | (c.vertexColor ? kFFKeyHiVertexColor : 0u);
        key.hi |= UInt32(c.colorMaterial) << kFFKeyHiColorMaterialShift;
        ShaderFragmentList list;
        SelectFixedFunctionFragments(key, list);
        EXPECT_EQ(Fragments(list), c.fragments) << "types " << c.types << " specular " << c.specular;
    }
}

TEST(FixedFunctionShaderD3D9, CompletingTheKeyTakesLightTypesOnlyWithLighting)
{
    const GfxVertexLight lights[3] = {Light(2), Light(0, 30.0f), Light(5)};
    FixedFunctionStateKey key = LitKey();
    CompleteFixedFunctionKey(key, lights, 3);
    EXPECT_EQ(key.LightTypes(), 0x5); // spot and point; the unknown type adds nothing
    // Completing the same key again replaces the mask: with just the point light counted, the spot
    // bit from the call before must be gone.
    CompleteFixedFunctionKey(key, lights, 1);
    EXPECT_EQ(key.LightTypes(), 0x4);

    // Light types left in an unlit key are cleared, so unlit states that differ only in their
    // lights give the same key and share one shader.
    FixedFunctionStateKey unlit;
    unlit.hi = 7u << kFFKeyHiLightTypesShift;
    CompleteFixedFunctionKey(unlit, lights, 3);
    EXPECT_EQ(unlit.hi, 0u);
}

TEST(FixedFunctionShaderD3D9, SharedSphereMapIsAddedOnceWithAnOutputPerUnit)
{
    // Both units use source 2 without a matrix. The fragments that compute the sphere map appear
    // once, and fragment 11 follows twice, told apart by its parameter number, which selects oT0
    // or oT1.
    const FixedFunctionStateKey key = WithUnits(FixedFunctionStateKey(), {{0, 2}, {0, 2}});
    ShaderFragmentList list;
    SelectFixedFunctionFragments(key, list);
    EXPECT_EQ(Fragments(list), (std::vector<int>{0, 27, 1, 5, 4, 6, 7, 8, 11, 11}));
    EXPECT_STREQ(list.entries[8].parameterText, "SPHR");
    EXPECT_EQ(list.entries[8].parameterNumber, 0);
    EXPECT_STREQ(list.entries[9].parameterText, "SPHR");
    EXPECT_EQ(list.entries[9].parameterNumber, 1);

    const std::string text = TextForKey(key);
    // The source register's number is left open, because it depends on how the linker assigns
    // temporaries.
    EXPECT_NE(text.find("mov oT0, r"), std::string::npos);
    EXPECT_NE(text.find("mov oT1, r"), std::string::npos);
}

TEST(FixedFunctionShaderD3D9, TextureMatricesAreReadFromTheUnitsRegisters)
{
    // Unit 0 without a matrix from set 0, unit 1 with a 2D matrix from set 1, unit 2 with a 3D one.
    const FixedFunctionStateKey key = WithUnits(FixedFunctionStateKey(), {{0, 0}, {1, 1}, {3, 3}});
    // Each unit's matrix has four registers of its own: unit 1 reads from c16 to c19 and unit 2
    // from c20 to c23. The texture coordinates are declared from v1 on, since v0 is the position.
    UInt32 groups = 0;
    const std::string text = TextForKey(key, &groups);
    EXPECT_NE(text.find("dcl_texcoord0 v1\ndcl_texcoord1 v2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nmov oT0, r"), std::string::npos) << text;
    // UV0 (r0) dies at unit 0's output, so the matrix outputs' temporary takes r0; UV1 sits in r1.
    EXPECT_NE(text.find("\nmul r0, r1.y, c17\n"
                        "mad r0, c16, r1.x, r0\n"
                        "add oT1, c19, r0\n"),
              std::string::npos)
        << text;
    // The 3D matrix also adds the z term, here through c22; the 2D one above goes without its c18.
    EXPECT_NE(text.find("mad r0, c22, r2.z, r0\n"
                        "add oT2, c23, r0\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(groups & kFFConstTextureMatrix);
}

// Every key the device can make links completely: no placeholder left, no register beyond r11.
TEST(FixedFunctionShaderD3D9, EveryStateLinksWithoutLeftoverPlaceholders)
{
    int checked = 0;
    // The low four bits switch lighting, specular, normalizing and vertex colours, and the upper
    // two are the colour material, 0 to 3.
    for (int flags = 0; flags < 64; ++flags)
    {
        for (int types = 0; types < 8; ++types)
        {
            for (int units = 0; units <= 8; units += 4)
            {
                std::vector<std::pair<int, int>> unitStates;
                // The remainders keep the matrix mode within 0 to 3 and the source within 0 to 6,
                // and shift both from one key to the next, so that units meet different mixes.
                for (int j = 0; j < units; ++j)
                    unitStates.push_back({(j + types) % 4, (j + flags) % 7});
                FixedFunctionStateKey key = WithUnits(FixedFunctionStateKey(), unitStates);
                key.hi |= (flags & 1 ? kFFKeyHiLighting : 0u) | (flags & 2 ? kFFKeyHiSpecular : 0u) |
                          (flags & 4 ? kFFKeyHiNormalize : 0u) | (flags & 8 ? kFFKeyHiVertexColor : 0u) |
                          (UInt32(flags >> 4) << kFFKeyHiColorMaterialShift) |
                          (UInt32(types) << kFFKeyHiLightTypesShift);
                const std::string text = TextForKey(key);
                // "$" marks a placeholder that linking should have replaced. A vs_2_0 program has
                // twelve temporaries, r0 to r11, so r12 means that the assignment ran out of them.
                ASSERT_EQ(text.find('$'), std::string::npos) << text;
                ASSERT_EQ(text.find("r12"), std::string::npos) << text;
                ++checked;
            }
        }
    }
    // 1536 keys; the count shows that the loops really covered the whole grid.
    EXPECT_EQ(checked, 64 * 8 * 3);
}

TEST(FixedFunctionShaderD3D9, CacheMakesEachKeyOnceAndKeepsFailures)
{
    FixedFunctionShaderCacheD3D9 cache;
    int created = 0;
    // Compared but never dereferenced, so any address other than null will do.
    auto* const shader = reinterpret_cast<IDirect3DVertexShader9*>(0x10);
    auto create = [&](const std::string& text) -> IDirect3DVertexShader9*
    {
        ++created;
        // Just the unlit program writes "oD0, c45.z". The lit one ends in "min oD0, r0, c45.z",
        // which doesn't match, so its creation fails.
        return text.find("oD0, c45.z") != std::string::npos ? shader : nullptr;
    };
    const FixedFunctionStateKey unlit;
    FixedFunctionStateKey failing = LitKey();
    EXPECT_EQ(cache.Get(unlit, create).shader, shader);
    EXPECT_EQ(cache.Get(unlit, create).shader, shader);
    EXPECT_EQ(cache.Get(failing, create).shader, nullptr);
    // The null result is cached as well: four lookups of two keys call create twice, and a failing
    // shader isn't built again on each draw.
    EXPECT_EQ(cache.Get(failing, create).shader, nullptr);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(cache.Get(unlit, create).constantGroups, UInt32(kFFConstMVP | kFFConstConstants));

    std::vector<IDirect3DVertexShader9*> released;
    // The callback gets the one real shader and not the cached failure, and the cache is empty
    // afterwards.
    cache.Release([&](IDirect3DVertexShader9* s) { released.push_back(s); });
    EXPECT_EQ(released, std::vector<IDirect3DVertexShader9*>{shader});
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(FixedFunctionShaderD3D9, LightsArePackedByTypeWithSpotTerms)
{
    // Given out of type order on purpose, with two spot lights, so that the sorting and the group
    // starts both show.
    GfxVertexLight lights[4] = {Light(2), Light(1), Light(0, 60.0f), Light(0, 0.0f)};
    lights[0].position[0] = 5.0f;
    lights[0].range = 3.0f;
    lights[0].quadAtten = 0.25f;
    lights[2].spotDirection[2] = 1.0f;
    lights[2].color[1] = 0.5f;
    FixedFunctionLightConstants out;
    PackFixedFunctionLights(lights, 4, out);
    EXPECT_EQ(out.lightCount, 4);
    // Spot lights 2 and 3, then directional 1, then point 0.
    EXPECT_EQ(out.offsets[0], 0.0f);
    // Offsets count registers, four per light: two spot lights fill 0 to 7, the directional light
    // starts at 8 and the point light at 12.
    EXPECT_EQ(out.offsets[1], 8.0f);
    EXPECT_EQ(out.offsets[2], 12.0f);
    EXPECT_EQ(out.offsets[3], 0.0f);
    EXPECT_EQ(out.loopCounts[0][0], 2);
    EXPECT_EQ(out.loopCounts[1][0], 1);
    EXPECT_EQ(out.loopCounts[2][0], 1);
    EXPECT_EQ(out.loopCounts[3][0], 0);

    // A light's four registers are position, direction, colour and falloff terms. The direction is
    // stored negated, pointing back towards the light, and the colour's w is set to 1 although the
    // light's own is 0.
    const float(*spot)[4] = &out.lights[0];
    EXPECT_EQ(spot[1][2], -1.0f);
    EXPECT_EQ(spot[2][1], 0.5f);
    EXPECT_EQ(spot[2][3], 1.0f);
    // Cosine of half the cone: 60 degrees gives cos 30 = 0.866. The scale next to it is 1 / (cos
    // 15 - cos 30) = 1 / (0.966 - 0.866), about 10.
    const float c = std::cos(60.0f * 3.14159265f / 360.0f);
    EXPECT_NEAR(spot[3][1], c, 1e-6f);
    EXPECT_NEAR(spot[3][0], 1.0f / (std::cos(60.0f * 3.14159265f / 720.0f) - c), 1e-3f);
    // A zero cone has equal cosines: no division.
    EXPECT_EQ(out.lights[4 + 3][0], 0.0f);

    // The point light follows two spot lights and one directional light, so it begins at register
    // 3 × 4 = 12. Its spot scale is zero, and the range is stored squared: 3 gives 9.
    const float(*point)[4] = &out.lights[12];
    EXPECT_EQ(point[0][0], 5.0f);
    EXPECT_EQ(point[0][3], 1.0f);
    EXPECT_EQ(point[3][0], 0.0f);
    EXPECT_EQ(point[3][2], 9.0f);
    EXPECT_EQ(point[3][3], 0.25f);

    PackFixedFunctionLights(lights, 0, out);
    EXPECT_EQ(out.lightCount, 0);
}

TEST(FixedFunctionShaderD3D9, AmbientTermFollowsColourMaterialMode)
{
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float emission[4] = {0.1f, 0.2f, 0.3f, 0.0f};
    const float global[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    float c44[4], c57[4];
    // Mode 0 adds both terms: 0.5 × 0.4 + 0.2 = 0.4. Mode 1 leaves out the emission, and mode 2
    // leaves out the ambient product and hands the global ambient over in c57.
    ComputeFixedFunctionAmbient(0, ambient, emission, global, c44, c57);
    EXPECT_FLOAT_EQ(c44[1], 0.5f * 0.4f + 0.2f);
    ComputeFixedFunctionAmbient(1, ambient, emission, global, c44, c57);
    EXPECT_FLOAT_EQ(c44[1], 0.5f * 0.4f);
    ComputeFixedFunctionAmbient(2, ambient, emission, global, c44, c57);
    EXPECT_FLOAT_EQ(c44[1], 0.2f);
    EXPECT_FLOAT_EQ(c57[2], 0.6f);
}

TEST(FixedFunctionShaderD3D9, UniformScaleKeepsTransformedNormalsUnitLength)
{
    // A rotation of 90 degrees about z, scaled by 2, moved; column-major.
    const float modelView[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    float registers[16];
    // Without the flag, normals go through the inverse transpose, so a scale of 2 shrinks them to
    // 0.5; the translation plays no part.
    ComputeFixedFunctionNormalMatrix(modelView, false, modelView, registers);
    // The eye normal of (1, 0, 0) is the sum of the registers' first components' column: c8.xyz.
    EXPECT_NEAR(registers[0], 0.0f, 1e-6f);
    EXPECT_NEAR(registers[1], 0.5f, 1e-6f);
    // With the flag the uniform scale is taken out again and the axes come back at length 1.
    // registers[4] is c9.x: the rotation turns the normal (0, 1, 0) into (-1, 0, 0).
    ComputeFixedFunctionNormalMatrix(modelView, true, modelView, registers);
    EXPECT_NEAR(registers[1], 1.0f, 1e-6f);
    EXPECT_NEAR(registers[4], -1.0f, 1e-6f);
    EXPECT_NEAR(registers[10], 1.0f, 1e-6f);
}
