// Property sheets, texture environments and the lookups that find a property's value: source codes,
// companions, texture assignment and placement, prepared device data.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/Tests/TestTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

namespace
{
// Gives a test an empty sheet and a recording device installed as current. The device matters even
// where no call is recorded, because lookups of built-in names read their values from it.
class PropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override
    {
        // Global properties are shared by the whole process. A value left behind would be found by
        // a later test that expects kPropertyNotFound.
        CleanupGlobalProperties();
        // The device is a member and goes with the fixture, so it must stop being current before
        // that.
        SetGfxDevice(nullptr);
        // Sheets made with new are given up through Release and not with delete.
        m_Sheet->Release();
    }

    static FastPropertyName Name(const char* name) { return MakeFastPropertyName(name); }
    BuiltinShaderParamValues& Builtins() { return m_Device.GetBuiltinParamValues(); }

    RecordingGfxDevice m_Device;
    ShaderPropertySheet* m_Sheet = new ShaderPropertySheet();
};

TEST_F(PropertySheetTest, FloatLookupReportsWhereTheValueCameFrom)
{
    // Climbs the order of precedence one step at a time: nothing, then the global sheet, then the
    // sheet at hand, which hides the global value. A property that is not found still yields a
    // readable 0.
    FastPropertyName name = Name("_LookupFloat");
    ValueLookup found = FindFloatProperty(m_Sheet, name);
    EXPECT_EQ(kPropertyNotFound, found.source);
    EXPECT_EQ(0.0f, found.values[0]);

    GetGlobalProperties().SetFloat(name, 2.0f);
    found = FindFloatProperty(m_Sheet, name);
    EXPECT_EQ(kPropertyFromGlobal, found.source);
    EXPECT_EQ(2.0f, found.values[0]);

    m_Sheet->SetFloat(name, 3.0f);
    found = FindFloatProperty(m_Sheet, name);
    EXPECT_EQ(kPropertyFromSheet, found.source);
    EXPECT_EQ(3.0f, found.values[0]);

    // A default-made name is told apart from a name that has no value, which would give
    // kPropertyNotFound.
    EXPECT_EQ(kPropertyUnnamed, FindFloatProperty(m_Sheet, FastPropertyName()).source);

    // The built-in is a vector; a float lookup of its name gives the first component.
    Builtins().GetVectorParam(kShaderVecTime)[0] = 7.0f;
    found = FindFloatProperty(m_Sheet, Name("_Time"));
    EXPECT_EQ(kPropertyFromBuiltin, found.source);
    EXPECT_EQ(7.0f, found.values[0]);
}

