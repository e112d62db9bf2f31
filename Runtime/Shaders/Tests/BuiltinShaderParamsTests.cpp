/*
 * Checks the tables that map built-in shader parameter names to indices, and the per-object record
 * of where a program wants its parameters. The lookups return success as a bool and the index
 * through a reference. The tests therefore start that index at a value no hit would give, so an
 * untouched output shows up.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <string>

TEST(BuiltinShaderParams, NamesAndAliasesLookUpTheSameIndex)
{
    // Different start values, so the equality below cannot pass with both outputs untouched.
    int a = -1, b = -2;
    EXPECT_TRUE(GetBuiltinVectorParamIndex("glstate_light2_position", a));
    EXPECT_TRUE(GetBuiltinVectorParamIndex("zelta_LightPosition2", b));
    EXPECT_EQ(10, a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(GetBuiltinMatrixParamIndex("zelta_World2Shadow", a));
    EXPECT_TRUE(GetBuiltinMatrixParamIndex("_World2Shadow", b));
    EXPECT_EQ(5, a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(GetShaderInstanceVectorParamIndex("zelta_Scale", a));
    EXPECT_EQ(0, a);
    EXPECT_TRUE(GetShaderInstanceMatrixParamIndex("_glesNormalMatrix", a));
    EXPECT_EQ(kShaderInstanceMatNormalMatrix, a);
}

TEST(BuiltinShaderParams, LookupIsExactAndLeavesTheIndexAloneOnAMiss)
{
    // One index goes through all the misses, so 77 at the end proves that none of them wrote to
    // it.
    int index = 77;
    EXPECT_FALSE(GetBuiltinVectorParamIndex("_TIME", index));
    EXPECT_FALSE(GetBuiltinVectorParamIndex("_Tim", index));
    EXPECT_FALSE(GetBuiltinTexEnvParamIndex("White", index));
    EXPECT_FALSE(GetBuiltinMatrixParamIndex("", index));
    EXPECT_FALSE(GetBuiltinMatrixParamIndex(nullptr, index));
    EXPECT_EQ(77, index);
}

TEST(BuiltinShaderParams, EveryTableNameLooksUpItsOwnIndex)
{
    // Pairs each table's index-to-name function with its name-to-index function, so that one loop
    // can check the round trip for all of them.
    struct Table
    {
        const char* (*name)(int);
        bool (*lookup)(const char*, int&);
        int count;
    };
    const Table tables[] = {
        {GetBuiltinVectorParamName, GetBuiltinVectorParamIndex, kShaderVecCount},
        {GetBuiltinMatrixParamName, GetBuiltinMatrixParamIndex, kShaderMatCount},
        {GetBuiltinTexEnvParamName, GetBuiltinTexEnvParamIndex, kShaderTexEnvCount},
        {GetShaderInstanceMatrixParamName, GetShaderInstanceMatrixParamIndex, kShaderInstanceMatCount},
    };
    for (const Table& table : tables)
    {
        for (int i = 0; i < table.count; ++i)
        {
            int found = -1;
            EXPECT_TRUE(table.lookup(table.name(i), found)) << table.name(i);
            EXPECT_EQ(i, found) << table.name(i);
        }
    }
    // The round trip alone would still pass if entries were swapped consistently; these literals
    // pin some names to their positions.
    EXPECT_STREQ("zelta_CameraWorldClipPlanes5", GetBuiltinVectorParamName(84));
    EXPECT_STREQ("white_TexelSize", GetBuiltinVectorParamName(85));
    EXPECT_STREQ("_glesFrontMaterial.emission", GetBuiltinVectorParamName(110));
}

TEST(BuiltinShaderParams, IndicesRecordOnlyPerObjectParameters)
{
    BuiltinShaderParamIndices indices;
    // -1 marks a parameter the program does not use.
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        EXPECT_EQ(-1, indices.mat[i].gpuIndex);
        EXPECT_EQ(-1, indices.mat[i].constantBufferID);
    }
    EXPECT_TRUE(indices.CheckMatrixParam("_Object2World", 4, 4, 4, -1));
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatM].gpuIndex);
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatM].rowCount);
    // The view matrix has a built-in name but is not a per-object one, so it is refused; _Time
    // below is refused likewise.
    EXPECT_FALSE(indices.CheckMatrixParam("zelta_MatrixV", 8, 4, 4, -1));
    // The arguments 12 and 3 come back as the GPU index and the constant buffer of the scale
    // entry.
    EXPECT_TRUE(indices.CheckVectorParam("zelta_Scale", 12, 4, 3));
    EXPECT_EQ(12, indices.vec[kShaderInstanceVecScale].gpuIndex);
    EXPECT_EQ(3, indices.vec[kShaderInstanceVecScale].constantBufferID);
    EXPECT_FALSE(indices.CheckVectorParam("_Time", 0, 4, -1));
}
