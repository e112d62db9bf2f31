// The procedural material bindings as scripts use them, on materials made here without a package: what
// links and generates them is tested with the substance area itself.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"

namespace
{
// The tests pass a small procedural material to the managed ProceduralMaterialFixture class and
// compare the strings it returns, in one case with the native flags as well. MakeMaterial builds a
// fresh one with three kinds of input: a clamped integer, a colour with named values and an image.
// The fixture class keeps no pointer to it, so each test destroys the material and any texture it
// made.
class ProceduralMaterialBindings : public BindingTest
{
protected:
    ProceduralMaterial* MakeMaterial()
    {
        ProceduralMaterial* material = Object::Produce<ProceduralMaterial>();
        material->Reset();
        SubstanceInput count;
        count.name = "count";
        count.internalType = kSubstanceInteger;
        // Only this input has the clamp flag and a maximum of its own, so its description reads
        // True and 10. The others read False and 3.402823E+38, the largest float.
        count.flags |= kSubstanceInputClamp;
        count.maximum = 10;
        SubstanceInput tint;
        tint.name = "tint";
        // Scripts see this type and not the internal one: 6 reads as Color4, while count, whose
        // type is left at its default, reads as Float although it is an integer inside.
        tint.type = 6;
        tint.internalType = kSubstanceFloat4;
        tint.enumValues = {{1, "one"}, {2, "two"}};
        SubstanceInput photo;
        photo.name = "photo";
        photo.type = kSubstancePropertyTexture;
        photo.internalType = kSubstanceImage;
        material->GetInputs() = {count, tint, photo};
        return material;
    }
};

TEST_F(ProceduralMaterialBindings, LoadTimeAndReadableFlagsChangeOnlyTheirOwnState)
{
    ProceduralMaterial* material = MakeMaterial();
    material->SetFlags(0x24);
    material->SetLoadingBehavior(ProceduralMaterial::kBakeAndKeep);
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Flags", {ObjectToScriptingObject(material)}),
              "Generate True | DoNothing False | True False");
    // The whole word is compared with its starting value, so a bit left switched or a neighbour
    // touched by the script's calls would show.
    EXPECT_EQ(0x24u, material->GetFlags());
    DestroyObjectHighLevel(material, true);
}

TEST_F(ProceduralMaterialBindings, InputsAreSetByNameAndOnlyATexture2DFeedsAnImageInput)
{
    ProceduralMaterial* material = MakeMaterial();
    // A Texture, but not a Texture2D, so the image input must not take it.
    Texture* notAnImage = Object::Produce<ProceduralTexture>();
    notAnImage->Reset();
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Inputs",
                   {ObjectToScriptingObject(material), ObjectToScriptingObject(notAnImage)}),
              "True 8 0.5 null -1");
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Descriptions", {ObjectToScriptingObject(material)}),
              "3 count:Float:True:10: tint:Color4:False:3.402823E+38:one,two photo:Texture:False:3.402823E+38:");
    // Without inputs the script gets an empty array, printed as a count of 0, and not null.
    material->GetInputs().clear();
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Descriptions", {ObjectToScriptingObject(material)}), "0");
    DestroyObjectHighLevel(notAnImage, true);
    DestroyObjectHighLevel(material, true);
}

TEST_F(ProceduralMaterialBindings, GeneratedTexturesAreListedAndPixelsComeInTheAskedCount)
{
    ProceduralMaterial* material = MakeMaterial();
    ProceduralTexture* texture = Object::Produce<ProceduralTexture>();
    texture->Reset();
    texture->SetName("color");
    texture->SetType(1);
    texture->SetFormat(ProceduralTexture::kFormatRAW);
    material->SetTexturePPtrs({PPtr<ProceduralTexture>(texture)});
    // Links the textures named by the references, so it has to follow SetTexturePPtrs; the
    // script's list is read from the result.
    material->ResolveReferences(false);
    // Not readable: the texture says so and the colours stay zero.
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Textures", {ObjectToScriptingObject(material)}),
              "1 color Diffuse False 5 null");
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(texture, true);
}

TEST_F(ProceduralMaterialBindings, NullAndDestroyedMaterialsRaiseTheNullReferenceException)
{
    ProceduralMaterial* material = MakeMaterial();
    // Taken while the material is alive, so that the script holds a wrapper whose native object is
    // then destroyed.
    MonoObject* wrapper = ObjectToScriptingObject(material);
    DestroyObjectHighLevel(material, true);
    EXPECT_EQ(Call("ProceduralMaterialFixture", "Null", {wrapper}), "NullReferenceException NullReferenceException");
}
} // namespace