// A pass value bound to a property keeps where it found it; what it gives is still the lookup's
// answer as the sheets stand now.
TEST_F(PropertySheetTest, BoundVectorValueGivesTheCurrentValueOfTheSheetAtHand)
{
    // Copies the four floats into a vector so that one EXPECT_EQ compares them together.
    auto evaluate = [](const ShaderVectorValue& value, const ShaderPropertySheet* sheet) {
        float out[4];
        value.Evaluate(sheet, out);
        return std::vector<float>(out, out + 4);
    };
    ShaderVectorValue value;
    value.nameID = Name("_BoundColor").index;
    m_Sheet->SetVector(Name("_BoundColor"), 1, 2, 3, 4);
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), evaluate(value, m_Sheet));
    // Same sheet and same property as before, with new numbers: an answer of 1, 2, 3, 4 here would
    // mean that the value itself had been cached instead of its place.
    m_Sheet->SetVector(Name("_BoundColor"), 5, 6, 7, 8);
    EXPECT_EQ(std::vector<float>({5, 6, 7, 8}), evaluate(value, m_Sheet));

    // Another sheet without the property: the global value, then the sheet's own once it has one.
    alignas(ShaderPropertySheet) unsigned char place[sizeof(ShaderPropertySheet)];
    // Built in a local array so that another sheet can later be put at exactly the same address.
    ShaderPropertySheet* other = new (place) ShaderPropertySheet();
    GetGlobalProperties().SetVector(Name("_BoundColor"), 9, 9, 9, 9);
    EXPECT_EQ(std::vector<float>({9, 9, 9, 9}), evaluate(value, other));
    // Going back to the first sheet must not reuse the place found for the other one.
    EXPECT_EQ(std::vector<float>({5, 6, 7, 8}), evaluate(value, m_Sheet));
    // The property now exists in a sheet that was already searched without success, so the earlier
    // global answer must give way.
    other->SetVector(Name("_BoundColor"), 2, 2, 2, 2);
    EXPECT_EQ(std::vector<float>({2, 2, 2, 2}), evaluate(value, other));

    // A sheet made at the place of one that went is looked up anew.
    other->~ShaderPropertySheet();
    // Has the same address as the destroyed sheet, so comparing sheet pointers alone would take it
    // for the old one and use a place that no longer exists.
    ShaderPropertySheet* later = new (place) ShaderPropertySheet();
    // Gives the new sheet a vector, but not the wanted one, so the right answer is the global 9
    // and not the 2 of the destroyed sheet.
    later->SetVector(Name("_Unrelated"), 0, 0, 0, 0);
    EXPECT_EQ(std::vector<float>({9, 9, 9, 9}), evaluate(value, later));
    // Ended by a direct destructor call, because its memory is the local array and not the heap.
    later->~ShaderPropertySheet();

    // A built-in name is the device's once there is one, even where a sheet held it before.
    ShaderVectorValue time;
    time.nameID = Name("_Time").index;
    m_Sheet->SetVector(Name("_Time"), 3, 3, 3, 3);
    // Without a current device there is no built-in value, so the name resolves to the sheet. This
    // must not stick once the device is back.
    SetGfxDevice(nullptr);
    EXPECT_EQ(std::vector<float>({3, 3, 3, 3}), evaluate(time, m_Sheet));
    SetGfxDevice(&m_Device);
    Builtins().GetVectorParam(kShaderVecTime)[0] = 7.0f;
    EXPECT_EQ(7.0f, evaluate(time, m_Sheet)[0]);
}

TEST_F(PropertySheetTest, MatrixLookupSkipsAnArrayShorterThanWanted)
{
    FastPropertyName name = Name("_ShortArray");
    const float four[4] = {1, 2, 3, 4};
    // Stores four floats where the first lookup below wants sixteen.
    m_Sheet->SetMatrix(name, 4, four);

    MatrixLookup found = FindMatrixProperty(m_Sheet, name, 16);
    EXPECT_EQ(kPropertyNotFound, found.source);
    // Even a failed lookup reports the wanted count and gives values to read. They begin 1, 0 as
    // an identity matrix does, not 1, 2 as the short array does.
    EXPECT_EQ(16, found.count);
    EXPECT_EQ(1.0f, found.values[0]);
    EXPECT_EQ(0.0f, found.values[1]);

    float global[16] = {};
    global[0] = 9.0f;
    GetGlobalProperties().SetMatrix(name, 16, global);
    found = FindMatrixProperty(m_Sheet, name, 16);
    EXPECT_EQ(kPropertyFromGlobal, found.source);
    EXPECT_EQ(9.0f, found.values[0]);

    // Four floats are enough when three are wanted, so the sheet hides the global matrix again.
    // The count is the wanted 3, not the stored 4.
    found = FindMatrixProperty(m_Sheet, name, 3);
    EXPECT_EQ(kPropertyFromSheet, found.source);
    EXPECT_EQ(3, found.count);

    // Growing a stored matrix moves it; the lookup follows.
    float grown[16] = {5};
    m_Sheet->SetMatrix(name, 16, grown);
    found = FindMatrixProperty(m_Sheet, name, 16);
    EXPECT_EQ(kPropertyFromSheet, found.source);
    EXPECT_EQ(5.0f, found.values[0]);

    Builtins().GetMatrixParam(kShaderMatView)[0] = 4.0f;
    found = FindMatrixProperty(m_Sheet, Name("zelta_MatrixV"), 16);
    EXPECT_EQ(kPropertyFromBuiltin, found.source);
    EXPECT_EQ(4.0f, found.values[0]);
    EXPECT_EQ(kPropertyUnnamed, FindMatrixProperty(m_Sheet, FastPropertyName(), 16).source);
}

