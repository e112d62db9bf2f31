// Materials: shader and queue, saved and live values, colour spaces, per-owner instances, the saved
// form, and passes applied on the recording device.

#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The tests count on these values: the Transparent queue reads back as 3000, the Glass tag is what
// GetTag finds, and the 0.7 default of _Shininess turns up in the saved floats and as the last
// argument of the logged SetMaterial call.
const char* const kLitShader = R"(Shader "Test/Lit" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.7
        _MainTex ("Base", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Glass" }
        Pass {
            Material { Diffuse [_Color] Shininess [_Shininess] }
            Lighting On
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
})";

FastPropertyName Name(const char* name)
{
    return MakeFastPropertyName(name);
}

// Whatever passes through Keep, MakeShader or MakeMaterial is destroyed by the fixture, so it must
// be kept once only, and a test that destroys such an object itself has to take it off the list
// first.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device goes in first so that it is already the current one while the environment is
        // constructed.
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
    }
    void TearDown() override
    {
        // The colour space is process-wide: without this, the linear space chosen by one test
        // would carry over into the next.
        SetActiveColorSpace(kGammaColorSpace);
        // Objects go in the order they were kept, so a shader goes before the material made from
        // it, and all of them while the environment and the device are still in place.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        // m_Device is a member and dies with the fixture, so the global pointer has to let go of
        // it here.
        SetGfxDevice(nullptr);
    }

    template <class T> T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    Shader* MakeShader(const char* text)
    {
        Shader* shader = Keep(Object::Produce<Shader>());
        shader->SetScript(text);
        return shader;
    }
    Material* MakeMaterial(Shader* shader) { return Keep(Material::CreateMaterial(shader, 0)); }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    std::vector<Object*> m_Objects;
};

// Once the shader is destroyed the material's reference no longer resolves. GetShader then falls
// back on the default shader, while GetTag looks only in the material's own shader and so hands
// back the caller's text.
TEST_F(MaterialTest, DeletedShaderDrawsWithTheDefaultShaderButAnswersTagsWithTheDefaultText)
{
    Shader* shader = MakeShader(kLitShader);
    Material* material = MakeMaterial(shader);
    EXPECT_EQ(3000, material->GetRenderQueue());
    EXPECT_EQ("Glass", material->GetTag("RenderType", false, "none"));

    // Taken off the list because the next line destroys it; TearDown would otherwise destroy it a
    // second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), shader));
    DestroyObjectHighLevel(shader);
    EXPECT_EQ(GetDefaultShader(), material->GetShader());
    // The queue was never set by script, so after this rebuild it is the default shader's.
    material->BuildProperties();
    EXPECT_EQ(GetDefaultShader()->GetParsedForm()->GetRenderQueue(), material->GetRenderQueue());
    EXPECT_EQ("none", material->GetTag("RenderType", false, "none"));
}

// _Shininess is declared by the shader and has a saved entry, so SetFloat updates that too.
// _NotSaved has none: its 5 lives only in the live sheet, which BuildProperties makes anew from
// the defaults and the saved values, and a float that is absent reads as 0.
TEST_F(MaterialTest, UnsavedFloatIsLostWhenTheSheetIsRebuilt)
{
    Material* material = MakeMaterial(MakeShader(kLitShader));
    material->SetFloat(Name("_Shininess"), 0.25f);
    material->SetFloat(Name("_NotSaved"), 5.0f);
    EXPECT_EQ(5.0f, material->GetFloat(Name("_NotSaved")));
    material->BuildProperties();
    EXPECT_EQ(0.0f, material->GetFloat(Name("_NotSaved")));
    EXPECT_EQ(0.25f, material->GetFloat(Name("_Shininess")));
}

TEST_F(MaterialTest, ScriptQueueSurvivesShaderChanges)
{
    Material* material = MakeMaterial(MakeShader(kLitShader));
    // Sets bit 31 along with the value, and GetRenderQueue returns 3000 without that bit. The
    // number equals the lit shader's own queue, so it is the change to the Overlay shader, whose
    // queue is 4000, that shows the link is cut.
    material->SetRenderQueue(3000);
    material->SetShader(MakeShader("Shader \"Other\" { SubShader { Tags { \"Queue\" = \"Overlay\" } Pass { } } }"));
    EXPECT_EQ(3000, material->GetRenderQueue());
    material->SetShader(nullptr);
    EXPECT_EQ(3000, material->GetRenderQueue());
}

