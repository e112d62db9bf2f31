/*
 * Checks how property names become ids and ids become names again. Ordinary names are numbered in
 * the order they are first seen, while built-in names get a tag combined with their table index,
 * so the two kinds can be told apart by id. The name tables are shared by the whole process, which
 * makes the tests that count ids or clean up sensitive to what ran before them.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Shaders/Tests/ShaderNamesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The start-up registration runs before the tests, so the start-up names hold the first ordinary ids of
// the process; a test that counts ids after them starts the tables over, as earlier tests of the
// process may have interned names.

TEST(FastPropertyName, StartupNamesTakeTheFirstOrdinaryIdsInOrder)
{
    // The literal ids 0 and 1 hold only until the tables are first started over, because the
    // start-up names get new ids then.
    EXPECT_EQ(0, kPropMainTex.index);
    EXPECT_EQ(1, kPropShadowMapTexture.index);
    EXPECT_EQ(kPropMainTex.index, MakeFastPropertyName("_MainTex").index);
    EXPECT_STREQ("_MainTex", kPropMainTex.GetName());
    EXPECT_STREQ("ZeltaFogPatchCB", kPropFogPatchCB.GetName());
    EXPECT_STREQ("_TerrainTreeLightColors3", kPropTerrainTreeLightColors[3].GetName());
}

TEST(FastPropertyName, NewNamesCountOnAndRepeatsKeepTheirId)
{
    StartShaderNameTablesOver();
    // The fog patch name is the last one registered at start-up, so the next new name gets the id
    // right after it. It is read after the restart, which changes it.
    const int next = kPropFogPatchCB.index + 1;
    FastPropertyName first = MakeFastPropertyName("_MyColor");
    FastPropertyName again = MakeFastPropertyName("_MyColor");
    FastPropertyName second = MakeFastPropertyName("_MyOtherColor");
    EXPECT_EQ(next, first.index);
    EXPECT_EQ(first.index, again.index);
    // The repeated name used up no id: the second new name is just one above the first.
    EXPECT_EQ(next + 1, second.index);
    EXPECT_STREQ("_MyOtherColor", second.GetName());
}

TEST(FastPropertyName, LetterCaseMakesADifferentName)
{
    FastPropertyName upper = MakeFastPropertyName("_MAINTEX");
    EXPECT_NE(kPropMainTex.index, upper.index);
    EXPECT_FALSE(upper.IsBuiltin());
    // Built-in names are case-sensitive too.
    EXPECT_FALSE(MakeFastPropertyName("_time").IsBuiltin());
    EXPECT_STREQ("_MAINTEX", upper.GetName());
}

TEST(FastPropertyName, UnsetAndUnknownIdsHaveNoName)
{
    FastPropertyName unset;
    EXPECT_EQ(-1, unset.index);
    EXPECT_STREQ("<noninit>", unset.GetName());
    FastPropertyName neverGiven;
    // An ordinary id far above those handed out here, so the table holds no name for it.
    neverGiven.index = 123456;
    EXPECT_STREQ("<noninit>", neverGiven.GetName());
    FastPropertyName outsideTable;
    // The tag selects the matrix table but 500 lies beyond its end; the name lookup has to check
    // the range instead of reading past it.
    outsideTable.index = kBuiltinMatrixTag | 500;
    EXPECT_STREQ("<noninit>", outsideTable.GetName());
}

struct BuiltinNameCase
{
    const char* name;
    SInt32 expectedId;
    const char* expectedName; // aliases answer with the table's own name
};

TEST(FastPropertyName, BuiltinNamesAndAliasesGetTaggedIds)
{
    // Aliases share the id of the table's entry, so the alias spelling is lost: zelta_World2Shadow
    // becomes matrix 5 and reads back as _World2Shadow.
    const BuiltinNameCase cases[] = {
        {"zelta_LightColor0", kBuiltinVectorTag | 0, "zelta_LightColor0"},
        {"glstate_light1_diffuse", kBuiltinVectorTag | 1, "zelta_LightColor1"},
        {"glstate_light2_position", kBuiltinVectorTag | 10, "zelta_LightPosition2"},
        {"glstate_light3_attenuation", kBuiltinVectorTag | 27, "zelta_LightAtten3"},
        {"_Time", kBuiltinVectorTag | 63, "_Time"},
        {"_glesFogParams", kBuiltinVectorTag | 117, "_glesFogParams"},
        {"zelta_MatrixV", kBuiltinMatrixTag | 0, "zelta_MatrixV"},
        {"zelta_World2Shadow", kBuiltinMatrixTag | 5, "_World2Shadow"},
        {"zelta_World2Shadow3", kBuiltinMatrixTag | 8, "_World2Shadow3"},
        {"_LightMatrix0", kBuiltinMatrixTag | 14, "_LightMatrix0"},
        {"white", kBuiltinTexEnvTag | 0, "white"},
        {"zelta_RandomRotation16", kBuiltinTexEnvTag | 13, "zelta_RandomRotation16"},
    };
    for (const BuiltinNameCase& c : cases)
    {
        FastPropertyName name = MakeFastPropertyName(c.name);
        EXPECT_EQ(c.expectedId, name.index) << c.name;
        EXPECT_STREQ(c.expectedName, name.GetName()) << c.name;
    }
    // The per-object matrices are not property names of the built-in tables.
    EXPECT_FALSE(MakeFastPropertyName("glstate_matrix_mvp").IsBuiltin());
}

TEST(FastPropertyName, CleanupStartsTheTablesOverWithoutReusingIds)
{
    // Interned only to have an id from before the cleanup; a later id must be greater, so that a
    // stale one cannot come to mean a new name.
    FastPropertyName before = MakeFastPropertyName("_BeforeCleanup");
    CleanupFastPropertyNames();
    FastPropertyName after = MakeFastPropertyName("_AfterCleanup");
    EXPECT_GT(after.index, before.index);
    EXPECT_STREQ("<noninit>", before.GetName());
    EXPECT_STREQ("_AfterCleanup", after.GetName());
    // Built-in ids come from the fixed tables, so an alias resolves to the same tagged id after
    // the cleanup.
    EXPECT_EQ(kBuiltinVectorTag | 1, MakeFastPropertyName("glstate_light1_diffuse").index);
}