TEST_F(PropertySheetTest, MainTexWithoutTextureFallsBackToTheBuiltinWhiteEnvironment)
{
    TexEnv declared;
    declared.declaredDimension = declared.boundDimension = kTexDim2D;
    declared.defaultTextureName = Name("white");
    m_Sheet->SetTexEnv(Name("_MainTex"), declared);

    TexEnv* white = Builtins().texEnvs[kShaderTexEnvWhite];
    // Gives the device's white environment a recognisable ID, which shows up again at the end of
    // the test.
    white->SetTexture(42, kTexDim2D, nullptr, nullptr);

    TexEnvLookup found = FindTexEnvProperty(m_Sheet, Name("_MainTex"), kTexDim2D);
    EXPECT_EQ(kPropertyFromBuiltin, found.source);
    EXPECT_EQ(white, found.texEnv);

    // A texture of its own wins; one of the wrong dimension is not acceptable for a 2D lookup.
    TestTexture texture(7, kTexDim2D, 4, 2);
    m_Sheet->SetTexture(Name("_MainTex"), &texture);
    found = FindTexEnvProperty(m_Sheet, Name("_MainTex"), kTexDim2D);
    EXPECT_EQ(kPropertyFromSheet, found.source);
    // Not found still comes with an environment: the default one for the wanted dimension, so the
    // result can be used without a null check.
    EXPECT_EQ(kPropertyNotFound, FindTexEnvProperty(m_Sheet, Name("_MainTex"), kTexDim3D).source);
    EXPECT_EQ(&GetDefaultTexEnv(kTexDim3D), FindTexEnvProperty(m_Sheet, Name("_MainTex"), kTexDim3D).texEnv);

    // The environment follows its texture's lifetime.
    EXPECT_EQ(1u, texture.GetTexEnvUsers().size());
    m_Sheet->SetTexture(Name("_MainTex"), nullptr);
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
    // With its own texture gone, the environment takes its ID from the environment named by
    // defaultTextureName, here the 42 set on white.
    EXPECT_EQ(42u, m_Sheet->GetTexEnv(Name("_MainTex"))->effectiveTextureID);
}

TEST_F(PropertySheetTest, CubeMapOnA2DPropertyLogsBothMessagesAndIsAssigned)
{
    TexEnv declared;
    declared.declaredDimension = declared.boundDimension = kTexDim2D;
    m_Sheet->SetTexEnv(Name("_MainTex"), declared);
    TestTexture cube(9, kTexDimCube, 8, 8);
    {
        // Catches the log of the one SetTexture call only, so the count of 2 cannot include
        // messages from the set-up.
        ScopedLogCatcher log;
        m_Sheet->SetTexture(Name("_MainTex"), &cube);
        EXPECT_EQ(2u, log.Count());
        EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
        EXPECT_TRUE(log.Contains(
            "Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"));
    }
    const TexEnv* texEnv = m_Sheet->GetTexEnv(Name("_MainTex"));
    EXPECT_EQ(9u, texEnv->assignedTextureID);
    // The mismatch is reported but not refused: the bound dimension follows the texture, while the
    // property was declared 2D.
    EXPECT_EQ(int(kTexDimCube), texEnv->boundDimension);
}

TEST_F(PropertySheetTest, ScaleNearOneIsStoredAsOneAndKeepsTheIdentityFlag)
{
    TexEnv texEnv;
    // A float can tell 1.0000005 from 1, so the exact comparison below holds only if the scale was
    // snapped to 1.
    texEnv.SetScale(1.0000005f, 1.0f);
    EXPECT_EQ(1.0f, texEnv.GetPlacement()[0]);
    EXPECT_EQ(1.0f, texEnv.GetPlacement()[1]);
    EXPECT_TRUE(texEnv.identityMatrix);

    texEnv.SetScale(2.0f, 1.0f);
    EXPECT_FALSE(texEnv.identityMatrix);
    EXPECT_EQ(2.0f, texEnv.GetTextureMatrix()[0]);
}