TEST_F(MaterialTest, LevelOfDetailChangeGivesMaterialsTheNewQueueForGood)
{
    Shader* shader = MakeShader(R"(Shader "Test/Lod" {
        SubShader { LOD 300 Tags { "Queue" = "Transparent" } Pass { } }
        SubShader { LOD 100 Tags { "Queue" = "Overlay" } Pass { } } })");
    Material* material = MakeMaterial(shader);
    EXPECT_EQ(3000, material->GetRenderQueue());
    // A limit of 100 rules out the LOD 300 subshader, so the LOD 100 one takes over and the queue
    // goes from 3000 to 4000. The shader reaches the material through its list of linked
    // materials, with no call on the material itself.
    SetGlobalMaximumLOD(100);
    EXPECT_EQ(4000, material->GetRenderQueue());
    // Bit 31 is set now: the queue no longer follows the shader.
    material->SetShader(MakeShader(kLitShader));
    // A queue that still followed the shader would be back at 3000 here, as the lit shader is
    // Transparent.
    EXPECT_EQ(4000, material->GetRenderQueue());
    // The limit is global, so it is raised to the largest int again to keep later tests from
    // losing subshaders.
    SetGlobalMaximumLOD(0x7FFFFFFF);
}

TEST_F(MaterialTest, ColourSetInLinearSpaceReadsBackAsSet)
{
    SetActiveColorSpace(kLinearColorSpace);
    Material* material = MakeMaterial(MakeShader(kLitShader));
    const ColorRGBAf colour(0.5f, 0.25f, 0.75f, 0.5f);
    material->SetColor(Name("_Color"), colour);
    const ColorRGBAf back = material->GetColor(Name("_Color"));
    // The colour is converted on the way in and back on the way out, which costs some rounding;
    // alpha is not converted and must match exactly.
    EXPECT_NEAR(colour.r, back.r, 1e-5f);
    EXPECT_NEAR(colour.g, back.g, 1e-5f);
    EXPECT_NEAR(colour.b, back.b, 1e-5f);
    EXPECT_EQ(colour.a, back.a);
    // The live sheet holds the linear value; the saved one stays as given.
    EXPECT_NEAR(GammaToLinearSpace(0.5f), material->GetProperties().GetVector(Name("_Color"))[0], 1e-6f);
    EXPECT_EQ(0.5f, material->GetSavedProperties().m_Colors.at(Name("_Color")).r);
}

TEST_F(MaterialTest, InstancesArePerOwner)
{
    Material* shared = MakeMaterial(MakeShader(kLitShader));
    shared->SetName("Glass");
    shared->SetColor(Name("_Color"), ColorRGBAf(1, 0, 0, 1));
    // Only the owner's instance ID matters here, so any object will do, even another material.
    Object* owner = Keep(Object::Produce<Material>());
    // The last argument keeps the call quiet: outside play, instancing is otherwise reported as a
    // leak.
    Material* instance = Keep(Material::InstantiateForOwner(shared, owner, true));
    ASSERT_NE(shared, instance);
    EXPECT_STREQ("Glass (Instance)", instance->GetName());
    EXPECT_EQ(owner->GetInstanceID(), instance->GetOwner());
    EXPECT_EQ(1.0f, instance->GetColor(Name("_Color")).r);
    EXPECT_EQ(shared->GetRenderQueue(), instance->GetRenderQueue());

    // The owner already matches, so the same pointer comes back; it is not kept again, as that
    // would destroy it twice.
    EXPECT_EQ(instance, Material::InstantiateForOwner(instance, owner, true));
    // The shared material has no record of instances made from it, so asking again with it makes a
    // second one. A caller has to hold on to the instance it got.
    Material* another = Keep(Material::InstantiateForOwner(shared, owner, true));
    EXPECT_NE(instance, another);

    // Renderers reach the same through their service.
    Renderer* renderer = Keep(static_cast<Renderer*>(Object::Produce(ClassID(MeshRenderer))));
    // This hook is filled in by Material::InitializeClass.
    ASSERT_NE(nullptr, GetRendererServices().instantiateMaterialForOwner);
    Material* owned = Keep(GetRendererServices().instantiateMaterialForOwner(shared, *renderer, true).Get());
    EXPECT_EQ(renderer->GetInstanceID(), owned->GetOwner());
    EXPECT_EQ(owned, GetRendererServices().instantiateMaterialForOwner(owned, *renderer, true).Get());
}

