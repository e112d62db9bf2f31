// Procedural textures on the OpenGL device (Mesa, headless), loaded as a level loads them (generated
// before the main thread awakes them): generated uploads, a texture reload and a second output leave no
// error behind (a later read-back, such as a screenshot, checks for one).
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
class ProceduralTextureGLTest : public gltest::GLDeviceTest
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        gltest::GLDeviceTest::SetUp();
    }
};

TEST_F(ProceduralTextureGLTest, GeneratedUploadsAndAReloadLeaveNoError)
{
    ProceduralPackage package;
    ProceduralPackageInput size;
    size.uid = 1;
    size.name = "$outputsize";
    size.internalType = 8;
    size.value[0] = 4;
    size.value[1] = 4;
    package.inputs = {size};
    ProceduralNode colour;
    colour.params[0] = colour.params[3] = 1;
    package.nodes = {colour};
    ProceduralPackageOutput output;
    output.uid = 5;
    output.name = "out";
    package.outputs = {output};
    const std::vector<uint8_t> bytes = WriteProceduralPackage(package);
    SubstanceArchive* archive = Object::Produce<SubstanceArchive>();
    archive->Reset();
    archive->SetPackageData(bytes.data(), bytes.size());

    for (int format : {ProceduralTexture::kFormatRAW, ProceduralTexture::kFormatCompressed})
    {
        ProceduralTexture* texture = Object::Produce<ProceduralTexture>();
        texture->Reset();
        texture->SetSubstanceTextureUID(UInt64(5) << 32 | 5);
        texture->SetFormat(format);
        // Read on the loading thread: its output is generated before the main thread awakes it.
        texture->AwakeFromLoadThreaded();
        ProceduralMaterial* material = Object::Produce<ProceduralMaterial>();
        material->Reset();
        material->SetSubstancePackage(archive);
        material->SetTexturePPtrs({PPtr<ProceduralTexture>(texture)});
        SubstanceInput input;
        input.name = "$outputsize";
        input.internalType = kSubstanceInteger2;
        input.value.scalar[0] = input.value.scalar[1] = 4;
        material->GetInputs() = {input};
        material->AddFlag(ProceduralMaterial::kFlagReadable);
        material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->RebuildTexturesImmediately();
        EXPECT_TRUE(texture->HasBeenGenerated());
        EXPECT_EQ(16, texture->GetDataWidth());
        EXPECT_EQ(GLenum(GL_NO_ERROR), gGL.GetError()) << "generated, format " << format;
        texture->AwakeFromLoad(kDidLoadThreaded);
        EXPECT_EQ(GLenum(GL_NO_ERROR), gGL.GetError()) << "awake, format " << format;
        // A texture reload (a quality change, say) leaves a generated output alone: a readable material's
        // CPU copy is not baked data.
        texture->ReloadToGfxDevice();
        EXPECT_EQ(ProceduralTexture::kStateGenerated, texture->GetState());
        // The same size again re-uploads into the same device texture.
        std::vector<UInt8> pixels(size_t(CalculateMipMapsSize(16, 16, texture->GetUploadFormat(), 5)), 0x80);
        SubstanceTexture again = {pixels.data(), 16, 16, 0, 0, 0, 0};
        texture->ApplyOutput(again);
        EXPECT_EQ(GLenum(GL_NO_ERROR), gGL.GetError()) << "generated again, format " << format;
        EXPECT_EQ(format == ProceduralTexture::kFormatRAW ? size_t(16 * 16 * 4) : size_t(0), texture->GetBakedData().size());
        DestroyObjectHighLevel(material, true);
        DestroyObjectHighLevel(texture, true);
    }
    DestroyObjectHighLevel(archive, true);
}
} // namespace