TEST_F(PropertySheetTest, RotationAboutThePivotKeepsThePivotInPlace)
{
    TexEnv texEnv;
    // Turning by 90 degrees about the origin would carry (0.5, 0.5) to (-0.5, 0.5) or (0.5, -0.5),
    // depending on the direction. The translation in m12 and m13 has to bring the point back.
    texEnv.SetPivot(0.5f, 0.5f);
    texEnv.SetRotation(90.0f);
    const float* m = texEnv.GetTextureMatrix();
    // Column-major: (u, v) maps to (m0 u + m4 v + m12, m1 u + m5 v + m13).
    EXPECT_NEAR(0.5f, m[0] * 0.5f + m[4] * 0.5f + m[12], 1e-6f);
    EXPECT_NEAR(0.5f, m[1] * 0.5f + m[5] * 0.5f + m[13], 1e-6f);
    EXPECT_NEAR(0.0f, m[0], 1e-6f);
    EXPECT_FALSE(texEnv.identityMatrix);
}

TEST_F(PropertySheetTest, TextureEnvironmentsBringTheirCompanions)
{
    TexEnv* texEnv = m_Sheet->GetOrCreateTexEnv(Name("_MainTex")).texEnv.get();
    // Both pointers are read again after later changes, so the sheet has to update these vectors
    // in place, even after more properties have been added.
    const float* st = m_Sheet->GetVector(Name("_MainTex_ST"));
    const float* texel = m_Sheet->GetVector(Name("_MainTex_TexelSize"));
    ASSERT_TRUE(st && texel);
    EXPECT_EQ(1.0f, st[0]);
    EXPECT_EQ(1.0f, st[1]);
    EXPECT_EQ(0.0f, st[2]);
    EXPECT_EQ(0.0f, st[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1.0f, texel[i]);

    // A vector of the companion's name already there is used with its value.
    const float own[4] = {2, 3, 4, 5};
    // Set before the environment exists. Creating the environment must adopt this vector and not
    // reset it to the default 1, 1, 0, 0.
    m_Sheet->SetVector(Name("_BumpMap_ST"), own);
    m_Sheet->GetOrCreateTexEnv(Name("_BumpMap"));
    EXPECT_EQ(3.0f, m_Sheet->GetVector(Name("_BumpMap_ST"))[1]);

    // Placement and texture values reach the companions.
    TestTexture texture(3, kTexDim2D, 4, 2);
    texture.Values().uvScaleX = 0.5f;
    m_Sheet->SetTextureWithPlacement(Name("_MainTex"), &texture, 2, 3, 0.25f, 0.5f, 0, 0, 0);
    EXPECT_EQ(1.0f, st[0]); // 2 x 0.5
    EXPECT_EQ(3.0f, st[1]);
    EXPECT_EQ(0.25f, st[2]);
    EXPECT_EQ(0.5f, st[3]);
    // For a 4 x 2 texture the vector holds 1/4, 1/2, 4 and 2: the size of one texel, then the size
    // in texels.
    EXPECT_EQ(0.25f, texel[0]);
    EXPECT_EQ(0.5f, texel[1]);
    EXPECT_EQ(4.0f, texel[2]);
    EXPECT_EQ(2.0f, texel[3]);
    // Components count as in the _ST vector: 0 and 1 are the scale, 2 and 3 the offset. Component
    // 3 is therefore also the v translation, element 13 of the matrix.
    m_Sheet->SetTexturePlacementComponent(Name("_MainTex"), 3, 0.75f);
    EXPECT_EQ(0.75f, st[3]);
    EXPECT_EQ(0.75f, texEnv->GetTextureMatrix()[13]);

    // A built-in texture's companion lives in the device.
    m_Sheet->GetOrCreateTexEnv(Name("white"));
    EXPECT_EQ(Builtins().GetVectorParam(85), m_Sheet->GetTexEnvEntry(Name("white"))->texelSize);
}

TEST_F(PropertySheetTest, CopiedSheetOwnsItsEnvironmentsAndCompanions)
{
    TestTexture texture(5, kTexDim2D);
    m_Sheet->SetTextureWithPlacement(Name("_MainTex"), &texture, 2, 2, 0, 0, 0, 0, 0);
    ShaderPropertySheet* copy = new ShaderPropertySheet(*m_Sheet);
    const ShaderPropertySheet::TexEnvEntry* entry = copy->GetTexEnvEntry(Name("_MainTex"));
    ASSERT_TRUE(entry);
    EXPECT_NE(m_Sheet->GetTexEnv(Name("_MainTex")), entry->texEnv.get());
    // The entry holds a pointer to its companion. Copied as it stands, it would still point into
    // the source sheet, so the copy has to aim it at its own vector.
    EXPECT_EQ(copy->GetVector(Name("_MainTex_ST")), entry->st);
    EXPECT_EQ(2.0f, entry->st[0]);
    // Both environments are registered with the texture, one for each sheet; releasing the copy
    // must take its own off the list again.
    EXPECT_EQ(2u, texture.GetTexEnvUsers().size());

    copy->SetTextureScale(Name("_MainTex"), 4, 4);
    EXPECT_EQ(2.0f, m_Sheet->GetVector(Name("_MainTex_ST"))[0]);
    copy->Release();
    EXPECT_EQ(1u, texture.GetTexEnvUsers().size());
}

TEST_F(PropertySheetTest, PreparedDataUsesTheDefaultTextureAndTheUVScale)
{
    SetDefaultTextureID(kTexDim2D, 77);
    TexEnv texEnv;
    texEnv.declaredDimension = kTexDim2D;
    TexEnvUnitData data;
    // No texture has been assigned, so the ID comes from the default set for the declared
    // dimension.
    texEnv.PrepareData(3, m_Sheet, data);
    EXPECT_EQ(77u, data.textureID);
    EXPECT_EQ(3, data.samplerUnit);
    EXPECT_EQ(int(kTexDim2D), data.GetDimension());
    EXPECT_TRUE(data.IsIdentity());

    texEnv.SetTextureIDWithUVScale(12, 0.5f, 0.25f);
    texEnv.SetTexGen(3);
    texEnv.PrepareData(0, m_Sheet, data);
    EXPECT_EQ(12u, data.textureID);
    EXPECT_EQ(3, data.GetTexGen());
    // The scale was never set on the environment; the texture's UV scale alone is enough to lose
    // the identity.
    EXPECT_FALSE(data.IsIdentity());
    EXPECT_EQ(0.5f, data.matrix[0]);
    EXPECT_EQ(0.25f, data.matrix[5]);

    // A named matrix property replaces the own matrix.
    float matrix[16] = {};
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 3.0f;
    m_Sheet->SetMatrix(Name("_TexMatrix"), 16, matrix);
    // Back to 1 so that the old scale cannot affect the result: the 3 read below is the named
    // matrix unchanged.
    texEnv.SetUVScale(1, 1);
    texEnv.matrixName = Name("_TexMatrix");
    texEnv.PrepareData(0, m_Sheet, data);
    EXPECT_EQ(3.0f, data.matrix[0]);
    // The default IDs are shared state, so the entry is put back to 0 for the tests that follow.
    SetDefaultTextureID(kTexDim2D, 0);
}

TEST_F(PropertySheetTest, LerpInterpolatesFloatsAndVectors)
{
    ShaderPropertySheet* end = new ShaderPropertySheet();
    ShaderPropertySheet* start = new ShaderPropertySheet();
    start->SetFloat(Name("_A"), 2.0f);
    end->SetFloat(Name("_A"), 4.0f);
    start->SetFloat(Name("_OnlyStart"), 2.0f);
    start->SetVector(Name("_V"), 0, 0, 0, 1);
    end->SetVector(Name("_V"), 1, 1, 1, 1);
    // At 0.25, _A gives 2 + (4 - 2) x 0.25 = 2.5. _OnlyStart is missing from the end sheet and
    // counts as 0 there: 2 + (0 - 2) x 0.25 = 1.5. These numbers are exact in binary, so plain
    // equality is enough.
    m_Sheet->LerpProperties(*start, *end, 0.25f);
    EXPECT_EQ(2.5f, *m_Sheet->GetFloat(Name("_A")));
    EXPECT_EQ(1.5f, *m_Sheet->GetFloat(Name("_OnlyStart")));
    EXPECT_EQ(0.25f, m_Sheet->GetVector(Name("_V"))[0]);
    EXPECT_EQ(1.0f, m_Sheet->GetVector(Name("_V"))[3]);
    start->Release();
    end->Release();
}
} // namespace