TEST_F(MaterialTest, SavedFormTypeTreeAndRoundTrips)
{
    Material* material = MakeMaterial(MakeShader(kLitShader));
    material->SetShaderKeywords({"SPOT"});
    material->SetTextureScale(Name("_MainTex"), Vector2f(2, 3));
    // The scale set just before must outlast this call: it is read back as 2 from the copy below.
    material->SetTexture(Name("_MainTex"), TextureRef::FromInstanceID(0));

    TypeTree tree;
    GenerateTypeTree(*material, tree);
    const std::vector<std::string> rows = FlattenTree(tree);
    auto has = [&rows](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_EQ(Row(0, "Base", "Material", -1, 0x8000, 3), rows[0]);
    EXPECT_TRUE(has(Row(1, "m_Shader", "PPtr<Shader>", 8, 0)));
    EXPECT_TRUE(has(Row(1, "m_ShaderKeywords", "vector", -1, 0x8000)));
    EXPECT_TRUE(has(Row(1, "m_SavedProperties", "ZeltaPropertySheet", -1, 0x8000, 2)));
    for (const char* map : {"m_TexEnvs", "m_Floats", "m_Colors"})
        EXPECT_TRUE(has(Row(2, map, "map", -1, 0x8000))) << map;
    EXPECT_TRUE(has(Row(5, "first", "FastPropertyName", -1, 0x8000)));
    EXPECT_TRUE(has(Row(6, "name", "string", -1, 0x8000)));
    // The 24 bytes are 8 for the texture reference, 8 for the scale and 8 for the offset. Rows
    // whose size varies, such as strings and maps, carry -1 instead.
    EXPECT_TRUE(has(Row(5, "second", "ZeltaTexEnv", 24, 0)));
    EXPECT_TRUE(has(Row(5, "second", "float", 4, 0)));
    EXPECT_TRUE(has(Row(6, "m_Texture", "PPtr<Texture>", 8, 0)));
    EXPECT_TRUE(has(Row(6, "m_Scale", "Vector2f", 8, 0)));
    EXPECT_TRUE(has(Row(5, "second", "ColorRGBA", 16, 0)));

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*material, &data);
    Material* copy = Keep(Object::Produce<Material>());
    SafeReadObject(*copy, tree, data, 0);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(material->GetShaderKeywords(), copy->GetShaderKeywords());
    EXPECT_EQ(2.0f, copy->GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).m_Scale.x);
    // The test never set this value: it is the shader's default, copied into the saved floats when
    // the material was built.
    EXPECT_EQ(0.7f, copy->GetSavedProperties().m_Floats.at(Name("_Shininess")));
    EXPECT_EQ(material->GetShaderPPtr(), copy->GetShaderPPtr());

    dynamic_array<UInt8> swapped = WriteSwappedObject(*material);
    // The two streams must differ, or the trip back would prove nothing. Read in and written out
    // plainly again, the bytes must equal those of the first write.
    EXPECT_NE(StreamBytes(swapped), StreamBytes(data));
    Material* swappedCopy = Keep(Object::Produce<Material>());
    ReadSwappedObject(*swappedCopy, swapped);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &again);
    EXPECT_EQ(StreamBytes(data), StreamBytes(again));
}

TEST_F(MaterialTest, ShaderDefaultsFillTheSavedProperties)
{
    ShaderPropertySheet* defaults = new ShaderPropertySheet();
    defaults->SetFloat(Name("_Gloss"), 0.5f);
    defaults->SetVector(Name("_Tint"), 1, 0, 0, 1);
    defaults->GetOrCreateTexEnv(Name("_MainTex"));
    TexEnv* placed = defaults->GetOrCreateTexEnv(Name("_Detail")).texEnv.get();
    placed->SetScale(2, 3);
    placed->SetOffset(0.5f, 0);
    // The suffix alone does not make a vector a texture's companion. With no _Plain texture this
    // one is saved as a colour, while _MainTex_ST and _Detail_ST are left out because their
    // placement is kept in m_TexEnvs.
    defaults->SetVector(Name("_Plain_ST"), 4, 4, 4, 4); // no texture of that stem

    ZeltaPropertySheet saved;
    saved.m_Floats[Name("_Gloss")] = 0.9f; // the user's value
    saved.AddNewShaderProperties(*defaults);
    EXPECT_EQ(0.9f, saved.m_Floats.at(Name("_Gloss")));
    const ZeltaTexEnv& main = saved.m_TexEnvs.at(Name("_MainTex"));
    EXPECT_EQ(1.0f, main.m_Scale.x);
    EXPECT_EQ(1.0f, main.m_Scale.y);
    EXPECT_EQ(0.0f, main.m_Offset.x);
    const ZeltaTexEnv& detail = saved.m_TexEnvs.at(Name("_Detail"));
    EXPECT_EQ(2.0f, detail.m_Scale.x);
    EXPECT_EQ(3.0f, detail.m_Scale.y);
    EXPECT_EQ(0.5f, detail.m_Offset.x);
    EXPECT_EQ(0.0f, detail.m_Offset.y);
    EXPECT_EQ(1u, saved.m_Colors.count(Name("_Tint")));
    EXPECT_EQ(1u, saved.m_Colors.count(Name("_Plain_ST")));
    for (const char* companion : {"_MainTex_ST", "_MainTex_TexelSize", "_Detail_ST"})
        EXPECT_EQ(0u, saved.m_Colors.count(Name(companion))) << companion;

    saved.m_Colors[Name("_Tint")] = ColorRGBAf(0, 1, 0, 1);
    // A second run must leave existing entries alone: the user's green stays 1 where the shader's
    // default has 0.
    saved.AddNewShaderProperties(*defaults);
    EXPECT_EQ(1.0f, saved.m_Colors.at(Name("_Tint")).g);

    // A saved colour under a name the shader declares as a float is ignored.
    saved.m_Colors[Name("_Gloss")] = ColorRGBAf(7, 7, 7, 7);
    // The live sheet starts as a copy of the defaults, so applying the saved values does not alter
    // the defaults themselves.
    ShaderPropertySheet* live = new ShaderPropertySheet(*defaults);
    saved.ApplyToSheet(*live);
    EXPECT_EQ(0.9f, *live->GetFloat(Name("_Gloss")));
    EXPECT_EQ(nullptr, live->GetVector(Name("_Gloss")));
    EXPECT_EQ(1.0f, live->GetVector(Name("_Tint"))[1]);
    // Sheets are reference counted, and each new one holds a single reference that is given up
    // here instead of by delete.
    live->Release();
    defaults->Release();
}

TEST_F(MaterialTest, PassCarriesTheSavedColour)
{
    Material* material = MakeMaterial(MakeShader(kLitShader));
    material->SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    m_Device.ClearLog();
    const ChannelAssigns* channels = material->SetPass(0, 0, true);
    EXPECT_NE(nullptr, channels);
    const std::string log = m_Device.GetLogText();
    // The second colour is the diffuse one bound to _Color and the last number is the default
    // shininess; the three slots the pass does not bind come out as (0 0 0 1).
    EXPECT_NE(std::string::npos, log.find("SetMaterial((0 0 0 1), (0.5 0.25 1 1), (0 0 0 1), (0 0 0 1), 0.7)"))
        << log;
    // The search stops at the # so that the test does not depend on what follows it.
    EXPECT_NE(std::string::npos, log.find("SetTextureCombiners(tc#")) << log;
}
TEST_F(MaterialTest, ShadowPassesDefaultMaterialAndMaterialsFromSource)
{
    Material* material = Keep(Material::CreateMaterialFromSource(R"(Shader "Test/Shadowed" { SubShader {
        Pass { Color (1, 0, 0, 1) }
        Pass { Name "ShadowCaster" Tags { "LightMode" = "ShadowCaster" } Color (0, 0, 1, 1) } } })",
                                                                  0));
    // CreateMaterialFromSource makes the shader as well, and Keep only saw the material, so the
    // shader is listed separately.
    m_Objects.push_back(material->GetShader());
    EXPECT_STREQ("Test/Shadowed", material->GetName());
    m_Device.ClearLog();
    EXPECT_NE(nullptr, material->SetShadowCasterPass(0));
    // The first pass is red and the caster blue, so blue in the log proves which pass was applied.
    EXPECT_NE(std::string::npos, m_Device.GetLogText().find("SetColor((0 0 1 1))")) << m_Device.GetLogText();
    // Neither pass is a shadow collector, so there is nothing to apply and the result is null.
    EXPECT_EQ(nullptr, material->SetShadowCollectorPass(0));

    Material* fallback = GetDefaultMaterial();
    EXPECT_EQ(fallback, GetDefaultMaterial());
    EXPECT_EQ(GetDefaultShader(), fallback->GetShader());
    EXPECT_EQ(13, fallback->GetHideFlags());
    // The fixture does not hold this process-wide material, so the test destroys it itself while
    // the environment and the device still stand.
    DestroyObjectHighLevel(fallback);
}
} // namespace
